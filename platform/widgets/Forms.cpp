/*
 * Drives top-level forms and the application object on Qt: each form wraps a QDialog whose close,
 * key, resize and move events are passed back to the form, which decides what happens. A form's
 * client size is the stored truth; the menu bar height is added to it to get the window size, and
 * user resizes are turned back into it. Showing runs OnShow, lays out, positions and focuses, in
 * that order. A modal run spins a local event loop that ends when a queued check of ModalResult
 * passes OnCloseQuery and OnClose. The application object runs the main loop and shows message and
 * error boxes, with hooks and fixed answers where there is no screen.
 */
#include "widgets/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <utility>

#include "base/Errors.h"
#include "base/HooksPrivate.h"
#include "look/MsgBox.h"
#include "widgets/ControlPrivate.h"
#include "widgets/MenuPrivate.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

using pfm::detail::ControlAccess;

namespace {

// The top-level window of a form. Closing it from the window system asks the form; Enter and
// Escape follow the form's button rules instead of QDialog's accept/reject.
class FormWindow : public QDialog {
  public:
    explicit FormWindow(TForm* form) : form_(form) {}
    // Called first in the form's destructor. The handlers test form_, so events that reach the
    // window during teardown stop here and do not call a half-destroyed form.
    void Detach() { form_ = nullptr; }
    // Run once, at the first move after AwaitFrame that shows the window manager's frame (it
    // comes after the window is mapped): a centred window is centred again with its frame.
    void AwaitFrame(std::function<void()> known) { frameKnown_ = std::move(known); }

  protected:
    // The event is refused so that Qt does not hide the window itself; Close runs the form's
    // questions and then hides, minimises or releases it.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (form_) RunGuarded([this] { form_->Close(); });
    }
    // QDialog's own way of cancelling is led into Close too, so it cannot hide the form past
    // OnCloseQuery.
    void reject() override {
        if (form_) RunGuarded([this] { form_->Close(); });
    }
    // The keypad's Enter carries KeypadModifier, so that bit is masked out; with Shift, Ctrl or
    // Alt the key counts as an ordinary one. A plain Enter or Escape is accepted even when no
    // button takes it, so it goes no further.
    void keyPressEvent(QKeyEvent* e) override {
        const int key = e->key();
        const bool dialogKey =
            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
        if (form_ && dialogKey && !(e->modifiers() & ~Qt::KeypadModifier)) {
            RunGuarded([&] { form_->HandleDialogKey(key); });
            e->accept();
            return;
        }
        // Past QDialog's own Enter and Escape handling: the form's keys are its own.
        QWidget::keyPressEvent(e);  // NOLINT(bugprone-parent-virtual-call)
    }
    // Turns a user's resize into a client size. Layout's own resize also arrives here, but it
    // gives back the stored numbers (a 320 by 262 window less a 22 high bar is 320 by 240), so
    // SetClientSize returns at once and the two do not chase each other.
    void resizeEvent(QResizeEvent* e) override {
        QDialog::resizeEvent(e);
        if (!form_ || form_->BorderStyle() != bsSizeable) return;
        RunGuarded([this] { form_->SetClientSize(width(), height() - form_->MenuBarHeight()); });
    }
    // Equal minimum and maximum sizes are the mark that Layout's setFixedSize leaves on a window
    // of a fixed style.
    void changeEvent(QEvent* e) override {
        QDialog::changeEvent(e);
        // A fixed-size window is never maximised, even where the title bar offers it anyway
        // (Qt's own Wayland decorations always draw the button).
        if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) &&
            minimumSize() == maximumSize())
            setWindowState(windowState() & ~Qt::WindowMaximized);
    }
    // Keeps the form's stored left and top in step with moves made by the user or the window
    // manager.
    void moveEvent(QMoveEvent* e) override {
        QDialog::moveEvent(e);
        if (!form_) return;
        ControlAccess::D(form_).left = x();
        ControlAccess::D(form_).top = y();
        if (frameKnown_ && frameGeometry().size() != size()) {
            // The callback is taken out before it runs: it moves the window, which can bring
            // another move event here, and that one must find nothing left to run.
            auto known = std::move(frameKnown_);
            frameKnown_ = nullptr;
            RunGuarded(known);
        }
    }

  private:
    TForm* form_;
    std::function<void()> frameKnown_;
};

