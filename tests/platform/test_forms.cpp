// Forms and the application: client area, borders, placement, modal showing, closing, ownership,
// loading, keys and the error boundary, offscreen with the test hooks answering.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "PlatformTestUtil.h"
#include "base/Errors.h"
#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

using pfm::testing::ScopedModalHandler;

namespace {

// A main-window-like form with a menu, laid out in its constructor like the program's forms.
class TMainLike : public TForm {
  public:
    // The items are created with the form as owner, so the form deletes them and these pointers
    // need no clean-up.
    TMainMenu* MainMenu1;
    TMenuItem* Game1;
    TMenuItem* Exit1;
    TMenuItem* About1;
    std::vector<std::string> events;

    // The order matters: properties, menu and handlers are set first and FinishCreate comes last,
    // because it ends loading and fires OnCreate. A handler assigned after it would miss that
    // event.
    explicit TMainLike(TComponent* owner) : TForm(owner) {
        SetCaption("Pentix");
        SetBorderStyle(bsSingle);
        SetBorderIcons(biSystemMenu | biMinimize);
        SetPosition(poScreenCenter);
        SetClientSize(581, 368);
        MainMenu1 = new TMainMenu(this);
        Game1 = new TMenuItem(this);
        Game1->SetCaption("&Game");
        MainMenu1->Items()->Add(Game1);
        Exit1 = new TMenuItem(this);
        Exit1->SetCaption("E&xit");
        Game1->Add(Exit1);
        About1 = new TMenuItem(this);
        About1->SetCaption("&About");
        MainMenu1->Items()->Add(About1);
        SetMenu(MainMenu1);
        // Noted in the middle of construction, when the form must still count as loading; the
        // plain "layout" would give away that loading had ended too early or had not begun.
        events.push_back(ComponentState() & csLoading ? "layout while loading" : "layout");
        OnCreate = [this](TObject*) { events.push_back("create"); };
        OnShow = [this](TObject*) {
            // The visibility is put into the entry itself, so a later comparison with plain "show"
            // proves that OnShow ran before the window appeared.
            events.push_back(Window()->isVisible() ? "show after appearing" : "show");
        };
        OnClose = [this](TObject*, TCloseAction&) { events.push_back("close"); };
        FinishCreate();
    }
};

// The height of the menu bar depends on the style, so it is measured rather than fixed. The client
// size excludes the bar: with a bar 22 high, the client area starts at y = 22 and the window is
// 581 by 390.
TEST(FormLayout, ClientAreaIsExactlyBelowTheMenuBarAndTheWindowIsFixed) {
    TMainLike form(nullptr);
    form.Show();
    Pump();
    const int mh = form.MenuBarHeight();
    EXPECT_GT(mh, 0);
    EXPECT_EQ(form.ClientWidget()->geometry(), QRect(0, mh, 581, 368));
    EXPECT_EQ(form.Surface().size(), QSize(581, 368));
    EXPECT_EQ(form.ClientRect(), (TRect{0, 0, 581, 368}));
    QDialog* w = form.Window();
    EXPECT_EQ(w->size(), QSize(581, 368 + mh));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->windowTitle(), "Pentix");
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // Stops here on a wrong count, as the next lines index both actions.
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&Game");
    EXPECT_NE(bar->actions()[0]->menu(), nullptr);
    EXPECT_EQ(bar->actions()[1]->text(), "&About");
    EXPECT_EQ(bar->actions()[1]->menu(), nullptr) << "a command directly on the bar";
}

TEST(FormLayout, DialogBorderHasNoMinimiseOrMaximise) {
    TTestForm form;
    form.SetBorderStyle(bsDialog);
    // Asks for the minimise and maximise buttons on purpose: the dialog border has to win over the
    // requested icons while the close button stays.
    form.SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    const Qt::WindowFlags flags = form.Window()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.Window()->minimumSize(), form.Window()->maximumSize());
}

