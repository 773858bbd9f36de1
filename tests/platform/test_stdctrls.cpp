// Standard controls over Qt widgets: geometry, fonts, radio groups, scroll bar range, memo
// lines, stock-glyph buttons.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "PlatformTestUtil.h"
#include "base/Errors.h"
#include "widgets/Buttons.h"
#include "widgets/StdCtrls.h"

namespace {

using StdControls = DialogFaceTest;

TEST_F(StdControls, GeometryIsExactAndFontsArePixelSized) {
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(240, 160, 89, 33);
    EXPECT_EQ(button->Widget()->geometry(), QRect(240, 160, 89, 33));
    // No font has been set on the button yet, so 17 pixels and bold are what it starts out with
    // under this form.
    EXPECT_EQ(button->Widget()->font().pixelSize(), 17);
    EXPECT_TRUE(button->Widget()->font().bold());
    button->Font()->SetHeight(15);
    EXPECT_EQ(button->Widget()->font().pixelSize(), 15);
    // Changing the button's own font ends its tie to the parent's font.
    EXPECT_FALSE(button->ParentFont());
}

TEST_F(StdControls, CheckingARadioButtonClicksItOnceAndUnchecksItsSiblings) {
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetCaption("First move");
    group->SetBounds(8, 8, 217, 97);
    EXPECT_EQ(static_cast<QGroupBox*>(group->Widget())->title(), "First move");
    auto* you = new TRadioButton(&form);
    you->SetParent(group);
    you->SetBounds(16, 32, 113, 25);
    auto* opponent = new TRadioButton(&form);
    opponent->SetParent(group);
    opponent->SetBounds(16, 56, 113, 25);
    auto* elsewhere = new TRadioButton(&form);
    elsewhere->SetParent(&form);
    // The group's widget is the Qt parent, so the button's bounds count from the group's corner,
    // not the form's.
    EXPECT_EQ(you->Widget()->parentWidget(), group->Widget());
    EXPECT_EQ(you->Widget()->geometry(), QRect(16, 32, 113, 25));

    std::vector<TObject*> clicks;
    // All three handlers write to one list, which therefore records the order of clicks across the
    // groups as well as their number.
    for (TRadioButton* r : {you, opponent, elsewhere})
        r->OnClick = [&](TObject* s) { clicks.push_back(s); };
    // Checked first and left alone afterwards, so the later checks can show that changes in the
    // group never reach it.
    elsewhere->SetChecked(true);
    you->SetChecked(true);
    you->SetChecked(true);  // the same value: no click
    EXPECT_EQ(clicks, (std::vector<TObject*>{elsewhere, you}));
    // Goes through the Qt button rather than SetChecked, so the control has to pick up the new
    // state from its widget.
    opponent->Radio()->click();  // the user
    EXPECT_TRUE(opponent->Checked());
    EXPECT_FALSE(you->Checked());
    EXPECT_FALSE(you->Radio()->isChecked());
    EXPECT_TRUE(elsewhere->Checked()) << "another parent is another group";
    opponent->Radio()->click();  // clicking the checked one changes nothing
    EXPECT_TRUE(opponent->Radio()->isChecked());
    opponent->SetChecked(false);
    // Only the first click on the opponent button was added. Unchecking its sibling, clicking it
    // again and SetChecked(false) left no entry.
    EXPECT_EQ(clicks, (std::vector<TObject*>{elsewhere, you, opponent}));

    // The arrow keys move through the group, wrapping, and check where they land.
    you->SetChecked(true);
    // Drops the click that SetChecked has just caused, so the list below holds only what the keys
    // did.
    clicks.clear();
    auto key = [](TRadioButton* r, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        // sendEvent delivers the key straight to the widget and returns once it is handled, so the
        // result can be checked at once without focus or an event loop.
        QCoreApplication::sendEvent(r->Widget(), &press);
    };
    key(you, Qt::Key_Down);
    EXPECT_TRUE(opponent->Checked());
    EXPECT_FALSE(you->Checked());
    // The opponent button is the last of the two, so Right wraps round to the first; Up from the
    // first then wraps back to the last.
    key(opponent, Qt::Key_Right);
    EXPECT_TRUE(you->Checked());
    key(you, Qt::Key_Up);
    EXPECT_TRUE(opponent->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    EXPECT_EQ(clicks, (std::vector<TObject*>{opponent, you, opponent}));
}

TEST_F(StdControls, ScrollBarPositionStaysInItsRange) {
    auto* bar = new TScrollBar(&form);
    bar->SetParent(&form);
    bar->SetMin(1);
    bar->SetMax(5);
    int changes = 0;
    // Attached after the range is set, so that only the position changes below are counted.
    bar->OnChange = [&](TObject*) { ++changes; };
    struct Case {
        int set, shown;
    };
    // Traced from a start at 1: 1 changes nothing, 3 is a change, 0 is clamped to 1 and is a
    // change, -7 stays at 1, 6 is clamped to 5 and is a change, 99 stays at 5.
    for (const Case c :
         {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{-7, 1}, Case{6, 5}, Case{99, 5}}) {
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.shown) << c.set;
        EXPECT_EQ(bar->Bar()->value(), c.shown) << c.set;
    }
    EXPECT_EQ(changes, 3) << "only 3, 1 and 5 were changes";
    // Moving the Qt bar directly must update Position and call OnChange, just as SetPosition does.
    bar->Bar()->setValue(2);  // the user
    EXPECT_EQ(bar->Position(), 2);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(bar->Bar()->orientation(), Qt::Horizontal);

    // Left and Up step back, Right and Down forward; Home and End go to the ends.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(bar->Widget(), &press);
        return bar->Position();
    };
    // The bar stands at 2 from the check above, so each key moves it by one between 2 and 3 before
    // End and Home jump to the limits.
    EXPECT_EQ(key(Qt::Key_Right), 3);
    EXPECT_EQ(key(Qt::Key_Left), 2);
    EXPECT_EQ(key(Qt::Key_Down), 3);
    EXPECT_EQ(key(Qt::Key_Up), 2);
    EXPECT_EQ(key(Qt::Key_End), 5);
    EXPECT_EQ(key(Qt::Key_Home), 1);
}