// What a classic menu bar does and Qt's does not. A press anywhere else in its window ends its
// keyboard mode (after a tap of Alt, or Escape out of a menu, the bar keeps the keyboard with
// its first item lit) and does nothing else, as a press that closes an open menu does; the
// keyboard goes back to the control that had it. While a modal window blocks its window, its
// menus do not open, not even for an accessibility client.
class MenuBarGuard : public QObject {
  public:
    // The bar owns the guard, so deleting the bar also removes the filter. The filter sits on the
    // application because the presses it looks for go to other widgets.
    explicit MenuBarGuard(QMenuBar* bar) : QObject(bar), bar_(bar) {
        qApp->installEventFilter(this);
        // Remembers the last focused widget of this window other than the bar, as the place to
        // send the keyboard back to.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now != bar_ && now->window() == bar_->window()) last_ = now;
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Closing is put off to the next turn of the event loop because the menu is still in the
        // middle of being shown.
        if (e->type() == QEvent::Show && !pfm::Reachable(bar_)) {
            // Greying the menus instead would grey the bar behind every dialog.
            for (QAction* action : bar_->actions())
                if (action->menu() && action->menu() == watched)
                    QTimer::singleShot(0, action->menu(), &QMenu::close);
            return false;
        }
        // The second press of a quick pair arrives as a double click, so both kinds count as a
        // press.
        const bool press =
            e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
        // Tested before the focus check below: by the time of the release the bar has already
        // given up the keyboard, and that check would let the release through.
        if (e->type() == QEvent::MouseButtonRelease && swallowRelease_) {
            swallowRelease_ = false;
            return true;
        }
        if (!press || !bar_->hasFocus()) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Presses on the bar, on its children or in other windows, such as an open menu's popup,
        // keep their usual effect.
        if (!w || w == bar_ || w->window() != bar_->window() || bar_->isAncestorOf(w)) return false;
        if (last_)
            last_->setFocus(Qt::OtherFocusReason);
        else
            bar_->clearFocus();
        swallowRelease_ = true;  // nor does its release click a button
        return true;
    }

  private:
    // Also the guard's parent, so the pointer is good for as long as the guard lives.
    QMenuBar* bar_;
    QPointer<QWidget> last_;
    bool swallowRelease_ = false;
};

// Without a window manager nobody gives the keyboard back when a modal window closes, and keys
// would go nowhere: the window that had it takes it back itself (under a window manager this
// asks for what the manager does anyway). Its focused control gets its focus-in again.
class KeyboardReturn {
  public:
    // The window is noted at construction, so make this object before the modal window opens;
    // afterwards the active window could be the modal one. The fallback serves when no window of
    // the application is active.
    explicit KeyboardReturn(QWidget* fallback)
        : window_(QApplication::activeWindow() ? QApplication::activeWindow() : fallback) {}
    // Does nothing when the window has been destroyed or hidden, or while another modal window
    // still blocks it.
    ~KeyboardReturn() {
        QWidget* modal = QApplication::activeModalWidget();
        if (window_ && window_->isVisible() && (!modal || modal == window_))
            window_->activateWindow();
    }
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

  private:
    QPointer<QWidget> window_;
};

// Depth-first search of the form's controls.
template <class F>
TControl* FindControl(TWinControl* root, F&& match) {
    // A control is tested before its children, and siblings in the order of Controls, so the first
    // match in that order wins. The result is null when nothing matches.
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl* c = root->Controls(i);
        if (match(c)) return c;
        if (auto* win = pfm::detail::AsWin(c))
            if (TControl* found = FindControl(win, match)) return found;
    }
    return nullptr;
}