TEST(FormLayout, ScreenCentreIsAppliedWhenShown) {
    TMainLike form(nullptr);
    form.Show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = form.Window()->frameGeometry();
    // QRect::center works in whole pixels and rounds for even sizes, so a difference of one pixel
    // is allowed in each direction.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    // Left has to report where the window was really placed, not a value kept from before it was
    // centred.
    EXPECT_EQ(form.Left(), form.Window()->x());
}

TEST(FormLifecycle, LayoutLoadsThenCreateThenShowBeforeTheWindowAppears) {
    TMainLike form(nullptr);
    EXPECT_FALSE(form.ComponentState() & csLoading);
    // The end of loading must reach the components the form owns, not just the form.
    EXPECT_FALSE(form.Game1->ComponentState() & csLoading);
    form.Show();
    EXPECT_EQ(form.events, (std::vector<std::string>{"layout while loading", "create", "show"}));
    EXPECT_TRUE(form.Window()->isVisible());
}

// The probe "a.inner" is owned by "a" and not by the form, so the test also covers components
// further down the ownership tree: they must start out loading and get their Loaded call too.
TEST(FormLifecycle, LoadedHooksRunInCreationOrderBeforeOnCreate) {
    std::vector<std::string> order;
    struct Probe : TComponent {
        Probe(TComponent* o, std::string n, std::vector<std::string>& into)
            : TComponent(o), name(std::move(n)), log(into) {
            // Logs only when loading, so a component created outside that state shows up as a
            // missing entry in the final comparison.
            if (ComponentState() & csLoading) log.push_back(name + " created loading");
        }
        void Loaded() override {
            TComponent::Loaded();
            log.push_back(name + " loaded");
        }
        std::string name;
        // Refers to the test's own vector. That vector is declared before the form and therefore
        // outlives it and the probes it owns.
        std::vector<std::string>& log;
    };
    // The probes are created with new and given an owner, which deletes them. OnCreate is set
    // before FinishCreate, since that call runs the Loaded hooks and then the event.
    struct Form : TForm {
        explicit Form(std::vector<std::string>& log) : TForm(nullptr) {
            auto* a = new Probe(this, "a", log);
            new Probe(a, "a.inner", log);
            new Probe(this, "b", log);
            OnCreate = [&log](TObject*) { log.push_back("create"); };
            FinishCreate();
        }
    } form(order);
    EXPECT_EQ(order, (std::vector<std::string>{"a created loading", "a.inner created loading",
                                               "b created loading", "a loaded", "a.inner loaded",
                                               "b loaded", "create"}));
}

// The handler throws from inside FinishCreate, which is inside the constructor. If the exception
// got out, the form would not be constructed and the test would fail; instead it becomes one
// message box and construction completes.
TEST(FormLifecycle, AnExceptionInOnCreateIsShownAndTheFormIsStillMade) {
    MessageBoxLog log;
    struct Form : TForm {
        Form() : TForm(nullptr) {
            OnCreate = [](TObject*) { throw pfm::EPlatformError("No settings"); };
            FinishCreate();
        }
    } form;
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].text, "No settings.");
}

TEST(FormOwnership, AnOwnedFormGoesWithItsOwnerAndMayGoEarlier) {
    int destroyed = 0;
    struct Child : TTestForm {
        // A reference to a counter outside the form, so that destruction can still be counted once
        // the forms are gone.
        int& count;
        Child(TComponent* o, int& c) : TTestForm(o), count(c) { FinishCreate(); }
        ~Child() override { ++count; }
    };
    {
        auto owner = std::make_unique<TTestForm>();
        new Child(owner.get(), destroyed);
        auto* early = new Child(owner.get(), destroyed);
        EXPECT_EQ(early->Window()->parentWidget(), owner->Window()) << "transient for its owner";
        EXPECT_EQ(owner->ComponentCount(), 2);
        // Deleting an owned form must take it off its owner's list. The counts show it: 2
        // components and 0 destroyed, then 1 and 1, and after the owner goes, 2 destroyed. A stale
        // entry would have the owner delete it again.
        delete early;
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(owner->ComponentCount(), 1);
    }
    EXPECT_EQ(destroyed, 2);
}

