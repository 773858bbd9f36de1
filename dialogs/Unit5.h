#pragma once
// The status dialog shown when the person has completed five: an animation, "Victory!!", OK.
#include "widgets/Buttons.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

class TAnimateImage;

class TForm5 : public TForm {
  public:
    explicit TForm5(TComponent* Owner);
    TAnimateImage* AnimateImage1;
    TLabel* Label1;
    TBitBtn* BitBtn1;
    void FormShow(TObject* Sender);
};