// For a control with a widget, isVisibleTo also rules out one whose parent is hidden, and it gives
// that answer even before the window itself is shown.
bool Usable(TControl* c) {
    auto* win = pfm::detail::AsWin(c);
    return c->Visible() && c->Enabled() &&
           (!win || !win->Widget() || win->Widget()->isVisibleTo(win->Widget()->window()));
}

}  // namespace

// The form's state behind the public class, with the steps that carry it over to the window. The
// setters change a field first and then call ApplyFlags or Layout, which read the fields.
struct TForm::Impl {
    FormWindow* window = nullptr;
    QMenuBar* bar = nullptr;
    TMainMenu* menu = nullptr;
    TFormBorderStyle borderStyle = bsSizeable;
    TBorderIcons icons = biSystemMenu | biMinimize | biMaximize;
    TPosition position = poDesigned;
    // The area below the menu bar; the window is higher by MenuHeight.
    int clientW = 320, clientH = 240;
    TWinControl* activeControl = nullptr;
    TModalResult modalResult = mrNone;
    bool modal = false;
    // True while a check is queued, so several changes of ModalResult lead to one check.
    bool checkPosted = false;
    // Points at a local variable of ShowModal and is null outside its run; not owned.
    QEventLoop* modalLoop = nullptr;
    // Set when OnClose asks for caFree; ShowModal reads it once its loop has ended.
    bool releaseAfterModal = false;
    std::unique_ptr<TControlCanvas> canvas;
    TForm* ownerForm = nullptr;

    // Builds the flags afresh from style, icons and owner. A bsDialog form with all three icons,
    // for example, gets a title, system menu and close button, but neither minimise nor maximise.
    void ApplyFlags(TForm* form) {
        const bool tool = borderStyle == bsToolWindow || borderStyle == bsSizeToolWin;
        Qt::WindowFlags flags = (ownerForm || borderStyle == bsDialog) ? Qt::Dialog : Qt::Window;
        if (tool) flags = Qt::Tool;
        // Turns off Qt's default decorations, so the window shows just the hints added below.
        flags |= Qt::CustomizeWindowHint;
        if (borderStyle == bsNone) {
            flags |= Qt::FramelessWindowHint;
        } else {
            flags |= Qt::WindowTitleHint;
            if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if ((icons & biMinimize) && borderStyle != bsDialog && !tool)
                flags |= Qt::WindowMinimizeButtonHint;
            if ((icons & biMaximize) && (borderStyle == bsSizeable || borderStyle == bsSingle))
                flags |= Qt::WindowMaximizeButtonHint;
        }
        // Qt hides a window when its flags change, so a visible one has to be shown again.
        const bool visible = window->isVisible();
        window->setWindowFlags(flags);
        if (visible) window->show();
        (void)form;
    }

    // Zero without a bar or with an empty one. The height depends on the width, as a narrow form
    // wraps its menus onto more rows; the size hint stands in where the bar gives no height for a
    // width.
    int MenuHeight() const {
        if (!bar || bar->actions().isEmpty()) return 0;
        return bar->heightForWidth(clientW) > 0 ? bar->heightForWidth(clientW)
                                                : bar->sizeHint().height();
    }

    // Derives all geometry from the client size. With a client of 320 by 240 and a 22 high bar,
    // the client widget goes to (0, 22) and the window becomes 320 by 262, which is also the
    // height stored for the form.
    void Layout(TForm* form) {
        const int mh = MenuHeight();
        if (bar) {
            bar->setGeometry(0, 0, clientW, mh);
            bar->setVisible(mh > 0);
        }
        QWidget* client = form->ClientWidget();
        client->setGeometry(0, mh, clientW, clientH);
        pfm::detail::ResizeSurface(form, clientW, clientH);
        auto& d = ControlAccess::D(form);
        d.width = clientW;
        d.height = mh + clientH;
        const bool fixed = borderStyle != bsSizeable && borderStyle != bsSizeToolWin;
        if (fixed) {
            window->setFixedSize(clientW, mh + clientH);
        } else {
            // Limits left by an earlier fixed style are lifted first; otherwise they would hold
            // the window at its old size.
            window->setMinimumSize(0, 0);
            window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            if (window->size() != QSize(clientW, mh + clientH))
                window->resize(clientW, mh + clientH);
        }
    }