// ---------------------------------------------------------------------------------------------

struct ModalForm : TTestForm {
    TBitBtn* ok;
    // Stays null unless the form is built with a Cancel button, so tests that build it without one
    // must not touch it.
    TBitBtn* cancel = nullptr;
    int closes = 0;
    bool failClose = false;
    explicit ModalForm(bool withCancel) : TTestForm(nullptr, 200, 120) {
        SetBorderStyle(bsDialog);
        ok = new TBitBtn(this);
        ok->SetParent(this);
        ok->SetKind(bkOK);
        ok->SetBounds(10, 80, 89, 33);
        if (withCancel) {
            cancel = new TBitBtn(this);
            cancel->SetParent(this);
            cancel->SetKind(bkCancel);
            cancel->SetBounds(100, 80, 89, 33);
        }
        // Counts the attempt before it may throw, so closes includes failed ones: one failure
        // followed by one success gives 2.
        OnClose = [this](TObject*, TCloseAction&) {
            ++closes;
            if (failClose) throw pfm::EPlatformError("Unable to write to pentix.ini");
        };
        FinishCreate();
    }
    // Sent straight to the window and handled before the call returns, so the key does not depend
    // on which widget has the focus or on a running event loop.
    void Key(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Window(), &e);
    }
};

// The cases cover a result set in code, both buttons, and two ways of closing that set no result.
// The latter must give mrCancel even though the form has no Cancel button.
TEST(ModalForms, ResultComesFromHowTheFormWasClosed) {
    struct Case {
        const char* how;
        bool withCancel;
        std::function<void(ModalForm&)> close;
        TModalResult expected;
    };
    const std::vector<Case> cases = {
        {"result set", false, [](ModalForm& f) { f.SetModalResult(mrRetry); }, mrRetry},
        {"OK button clicked", false, [](ModalForm& f) { f.ok->Button()->click(); }, mrOk},
        {"Enter: default button", false, [](ModalForm& f) { f.Key(Qt::Key_Return); }, mrOk},
        {"Escape: cancel button", true, [](ModalForm& f) { f.Key(Qt::Key_Escape); }, mrCancel},
        {"close box", false, [](ModalForm& f) { f.Window()->close(); }, mrCancel},
        {"Close()", false, [](ModalForm& f) { f.Close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        ModalForm form(c.withCancel);
        int calls = 0;
        bool visibleInside = false;
        // Stands in for the user: it is called while ShowModal is running, with the form already
        // visible and modal. It closes the form by the route under test, and ShowModal then
        // returns the result.
        ScopedModalHandler handler([&](TForm& f) {
            ++calls;
            visibleInside = f.Window()->isVisible() && f.Modal();
            c.close(form);
        });
        EXPECT_EQ(form.ShowModal(), c.expected) << c.how;
        EXPECT_EQ(calls, 1) << c.how;
        EXPECT_TRUE(visibleInside) << c.how;
        // Whatever the route, OnClose must run once, not a second time when the window is hidden.
        EXPECT_EQ(form.closes, 1) << c.how;
        EXPECT_FALSE(form.Window()->isVisible()) << c.how;
        EXPECT_FALSE(form.Modal()) << c.how;
    }
}

// An accessibility client's Press, which reaches any window, then the events loop for as long
// as a pressed button takes to click (100 ms).
void AccessiblePress(QAccessibleInterface* acc) {
    // A fatal assertion leaves just this helper, not the test that called it; the test goes on and
    // fails at its own expectations as well.
    ASSERT_TRUE(acc && acc->actionInterface());
    acc->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QEventLoop wait;
    // The wait of 150 ms leaves a margin over the 100 ms of a pressed button. Returning sooner
    // would let callers read their counters before the click had arrived, and a press that was
    // merely late would look refused.
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
}

void AccessiblePress(TWinControl* control) {
    AccessiblePress(QAccessible::queryAccessibleInterface(control->Widget()));
}

// A menu item as the client finds it: a child of its menu's interface, known by its text.
void AccessiblePress(TMenuItem* item) {
    // An item is listed in the menu of its parent, so the search begins at the parent's submenu.
    // That also works for Exit1, which sits one level down in the Game menu.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(item->Parent()->SubMenu());
    ASSERT_NE(menu, nullptr);
    // The caption marks its shortcut letter with '&', which the accessible name leaves out:
    // "E&xit" has to be looked for as "Exit".
    const QString name = QString::fromStdString(item->Caption()).remove('&');
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name) == name) return AccessiblePress(menu->child(i));
    // A match returns from inside the loop, so this point means that no child had the name.
    ADD_FAILURE() << "no accessible menu item " << item->Caption();
}

