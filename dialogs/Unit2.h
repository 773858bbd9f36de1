#pragma once
// The about box: scrolling credits, restarted after each run, and the download page.
#include <functional>
#include <string>

#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/Forms.h"
#include "widgets/StdCtrls.h"

class TAccessibleArea;
class TSecretPanel;

class TAboutBox : public TForm {
  public:
    explicit TAboutBox(TComponent* Owner);
    TBitBtn* OKButton;
    TTimer* Timer1;
    TSecretPanel* SecretPanel1;
    TButton* Button1;
    // Over the credits, drawing nothing: their lines one by one for screen readers, a stop of
    // Tab whose arrow keys go from line to line.
    TAccessibleArea* CreditsArea;
    void FormShow(TObject* Sender);
    void SecretPanel1StopPlay(TObject* Sender);
    void Button1Click(TObject* Sender);

    // Hands the written page to the desktop, which opens it with its default application
    // (QDesktopServices). Replaceable so tests can record the call instead.
    static std::function<void(const std::string& path)> OpenPage;
};