    // Places the window by the form's Position and stores where it ended up. On a 1000 wide area
    // starting at x 100, a 400 wide window goes to x 400. Centring on another form falls back to
    // the screen when that form is missing, hidden or this one.
    void ApplyPosition(TForm* form) {
        auto& d = ControlAccess::D(form);
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        // Until the frame is known, frameGeometry is no larger than the window; SetVisible calls
        // this again once it is.
        const QSize size = window->frameGeometry().size().expandedTo(window->size());
        auto centreOn = [&](const QRect& area) {
            window->move(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
        };
        switch (position) {
            case poScreenCenter:
            case poDesktopCenter:
                if (screen) centreOn(screen->availableGeometry());
                break;
            case poMainFormCenter:
            case poOwnerFormCenter: {
                TForm* other = position == poOwnerFormCenter ? ownerForm : Application->MainForm();
                if (other && other != form && other->Window()->isVisible())
                    centreOn(other->Window()->frameGeometry());
                else if (screen)
                    centreOn(screen->availableGeometry());
                break;
            }
            case poDesigned:
                window->move(d.left, d.top);
                break;
            // The remaining positions leave the window where the system puts it.
            default:
                break;
        }
        d.left = window->x();
        d.top = window->y();
    }

    // The check is queued so that the handler which set ModalResult finishes before OnCloseQuery
    // and OnClose run. The window is the call's context, so a check still waiting is dropped when
    // the window is destroyed.
    void PostModalCheck(TForm* form) {
        if (checkPosted) return;
        checkPosted = true;
        QMetaObject::invokeMethod(
            window,
            [this, form] {
                // Cleared before the check, so a handler that sets ModalResult during it can queue
                // a new one.
                checkPosted = false;
                CheckModal(form);
            },
            Qt::QueuedConnection);
    }

    // The modal loop's close: OnCloseQuery and OnClose may refuse (or fail), which keeps the
    // form open with ModalResult back at mrNone.
    void CheckModal(TForm* form) {
        // The state may have changed since the check was queued: a handler can have put
        // ModalResult back to mrNone, or the modal run can be over.
        if (!modal || modalResult == mrNone || !modalLoop) return;
        TCloseAction action = caHide;
        // An exception must not travel through Qt's event loop, so it is shown here and counts as
        // a refusal to close.
        try {
            if (!form->CloseQuery())
                action = caNone;
            else
                form->DoClose(action);
        } catch (const std::exception& e) {
            modalResult = mrNone;
            Application->ShowException(e);
            return;
        } catch (...) {
            modalResult = mrNone;
            Application->ShowException(std::string("Unknown exception"));
            return;
        }
        if (action == caNone) {
            modalResult = mrNone;
            return;
        }
        // Every action but caNone ends the loop. Freeing waits until ShowModal has copied its
        // result out of the form.
        if (action == caFree) releaseAfterModal = true;
        modalLoop->quit();
    }

    void FocusFirst(TForm* form) {
        if (activeControl && activeControl->CanFocus() &&
            FindControl(form, [&](TControl* c) { return c == activeControl; })) {
            activeControl->Widget()->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
        // A widget that already has the window's focus keeps it. Otherwise the focus chain, a ring
        // that leads back to the window, is walked to the first visible, enabled widget that takes
        // Tab.
        if (window->focusWidget()) return;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
};

// The window is made for the base class before Impl exists, so FormWindow's constructor may do no
// more than keep the pointer. The form starts hidden and in the loading state, which lasts until
// FinishCreate.
TForm::TForm(TComponent* AOwner)
    : TCustomForm(AOwner, new FormWindow(this)), f_(std::make_unique<Impl>()) {
    f_->window = static_cast<FormWindow*>(Widget());
    auto& w = ControlAccess::W(this);
    w.isForm = true;
    NewSurfaceWidget(f_->window);
    f_->canvas = std::make_unique<TControlCanvas>(this);
    w.canvas = f_->canvas.get();
    auto& d = ControlAccess::D(this);
    d.visible = false;
    d.parentFont = false;
    SetColor(clBtnFace);
    f_->ownerForm = dynamic_cast<TForm*>(AOwner);
    // Done before ApplyFlags, which then replaces the flags given here with those of the border
    // style.
    if (f_->ownerForm) f_->window->setParent(f_->ownerForm->Window(), Qt::Dialog);
    f_->ApplyFlags(this);
    f_->Layout(this);
    BeginLoading();
}

// The order matters: the window is cut off first, then the menu root forgets the bar. Components
// are destroyed here in the body while Impl still exists; left to a base destructor, they would go
// after it.
TForm::~TForm() {
    f_->window->Detach();
    if (f_->modalLoop) f_->modalLoop->quit();
    if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
    if (f_->menu) f_->menu->Items()->impl_->bar = nullptr;
    f_->menu = nullptr;
    DestroyComponents();
    f_->canvas->FreeHandle();
    ControlAccess::W(this).canvas = nullptr;
}

// To be called at the end of a form's constructor. Loading ends first, so OnCreate works on a
// fully loaded form; an exception from OnCreate is caught by RunGuarded and does not undo the
// construction.
void TForm::FinishCreate() {
    EndLoading();
    RunGuarded([this] {
        if (OnCreate) OnCreate(this);
    });
}

TFormBorderStyle TForm::BorderStyle() const {
    return f_->borderStyle;
}

// Layout follows the flags because the style also decides whether the window has a fixed size.
void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == f_->borderStyle) return;
    f_->borderStyle = style;
    f_->ApplyFlags(this);
    f_->Layout(this);
}

TBorderIcons TForm::BorderIcons() const {
    return f_->icons;
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == f_->icons) return;
    f_->icons = icons;
    f_->ApplyFlags(this);
}