TEST_F(StdControls, MemoLinesAreAListOverTheText) {
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetReadOnly(true);
    memo->SetScrollBars(ssVertical);
    TStrings* lines = memo->Lines();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add("1. H8");
    lines->Add("2. G7");
    lines->Set(1, "2. G7 H7");
    lines->Add("3. ... ");
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Get(1), "2. G7 H7");
    // Every line, the last included, ends in a line break, and the trailing space of the third
    // line is kept.
    EXPECT_EQ(memo->Text(), "1. H8\n2. G7 H7\n3. ... \n");
    lines->Delete(0);
    // Deleting a line moves the later ones down by one, so the old index 1 is now 0.
    EXPECT_EQ(lines->Get(0), "2. G7 H7");
    EXPECT_EQ(lines->Count(), 2);
    // With two lines the valid indexes are 0 and 1. The first index past the end and a negative
    // one both throw rather than return an empty line.
    EXPECT_THROW(lines->Get(2), pfm::EPlatformError);
    EXPECT_THROW(lines->Delete(-1), pfm::EPlatformError);
    lines->Add("");
    EXPECT_EQ(lines->Count(), 3) << "an empty line counts";
    lines->Clear();
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_TRUE(memo->Edit()->isReadOnly());
    EXPECT_EQ(memo->Edit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    memo->SetTabStop(false);
    // Without a tab stop the memo is skipped by the Tab key but can still take focus from a mouse
    // click, for instance to select text.
    EXPECT_EQ(memo->Widget()->focusPolicy(), Qt::ClickFocus);
}

// Screen readers read a read-only memo but cannot change it: no editable-text interface, and
// the calls that would edit do nothing. An editable memo takes edits from them.
TEST_F(StdControls, AccessibilityClientsCannotEditAReadOnlyMemo) {
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetReadOnly(true);
    memo->Lines()->Add("1. H8\tG7");
    memo->Lines()->Add("2. J9");
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(memo->Edit());
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->role(), QAccessible::EditableText);
    // The role stays EditableText even when read-only; a client learns from the state flags that
    // it cannot edit.
    EXPECT_TRUE(acc->state().readOnly);
    EXPECT_FALSE(acc->state().editable);
    QAccessibleTextInterface* text = acc->textInterface();
    ASSERT_NE(text, nullptr);
    // The tab and the line breaks count as one character each: 8 + 1 for the first line and 5 + 1
    // for the second make 15.
    EXPECT_EQ(text->characterCount(), 15);
    EXPECT_EQ(text->text(0, -1), "1. H8\tG7\n2. J9\n");
    // The end offset is exclusive: 3 to 5 covers characters 3 and 4.
    EXPECT_EQ(text->text(3, 5), "H8");
    int start = 0, end = 0;
    // Offset 11 lies inside the second line, which starts at 9, right after the first line's break
    // at 8. The returned line includes its own break.
    EXPECT_EQ(text->textAtOffset(11, QAccessible::LineBoundary, &start, &end), "2. J9\n");
    EXPECT_EQ(start, 9);
    EXPECT_EQ(acc->editableTextInterface(), nullptr);
    // What a client could still reach: the value and the interface behind the cast.
    acc->setText(QAccessible::Value, QString());
    EXPECT_EQ(acc->interface_cast(QAccessible::EditableTextInterface), nullptr);
    EXPECT_EQ(memo->Text(), "1. H8\tG7\n2. J9\n");

    memo->SetReadOnly(false);
    // The same accessible object now hands out an editing interface, so the answer follows the
    // memo's present state and not the state when the object was made.
    QAccessibleEditableTextInterface* edit = acc->editableTextInterface();
    ASSERT_NE(edit, nullptr);
    // The order matters because offsets refer to the text as it stands: replacing 3 to 5 gives "1.
    // K11", then deleting 0 to 3 removes "1. ". Deleting first would move H8 to offset 0.
    edit->replaceText(3, 5, "K11");
    edit->deleteText(0, 3);
    EXPECT_EQ(memo->Text(), "K11\tG7\n2. J9\n");
    // interface_cast returns an untyped pointer, hence the cast. It is fetched while the memo is
    // editable and kept past the switch back to read-only.
    auto* editable = static_cast<QAccessibleEditableTextInterface*>(
        acc->interface_cast(QAccessible::EditableTextInterface));
    memo->SetReadOnly(true);
    editable->insertText(0, "x");  // held from before: refused all the same
    EXPECT_EQ(memo->Text(), "K11\tG7\n2. J9\n");
}