// While a modal form is up, the buttons and menu items of the windows behind it refuse an
// accessibility client's Press as they are out of the mouse's and the keyboard's reach; the
// modal form's own buttons take it. With two modal forms, only the top one's.
TEST(ModalForms, PressesFromAccessibilityClientsReachOnlyTheTopModalForm) {
    // Runs one modal form inside another. The handler for outer presses the controls of the main
    // form, then shows inner, which calls the same handler again; that call presses outer's button
    // before inner's own. Once inner has closed, outer's button is pressed again and this time
    // must work.
    TMainLike main(nullptr);
    main.Show();
    auto* newGame = new TButton(&main);
    newGame->SetParent(&main);
    newGame->SetBounds(400, 280, 169, 33);
    int newGames = 0, exits = 0;
    newGame->OnClick = [&](TObject*) { ++newGames; };
    main.Exit1->OnClick = [&](TObject*) { ++exits; };
    ModalForm outer(false), inner(false);
    std::vector<std::string> seen;
    ScopedModalHandler handler([&](TForm& f) {
        // One handler serves both forms and tells them apart by address; without this branch,
        // inner would try to show itself again.
        if (&f == &inner) {
            AccessiblePress(outer.ok);
            seen.push_back(outer.ModalResult() == mrNone ? "outer stays" : "outer closed");
            AccessiblePress(inner.ok);
            return;
        }
        AccessiblePress(newGame);
        AccessiblePress(main.Exit1);
        seen.push_back("behind: " + std::to_string(newGames) + " " + std::to_string(exits));
        // ShowModal returns only after the nested handler has added its entry, so "outer stays"
        // comes before "inner 1" in the list. The 1 is mrOk from inner's button.
        seen.push_back("inner " + std::to_string(inner.ShowModal()));
        AccessiblePress(outer.ok);
    });
    EXPECT_EQ(outer.ShowModal(), mrOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"behind: 0 0", "outer stays", "inner 1"}));
    // The same two presses now count. This shows that the zeros before came from the modal forms,
    // and not from a press that would not have worked anyway.
    AccessiblePress(newGame);
    AccessiblePress(main.Exit1);
    EXPECT_EQ(newGames, 1);
    EXPECT_EQ(exits, 1);
}