TPosition TForm::Position() const {
    return f_->position;
}
// Stored for the next time the form is shown; a visible window does not move.
void TForm::SetPosition(TPosition position) {
    f_->position = position;
}

int TForm::ClientWidth() const {
    return f_->clientW;
}
int TForm::ClientHeight() const {
    return f_->clientH;
}
void TForm::SetClientWidth(int width) {
    SetClientSize(width, f_->clientH);
}
void TForm::SetClientHeight(int height) {
    SetClientSize(f_->clientW, height);
}

// The path that every change of size takes. Negative sizes become 0, and an unchanged size returns
// early, which stops the echo from resizeEvent. The new size is stored before Layout, since Layout
// reads it from there.
void TForm::SetClientSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == f_->clientW && height == f_->clientH) return;
    f_->clientW = width;
    f_->clientH = height;
    f_->Layout(this);
    Resized();
}

// The height includes the menu bar but not the window's frame: 262 with a 22 high bar gives a
// client height of 240.
void TForm::SetBounds(int left, int top, int width, int height) {
    auto& d = ControlAccess::D(this);
    if (left != d.left || top != d.top) {
        d.left = left;
        d.top = top;
        f_->window->move(left, top);
    }
    SetClientSize(width, height - MenuBarHeight());
}

TMainMenu* TForm::Menu() const {
    return f_->menu;
}

