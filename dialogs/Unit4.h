#pragma once
// The status dialog shown when the computer has completed five: an animation and OK.
#include "widgets/Buttons.h"
#include "widgets/Forms.h"

class TAnimateImage;

class TForm4 : public TForm {
  public:
    explicit TForm4(TComponent* Owner);
    TAnimateImage* AnimateImage1;
    TBitBtn* BitBtn1;
    void FormShow(TObject* Sender);
};