TEST_F(StdControls, BitButtonKindsGiveGlyphCaptionAndResult) {
    struct Case {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool isDefault, isCancel;
    };
    const Case cases[] = {
        {bkOK, "OK", mrOk, true, false},
        {bkCancel, "Cancel", mrCancel, false, true},
        {bkClose, "&Close", mrNone, false, false},
        {bkRetry, "&Retry", mrRetry, false, false},
    };
    for (const Case& c : cases) {
        // Made on the stack without an owner, so each kind starts from a fresh button that is
        // destroyed at the end of its pass.
        TBitBtn b(nullptr);
        b.SetKind(c.kind);
        EXPECT_FALSE(b.Button()->icon().isNull()) << c.caption;
        EXPECT_EQ(b.Caption(), c.caption);
        EXPECT_EQ(b.Button()->text(), c.caption);
        // The close kind gives mrNone, so its effect on the form cannot come from a modal result;
        // the click test below covers it.
        EXPECT_EQ(b.ModalResult(), c.result) << c.caption;
        EXPECT_EQ(b.Default(), c.isDefault) << c.caption;
        EXPECT_EQ(b.Cancel(), c.isCancel) << c.caption;
    }
    // A layout that sets the caption first keeps it.
    form.BeginLoading();
    auto* loading = new TBitBtn(&form);
    loading->SetCaption("Close game");
    loading->SetKind(bkClose);
    form.EndLoading();
    // The caption must survive both SetKind during loading and the end of loading.
    EXPECT_EQ(loading->Caption(), "Close game");
    loading->SetKind(bkRetry);  // outside loading the kind's caption wins
    EXPECT_EQ(loading->Caption(), "&Retry");
}

TEST_F(StdControls, CloseKindButtonClosesItsForm) {
    auto* close = new TBitBtn(&form);
    close->SetParent(&form);
    close->SetKind(bkClose);
    int closes = 0;
    // The handler counts and leaves the close action as it was passed in, so the form goes on to
    // hide in its usual way.
    form.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form.Show();
    close->Button()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.Window()->isVisible());
}

TEST_F(StdControls, BitButtonWithMarginPaintsWithoutError) {
    auto* ok = new TBitBtn(&form);
    ok->SetParent(&form);
    ok->SetKind(bkOK);
    ok->SetMargin(2);
    ok->SetBounds(10, 10, 96, 27);
    form.Show();
    const QImage image = ok->Widget()->grab().toImage();
    // A grab runs the button's painting code into an image. Its size is in device pixels, so it
    // equals the bounds only at a pixel ratio of 1.
    EXPECT_EQ(image.size(), QSize(96, 27));
}

TEST_F(StdControls, LabelSizesToItsText) {
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(56, 128, 65, 19);
    label->SetAlignment(taCenter);
    label->SetCaption("Victory!!");
    // The label has no font of its own here, so its text is measured with the form's font.
    const QFontMetrics metrics(form.Font()->ToQFont());
    EXPECT_EQ(label->Left(), 56);
    // Setting the caption replaces the 65 by 19 size given above with that of the text, while the
    // left edge stays at 56 despite the centred alignment.
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance("Victory!!"));
    EXPECT_EQ(label->Height(), metrics.height());
    EXPECT_EQ(label->Label()->text(), "Victory!!");
    // The alignment is a set of flags that may also hold a vertical part, so the horizontal one is
    // tested with a mask and not for equality.
    EXPECT_TRUE(label->Label()->alignment() & Qt::AlignHCenter);
}

}  // namespace