// The old menu's root must let go of the bar before the new one takes it, or later changes to the
// old menu could still reach it. The client size stays; Layout makes the window higher or lower by
// the bar.
void TForm::SetMenu(TMainMenu* menu) {
    if (f_->menu) {
        f_->menu->Items()->impl_->bar = nullptr;
        if (f_->bar) f_->bar->clear();
    }
    f_->menu = menu;
    if (menu) {
        if (!f_->bar) {
            f_->bar = new QMenuBar(f_->window);
            // The bar has to be inside the window, as Layout gives it a strip above the client
            // area.
            f_->bar->setNativeMenuBar(false);
            new MenuBarGuard(f_->bar);
        }
        TMenuItem* root = menu->Items();
        root->impl_->bar = f_->bar;
        for (int i = 0; i < root->Count(); ++i) f_->bar->addAction(root->Items(i)->Action());
    } else {
        // Takes its MenuBarGuard with it.
        delete f_->bar;
        f_->bar = nullptr;
    }
    f_->Layout(this);
}

int TForm::MenuBarHeight() const {
    return f_->MenuHeight();
}
TCanvas* TForm::Canvas() {
    return f_->canvas.get();
}
void TForm::SetIcon(const QIcon& icon) {
    f_->window->setWindowIcon(icon);
}
TWinControl* TForm::ActiveControl() const {
    return f_->activeControl;
}

// Before the form is shown this just records the control; FocusFirst gives it the focus at show
// time.
void TForm::SetActiveControl(TWinControl* control) {
    f_->activeControl = control;
    if (control && Showing() && control->CanFocus()) control->Widget()->setFocus();
}

// Showing a visible form brings it to the front and runs no OnShow. Otherwise OnShow runs before
// the window appears, so its changes to size, menu or position count in the layout that follows.
void TForm::SetVisible(bool visible) {
    auto& d = ControlAccess::D(this);
    if (visible) {
        if (f_->window->isVisible()) {
            if (!pfm::detail::IsOffscreenPlatform()) f_->window->raise();
            f_->window->activateWindow();
            return;
        }
        d.visible = true;
        // When OnShow throws, the flag is taken back and the caller gets the exception; the window
        // has not been shown.
        try {
            DoShow();
        } catch (...) {
            d.visible = false;
            throw;
        }
        f_->Layout(this);  // the menu bar's height is known now
        pfm::detail::ApplyTabOrder(this);
        f_->ApplyPosition(this);
        f_->window->show();
        // The frame is known once the window exists, or under a window manager once it has
        // framed the window; centre again with it.
        if (f_->position != poDesigned && f_->position != poDefault) {
            f_->ApplyPosition(this);
            // Equal sizes mean there is no frame yet, so the last centring waits for the move
            // event that shows one.
            if (f_->window->frameGeometry().size() == f_->window->size())
                f_->window->AwaitFrame([this] { f_->ApplyPosition(this); });
        }
        f_->FocusFirst(this);
        if (!pfm::detail::IsOffscreenPlatform()) f_->window->raise();
        f_->window->activateWindow();
        VisibleChanged();
    } else {
        // Returns when both the flag and the window are already off, so OnHide does not run twice
        // for one hiding.
        if (!d.visible && !f_->window->isVisible()) return;
        d.visible = false;
        f_->window->hide();
        DoHide();
        VisibleChanged();
    }
}

bool TForm::Showing() const {
    return f_->window->isVisible();
}