TEST(ModalForms, EscapeWithoutCancelButtonDoesNothing) {
    ModalForm form(false);
    bool stillOpen = false;
    ScopedModalHandler handler([&](TForm&) {
        form.Key(Qt::Key_Escape);
        // Looks at the form from the event loop after the handler has returned, so a close that
        // Escape had set off would have shown by then. The timer also sets mrOk, since nothing
        // else would end ShowModal here.
        QTimer::singleShot(0, form.Window(), [&] {
            stillOpen = form.Window()->isVisible() && form.ModalResult() == mrNone;
            form.SetModalResult(mrOk);
        });
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(stillOpen);
}

// The first click is refused because OnClose throws; the second, with failClose off, goes through.
// That gives two OnClose calls but a single error box, and the result of the second click is the
// one ShowModal returns.
TEST(ModalForms, AFailingOnCloseKeepsTheFormOpenAndShowsTheError) {
    MessageBoxLog log;
    Application->SetTitle("Pentix");
    ModalForm form(false);
    form.failClose = true;
    bool openAfterFailure = false;
    ScopedModalHandler handler([&](TForm&) {
        form.ok->Button()->click();
        // Two zero timers, one inside the other, give the event loop a further turn so that the
        // failed close is over before the form is examined.
        QTimer::singleShot(0, form.Window(), [&] {
            QTimer::singleShot(0, form.Window(), [&] {
                // The result must be back to mrNone after the failure; a leftover mrOk would mean
                // the form still counted as answered.
                openAfterFailure = form.Window()->isVisible() && form.ModalResult() == mrNone;
                form.failClose = false;
                form.ok->Button()->click();
            });
        });
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(form.closes, 2);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].text, "Unable to write to pentix.ini.");
    EXPECT_EQ(log.calls[0].caption, "Pentix");
    EXPECT_EQ(log.calls[0].flags, MB_OK | MB_ICONERROR);
}

// A window that is already up cannot be turned into a modal one; the call must be refused with an
// error.
TEST(ModalForms, ShowingAVisibleFormModallyThrows) {
    TTestForm form;
    form.Show();
    EXPECT_THROW(form.ShowModal(), pfm::EPlatformError);
}

TEST(ModalForms, WithoutAHandlerTheOffscreenPlatformAnswersCancel) {
    ModalForm form(false);
    // No one is there to answer offscreen, so ShowModal must not wait for ever. It still closes
    // the form in the normal way, which is why OnClose is counted once.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.closes, 1);
    EXPECT_EQ(Application->MessageBox("Congratulations! Equal game!!", "Game status", MB_OK), IDOK);
}

// ---------------------------------------------------------------------------------------------

TEST(NonModalClose, CloseBoxRunsOnCloseAndAFailureKeepsTheWindowOpen) {
    MessageBoxLog log;
    ModalForm form(false);
    form.Show();
    form.failClose = true;
    // Outside ShowModal the close box is handled within this call, so the outcome can be checked
    // at once without running the event loop.
    form.Window()->close();
    EXPECT_TRUE(form.Window()->isVisible());
    EXPECT_EQ(log.calls.size(), 1u);
    form.failClose = false;
    form.Window()->close();
    EXPECT_FALSE(form.Window()->isVisible());
    EXPECT_EQ(form.closes, 2);
}

TEST(NonModalClose, CaNoneKeepsTheWindowAndCaFreeDeletesTheForm) {
    // Created with new and not held by a smart pointer, because caFree makes the form delete
    // itself; a second owner would delete it twice.
    auto* form = new ModalForm(false);
    form->Show();
    TCloseAction next = caNone;
    // Replaces the handler set by ModalForm, so closes does not count here. The action is read
    // from next at each close, which lets one handler answer caNone first and caFree later.
    form->OnClose = [&](TObject*, TCloseAction& action) { action = next; };
    form->Close();
    EXPECT_TRUE(form->Window()->isVisible());
    // QPointer turns null when the dialog is destroyed, so the end of the form can be observed
    // without touching form, which is no longer valid by then.
    QPointer<QDialog> window(form->Window());
    next = caFree;
    form->Close();
    // Closing hides the window at once but leaves it alive; it is destroyed later from the event
    // loop, so code of the form that is still on the call stack can finish first.
    EXPECT_FALSE(window->isVisible());
    Pump();
    EXPECT_TRUE(window.isNull()) << "released from the event loop";
}

// ---------------------------------------------------------------------------------------------

TEST(Application, RunShowsTheMainFormUntilItClosesThenDestroysTheForms) {
    TMainLike* form = nullptr;
    // CreateForm makes the form and stores it in the variable passed. The first form created
    // becomes the main form, so the order of these two calls matters.
    Application->CreateForm(form);
    TTestForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), form);
    QPointer<QDialog> window(form->Window());
    bool shownInLoop = false;
    // Queued before Run and carried out once its event loop is going. It triggers the Exit item,
    // whose handler closes the main form; without that, Run would not return.
    QTimer::singleShot(0, [&] {
        shownInLoop = form->Window()->isVisible();
        form->Exit1->OnClick = [&](TObject*) { form->Close(); };
        form->Exit1->Action()->trigger();
    });
    Application->Run();
    EXPECT_TRUE(shownInLoop);
    // Run has destroyed both forms, so form and second now dangle. The checks use the guarded
    // window pointer and the application's own state instead.
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
}

