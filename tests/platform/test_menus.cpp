// Menus and keys: shortcut codes and key translation, the bar's structure, enabled states, commands
// and key presses.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "PlatformTestUtil.h"
#include "widgets/Menus.h"

// Delivers a key press through the window system path, where shortcuts are matched (QtGui).
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text = QString(), bool autorep = false,
                                    ushort count = 1);

namespace {

// A code is a virtual key with shift flags added on top, so scCtrl | 'N' must become Ctrl+N. Codes
// 0 and 0xFF both have to give an empty sequence.
TEST(ShortCuts, ClassicCodesMapToQtKeys) {
    struct Case {
        TShortCut code;
        QKeySequence keys;
    };
    const Case cases[] = {
        {121, QKeySequence(Qt::Key_F10)},
        {32776, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {scCtrl | 'N', QKeySequence(Qt::CTRL | Qt::Key_N)},
        {scShift | scCtrl | VK_DELETE, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Delete)},
        {'7', QKeySequence(Qt::Key_7)},
        {0, QKeySequence()},
        {0xFF, QKeySequence()},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortCutToKeySequence(c.code), c.keys) << c.code;
    // Ties the bare numbers in the table above, which MenuForm uses again, to the keys they are
    // built from: Backspace with Alt and plain F10.
    EXPECT_EQ(ShortCut(VK_BACK, ssAlt), 32776);
    EXPECT_EQ(ShortCut(VK_F10, 0), 121);
}

// A key the board hears (Qt to virtual key) is the key a shortcut of that code binds.
TEST(ShortCuts, KeyEventsAndShortCutsShareOneTable) {
    // Goes there and back: the code becomes a Qt key, and that key must give the same virtual key
    // again. The count is asserted first because keys[0] needs a sequence that is not empty.
    for (int vk : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_PRIOR, VK_NEXT, VK_END,
                   VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_INSERT, VK_DELETE, int('A'),
                   int('Z'), int('0'), int('9')}) {
        const QKeySequence keys = ShortCutToKeySequence(vk);
        ASSERT_EQ(keys.count(), 1) << vk;
        EXPECT_EQ(VirtualKeyOf(keys[0].key()), vk) << vk;
    }
    // Keypad Enter and Return are two Qt keys for one virtual key, so the round trip above cannot
    // cover Enter. A Qt key outside the table gives 0.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F13), 0);
    EXPECT_EQ(ShiftOf(Qt::ShiftModifier | Qt::AltModifier), ssShift | ssAlt);
    EXPECT_EQ(ShiftOf(Qt::ControlModifier | Qt::KeypadModifier), ssCtrl);
}

// A form whose bar holds Game (New, a separator, UnDo) and About. UnDo starts disabled, and the
// click handlers count their calls so that a test can see which item ran.
struct MenuForm : TTestForm {
    TMainMenu* menu;
    TMenuItem *game, *newGame, *sep, *undo, *about;
    int news = 0, undos = 0, abouts = 0;
    MenuForm() : TTestForm(nullptr, 300, 200) {
        menu = new TMainMenu(this);
        game = Item("&Game", menu->Items());
        newGame = Item("&New", game);
        newGame->SetShortCut(121);
        newGame->OnClick = [this](TObject*) { ++news; };
        sep = Item("-", game);
        undo = Item("&UnDo", game);
        undo->SetShortCut(32776);
        undo->SetEnabled(false);
        undo->OnClick = [this](TObject*) { ++undos; };
        about = Item("&About", menu->Items());
        about->OnClick = [this](TObject*) { ++abouts; };
        SetMenu(menu);
        FinishCreate();
    }
    TMenuItem* Item(const char* caption, TMenuItem* parent) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }
    // Needs a native window, so the form must have been shown and windowHandle() must not be null.
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        qt_handleKeyEvent(Window()->windowHandle(), QEvent::KeyPress, key, mods);
        qt_handleKeyEvent(Window()->windowHandle(), QEvent::KeyRelease, key, mods);
    }
};

TEST(Menus, SubmenuHoldsItsItemsInOrderWithSeparators) {
    MenuForm form;
    QMenu* sub = form.game->SubMenu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_EQ(sub->actions()[0]->text(), "&New");
    EXPECT_TRUE(sub->actions()[1]->isSeparator());
    EXPECT_EQ(sub->actions()[1]->text(), "");  // a style would draw a text as a section label
    EXPECT_FALSE(sub->actions()[2]->isEnabled());
    EXPECT_EQ(form.about->SubMenu(), nullptr);
    form.about->Action()->trigger();
    EXPECT_EQ(form.abouts, 1);
    // Deleting an item must take its action out of the submenu too, which leaves New and UnDo.
    delete form.sep;
    EXPECT_EQ(sub->actions().size(), 2);
    EXPECT_EQ(form.game->Count(), 2);
}

TEST(Menus, ShortcutsRunEnabledItemsOnly) {
    MenuForm form;
    form.Show();
    form.Window()->activateWindow();
    Pump();
    // Key presses are matched against shortcuts of the active window. Where the platform does not
    // activate it, the counts below would fail for a reason that has nothing to do with menus.
    if (!form.Window()->windowHandle() || !form.Window()->isActiveWindow())
        GTEST_SKIP() << "the window is not active on this platform";
    form.Press(Qt::Key_F10);
    EXPECT_EQ(form.news, 1);
    form.Press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(form.undos, 0) << "disabled";
    form.undo->SetEnabled(true);
    form.Press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(form.undos, 1);
}

TEST(Menus, ItemsAddedAfterTheMenuIsShownJoinTheBar) {
    MenuForm form;
    auto* help = form.Item("&Help", form.menu->Items());
    // Item() has already appended help, so Insert has to move it: Game, About, Help becomes Help,
    // Game, About, with three actions and not four.
    form.menu->Items()->Insert(0, help);
    QMenuBar* bar = form.Window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->text(), "&Help");
    // Remove detaches the item without destroying it, so it is still there to be deleted below.
    form.menu->Items()->Remove(help);
    EXPECT_EQ(bar->actions().size(), 2);
    delete help;
}

}  // namespace