// A modal form just gets mrCancel here; the queued check then asks OnCloseQuery and OnClose, so
// they are not asked twice. Otherwise they are asked at once, and either can keep the form open.
void TForm::Close() {
    if (f_->modal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application whatever the action, unless it is caNone. Even
    // caFree does not release it here; Run destroys the application's components after its loop.
    if (Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
        case caMinimize:
            f_->window->showMinimized();
            break;
        case caFree:
            Hide();
            Release();
            break;
        default:
            Hide();
            break;
    }
}

// Shows the form, blocks in a local event loop until CheckModal lets it end, and returns
// ModalResult. The form must be hidden at the start.
TModalResult TForm::ShowModal() {
    if (f_->modal || f_->window->isVisible())
        throw pfm::EPlatformError("Cannot make a visible window modal");
    f_->modalResult = mrNone;
    f_->modal = true;
    f_->releaseAfterModal = false;
    // Modality takes effect when a window is shown, so it is set before Show.
    f_->window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Made before Show, while the caller's window is still active, and declared before restore, so
    // it is destroyed after it: the form must be hidden and no longer modal when the keyboard goes
    // back.
    const KeyboardReturn keyboard(f_->ownerForm ? f_->ownerForm->Window() : nullptr);
    // Undoes the modal state on every way out, including an exception that OnShow throws through
    // Show.
    struct Restore {
        TForm* form;
        ~Restore() {
            auto& f = *form->f_;
            f.modal = false;
            f.modalLoop = nullptr;
            RunGuarded([this] { form->Hide(); });  // OnHide must not escape a destructor
            f.window->setWindowModality(Qt::NonModal);
        }
    } restore{this};
    Show();
    f_->modalLoop = &loop;
    // Runs once the loop turns. A test's hook can then work on the open form; offscreen without a
    // hook nobody could close it, so it is cancelled.
    QTimer::singleShot(0, f_->window, [this] {
        const auto& hook = pfm::detail::ModalHook();
        if (hook) {
            try {
                hook(*this);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "modal handler failed: %s\n", e.what());
            }
        } else if (pfm::detail::IsOffscreenPlatform()) {
            std::fprintf(stderr,
                         "ShowModal(\"%s\"): no modal handler under the offscreen platform; "
                         "closing with mrCancel\n",
                         Caption().c_str());
            SetModalResult(mrCancel);
        }
    });
    loop.exec(QEventLoop::DialogExec);
    // Copied before Restore hides the form, whose OnHide could change it.
    const TModalResult result = f_->modalResult;
    const bool release = f_->releaseAfterModal;
    f_->modalLoop = nullptr;
    if (release) Release();
    return result;
}

bool TForm::Modal() const {
    return f_->modal;
}
TModalResult TForm::ModalResult() const {
    return f_->modalResult;
}

// Outside a modal run the value is just stored. Setting mrNone queues nothing and makes a check
// already waiting do nothing.
void TForm::SetModalResult(TModalResult result) {
    f_->modalResult = result;
    if (f_->modal && result != mrNone) f_->PostModalCheck(this);
}

// Deletion is queued so that handlers of the form still on the stack can return first. The guard
// watches the window: once that is gone, a second queued Release does nothing.
void TForm::Release() {
    QPointer<QDialog> guard(f_->window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, guard] {
            if (guard) delete this;
        },
        Qt::QueuedConnection);
}

QDialog* TForm::Window() const {
    return f_->window;
}

// Enter clicks the focused button, even when another one is the default, and otherwise the first
// usable Default button. Escape looks for a usable Cancel button and ignores the focus. False
// means that no button took the key.
bool TForm::HandleDialogKey(int qtKey) {
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        QWidget* focus = f_->window->focusWidget();
        TControl* target = nullptr;
        if (focus)
            target = FindControl(this, [&](TControl* c) {
                return dynamic_cast<TButton*>(c) && static_cast<TButton*>(c)->Widget() == focus;
            });
        if (!target)
            target = FindControl(this, [](TControl* c) {
                auto* b = dynamic_cast<TButton*>(c);
                return b && b->Default() && Usable(b);
            });
        if (!target) return false;
        target->Click();
        return true;
    }
    if (qtKey == Qt::Key_Escape) {
        TControl* target = FindControl(this, [](TControl* c) {
            auto* b = dynamic_cast<TButton*>(c);
            return b && b->Cancel() && Usable(b);
        });
        if (!target) return false;
        target->Click();
        return true;
    }
    return false;
}

void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

// A form without a handler may close, as the answer starts out true.
bool TForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TForm::TextChanged() {
    f_->window->setWindowTitle(QString::fromStdString(Caption()));
}

// ---------------------------------------------------------------------------------------------
// TApplication

