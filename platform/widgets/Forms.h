#pragma once
// Forms (top-level windows) and the application object: message loop, main form, message
// boxes, the standard error box.
#include <QIcon>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "base/Classes.h"
#include "gdi/Graphics.h"
#include "widgets/Controls.h"

class QDialog;
class TMainMenu;
class TButton;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIconFlag : int { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };
using TBorderIcons = int;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};

// A top-level window (a QDialog, so that every form can be modal): an optional menu bar above
// a client surface of exactly ClientWidth × ClientHeight. bsSingle and bsDialog windows have a
// fixed size; BorderIcons choose the title-bar buttons. A form owned by another form is a
// transient window of it. Left/Top are the window's screen position, Width/Height the size of
// the window without the frame (client area plus menu bar).
//
// Construction: the TForm constructor starts loading; the derived constructor reads its stored
// form data (pfm::ReadForm, FormLoader.h) and ends with FinishCreate(), which ends loading
// (Loaded hooks) and fires OnCreate inside the error boundary.
//
// Closing: Close(), the close box and Alt+F4 run OnCloseQuery and OnClose (Action starts as
// caHide); an exception there abandons the close and goes to the caller (from the close box:
// to the error box). caNone keeps the window open; caHide hides it (the main form: ends
// Application->Run); caFree hides it and deletes the form from the event loop.
//
// Keys: Enter clicks the focused button, else the Default button; Escape clicks the Cancel
// button and does nothing when there is none.
class TForm : public TCustomForm {
  public:
    explicit TForm(TComponent* AOwner);  // hidden, 320 × 240 client, bsSizeable, clBtnFace
    ~TForm() override;                   // destroys the owned components first
    void FinishCreate();

    TFormBorderStyle BorderStyle() const;
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const;
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const;
    void SetPosition(TPosition position);  // applied each time the form is shown
    void SetScaled(bool) {}  // layouts are always in pixels; kept for the layouts' sake

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width) override;
    void SetClientHeight(int height) override;
    void SetClientSize(int width, int height);
    void SetBounds(int left, int top, int width, int height) override;  // window size

    TMainMenu* Menu() const;
    void SetMenu(TMainMenu* menu);  // nullptr removes the bar
    int MenuBarHeight() const;      // 0 without a menu
    TCanvas* Canvas();              // on the client surface
    void SetIcon(const QIcon& icon);
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);  // focused when the form is shown

    // Shows the form (OnShow first, then the window; centred per Position), or hides it.
    void SetVisible(bool visible) override;
    bool Showing() const override;
    void Close() override;
    // Shows the form modally and runs a nested event loop until ModalResult becomes non-zero
    // and the close is not refused; returns ModalResult and leaves the form hidden. Throws
    // pfm::EPlatformError for a form that is already visible.
    TModalResult ShowModal();
    bool Modal() const;
    TModalResult ModalResult() const;
    void SetModalResult(
        TModalResult result) override;  // non-zero ends a modal loop (once it runs again)
    void Release();  // deletes the form from the event loop once its handlers have returned

    QDialog* Window() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Key handling as the window gets it; true when the key was used (Enter/Escape rules).
    bool HandleDialogKey(int qtKey);

  protected:
    void Paint() override;                       // fires OnPaint
    virtual void DoShow();                       // fires OnShow
    virtual void DoHide();                       // fires OnHide
    virtual void DoClose(TCloseAction& action);  // fires OnClose
    virtual bool CloseQuery();                   // fires OnCloseQuery
    void TextChanged() override;                 // window title

  private:
    struct Impl;
    std::unique_ptr<Impl> f_;
    friend struct Impl;
};

// Message box flags and answers.
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
              MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The application: title, main form, message loop, message and error boxes. One instance,
// `Application`; it needs a QApplication to exist before forms are created.
class TApplication : public TComponent {
  public:
    TApplication();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);  // the caption of the error box
    void SetIcon(const QIcon& icon);          // the default window icon

    // Creates a form owned by the application; the first one created this way is MainForm.
    template <class T>
    void CreateForm(T*& reference) {
        reference = new T(this);
        if (!mainForm_) mainForm_ = reference;
    }
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and runs the event loop until the main form closes (or Terminate);
    // then destroys the forms the application owns.
    void Run();
    void Terminate();  // ends Run's loop
    bool Terminated() const { return terminated_; }
    void ProcessMessages();  // handles the pending events, then returns
    // Handles the pending events except the user's input (clicks and keys wait), then returns:
    // the windows are painted while the program waits for something else.
    void ProcessMessagesExceptInput();

    // A modal message box; returns the id of the button chosen (IDOK …). The text shows as
    // given. With a test handler installed, the handler answers; under the offscreen platform
    // without one, the call is printed to stderr and IDOK returned.
    int MessageBox(const std::string& text, const std::string& caption, int flags = MB_OK);
    // The standard error box: the message with a full stop added (unless it ends in one),
    // caption Title, error icon, an OK button.
    void ShowException(const std::exception& e);
    void ShowException(const std::string& message);

  private:
    friend class TForm;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    void* runLoop_ = nullptr;  // QEventLoop of Run
};

extern TApplication* const Application;