// The two messages differ in their ending: the one without a full stop gets one, and the other is
// left as it is and not given a second. The second exception is a plain std::runtime_error, so the
// box is not limited to the platform's own error type.
TEST(Application, ErrorBoxAddsOneFullStopAndUsesTheTitle) {
    MessageBoxLog log;
    Application->SetTitle("Pentix");
    Application->ShowException(pfm::EPlatformError("Not enough timers available"));
    Application->ShowException(std::runtime_error("Already a sentence."));
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].text, "Not enough timers available.");
    EXPECT_EQ(log.calls[0].caption, "Pentix");
    EXPECT_EQ(log.calls[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(log.calls[1].text, "Already a sentence.");
}

// Button clicks and menu actions arrive through Qt, which does not support exceptions passing
// through its signal delivery. They have to be caught around the handler and shown, so each of the
// three calls below returns normally.
TEST(Application, ExceptionsFromEveryKindOfHandlerAreShownAndTheProgramGoesOn) {
    MessageBoxLog log;
    TMainLike form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->OnClick = [](TObject*) { throw std::runtime_error("from a button"); };
    form.About1->OnClick = [](TObject*) { throw std::runtime_error("from a menu"); };
    auto* timer = new TTimer(&form);
    timer->SetOnTimer([](TObject*) { throw std::runtime_error("from a timer"); });
    form.Show();
    button->Button()->click();
    form.About1->Action()->trigger();
    // Fires the timer's handler directly, so the test need not wait for the interval to pass.
    timer->Tick();
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].text, "from a button.");
    EXPECT_EQ(log.calls[1].text, "from a menu.");
    EXPECT_EQ(log.calls[2].text, "from a timer.");
    EXPECT_TRUE(timer->Running()) << "the timer keeps running";
}

}  // namespace

namespace {

// Tab order and creation order are set against each other. The memo has the lowest tab order, 0,
// but is no tab stop; second is created before first yet comes after it, 2 against 1. Focus on
// first therefore cannot come from creation order.
TEST(FormFocus, TheFirstTabStopInTabOrderOrTheActiveControlHasTheFocus) {
    for (const bool useActive : {false, true}) {
        TTestForm form;
        auto* memo = new TMemo(&form);
        memo->SetParent(&form);
        memo->SetTabStop(false);
        memo->SetTabOrder(0);
        auto* second = new TButton(&form);
        second->SetParent(&form);
        second->SetTabOrder(2);
        auto* first = new TButton(&form);
        first->SetParent(&form);
        first->SetTabOrder(1);
        // Names the control that tab order would not pick, and does so before the form is finished
        // and shown, so the second pass proves that the active control takes precedence.
        if (useActive) form.SetActiveControl(second);
        form.FinishCreate();
        form.Show();
        Pump();
        EXPECT_EQ(form.Window()->focusWidget(), (useActive ? second : first)->Widget())
            << (useActive ? "active control" : "tab order");
    }
}

}  // namespace