namespace {
// The application's error reporter: the standard error box.
void ReportError(const std::string& message) {
    // Without an application object there is no queue to post to, so the message is then shown
    // directly.
    if (pfm::detail::PaintDepth() > 0 && QCoreApplication::instance()) {
        // A modal box inside a paint event would re-enter painting: show it right after.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message] { Application->ShowException(message); },
            Qt::QueuedConnection);
        return;
    }
    Application->ShowException(message);
}
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
    SetErrorReporter(ReportError);
}

// Created during static initialisation, normally before any QApplication exists, which is why the
// methods that need one test qApp first.
TApplication* const Application = new TApplication();

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
}

void TApplication::SetIcon(const QIcon& icon) {
    if (qApp) QApplication::setWindowIcon(icon);
}

// Returns at once without a main form. When the loop ends, the components the application owns are
// destroyed, and the main form pointer is cleared.
void TApplication::Run() {
    if (!mainForm_) return;
    terminated_ = false;
    RunGuarded([this] { mainForm_->Show(); });
    // OnShow may already have called Terminate. There was no loop to quit then, so the flag keeps
    // one from starting.
    if (!terminated_) {
        QEventLoop loop;
        runLoop_ = &loop;
        loop.exec();
        runLoop_ = nullptr;
    }
    DestroyComponents();
    mainForm_ = nullptr;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (runLoop_) static_cast<QEventLoop*>(runLoop_)->quit();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

// Mouse and key events are not lost; they stay queued until input is processed again.
void TApplication::ProcessMessagesExceptInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A hook answers first; without a screen the answer is IDOK whatever buttons were asked for.
// Otherwise the low four bits of the flags choose the buttons and the next four the icon: MB_OK |
// MB_ICONERROR gives one OK button, which Escape also answers, and the error sign.
int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
    if (const auto& hook = pfm::detail::MessageBoxHook())
        return hook(pfm::testing::MessageBoxCall{text, caption, flags});
    if (!qApp || pfm::detail::IsOffscreenPlatform()) {
        std::fprintf(stderr,
                     "MessageBox(\"%s\", \"%s\", 0x%x): no handler under the offscreen "
                     "platform; answering IDOK\n",
                     text.c_str(), caption.c_str(), unsigned(flags));
        return IDOK;
    }
    // The buttons of each kind, and what Escape and the close box answer (nothing where the
    // box has no Cancel and more than one button).
    std::vector<TMsgButton> buttons;
    int escape = 0;
    switch (flags & 0xF) {
        case MB_OKCANCEL:
            buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
            escape = IDCANCEL;
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
            escape = IDCANCEL;
            break;
        case MB_YESNO:
            buttons = {{"&Yes", IDYES}, {"&No", IDNO}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
            escape = IDCANCEL;
            break;
        default:
            buttons = {{"OK", IDOK}};
            escape = IDOK;
            break;
    }
    // Only the error sign has a picture of our own; the other icon kinds show none.
    const TMsgIcon icon = (flags & 0xF0) == MB_ICONERROR ? miError : miNone;
    // The box belongs to the open modal window if there is one, which would otherwise block or
    // cover it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    if (!parent && mainForm_) parent = mainForm_->Window();
    const KeyboardReturn keyboard(parent);
    return ShowMessageBox(parent, caption, text, icon, buttons, escape);
}

void TApplication::ShowException(const std::exception& e) {
    ShowException(std::string(e.what()));
}

// Ends the text with a full stop if it has none, so "Disk full" becomes "Disk full."; an empty
// message stays empty. A std::exception from the box goes to stderr, since throwing while
// reporting an error would lose the first one.
void TApplication::ShowException(const std::string& message) {
    std::string text = message;
    if (!text.empty() && text.back() != '.') text += '.';
    std::string caption = title_;
    if (caption.empty() && qApp) caption = QCoreApplication::applicationName().toStdString();
    try {
        MessageBox(text, caption, MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error box failed: %s (showing: %s)\n", e.what(), text.c_str());
    }
}
