// What screen readers are told unasked and the roles they find: one notification for each turn
// of the event loop, drawn nowhere; radio buttons that are radio buttons; the main window a frame.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QRadioButton>

#include "PlatformTestUtil.h"
#include "widgets/ScreenReader.h"
#include "widgets/StdCtrls.h"

namespace {

using ScreenReader = DialogFaceTest;

// Searches only the direct children of the form's accessible window and returns the first with the
// Notification role. The result is nullptr when the window has no interface or no such child, so
// callers must test it first.
QAccessibleInterface* Notice(TTestForm& form) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.Widget());
    for (int i = 0; window && i < window->childCount(); ++i)
        if (QAccessibleInterface* child = window->child(i);
            child && child->role() == QAccessible::Notification)
            return child;
    return nullptr;
}

TEST_F(ScreenReader, WhatOneTurnAnnouncesIsOneNotificationThatDrawsNothing) {
    form.Show();
    Pump();
    // Taken once the form is shown and settled but before anything is announced, so that the last
    // check of the test can compare pixel for pixel.
    const QImage before = form.Widget()->grab().toImage();
    EXPECT_EQ(pfm::LastAnnouncement(&form), "");

    pfm::Announce(&form, "You H8");
    // The extra argument of 1 moves this part behind those given without it: queued second, it is
    // still read last, after the computer's move.
    pfm::Announce(&form, "Your move", 1);
    pfm::Announce(&form, "Computer G7.");
    pfm::Announce(&form, "Your move", 1);  // said once
    // An empty text adds no part, so no stray full stop or space turns up in the joined sentence.
    pfm::Announce(&form, "");
    EXPECT_EQ(pfm::LastAnnouncement(&form), "") << "nothing goes out inside the turn";
    Pump();
    // Parts are joined with a space and each ends in one full stop: "You H8" gains one, while
    // "Computer G7." keeps the one it had.
    EXPECT_EQ(pfm::LastAnnouncement(&form), "You H8. Computer G7. Your move.");
    QAccessibleInterface* notice = Notice(form);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(QAccessible::Name).toStdString(), "You H8. Computer G7. Your move.");
    // The notice takes no room and no focus, yet it must not be reported as invisible.
    EXPECT_FALSE(notice->state().invisible);
    EXPECT_FALSE(notice->state().focusable);
    EXPECT_TRUE(notice->rect().isEmpty());

    pfm::Announce(&form, "G7 is taken");
    Pump();
    EXPECT_EQ(pfm::LastAnnouncement(&form), "G7 is taken.") << "a new turn, a new notification";

    // A part taken back before the turn ends is not said; once said it cannot be.
    pfm::Announce(&form, "You H9");
    // The result tells whether the part was still waiting: true the first time, false once it is
    // gone from the queue.
    EXPECT_TRUE(pfm::Withdraw(&form, "You H9"));
    EXPECT_FALSE(pfm::Withdraw(&form, "You H9"));
    pfm::Announce(&form, "Computer G8, after your H9");
    Pump();
    EXPECT_EQ(pfm::LastAnnouncement(&form), "Computer G8, after your H9.");
    // The turn has ended and the text has gone out, so nothing is left to take back.
    EXPECT_FALSE(pfm::Withdraw(&form, "Computer G8, after your H9"));
    EXPECT_EQ(form.Widget()->grab().toImage(), before);
}

TEST_F(ScreenReader, RadioButtonsAreRadioButtonsThatPressingChecks) {
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetCaption("First move");
    auto* you = new TRadioButton(&form);
    you->SetParent(group);
    you->SetCaption("&You");
    auto* opponent = new TRadioButton(&form);
    opponent->SetParent(group);
    opponent->SetCaption("Opponent");
    you->SetChecked(true);
    form.Show();
    Pump();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(you->Widget());
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(opponent->Widget());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->role(), QAccessible::RadioButton);
    EXPECT_EQ(b->role(), QAccessible::RadioButton);
    // The ampersand marks the keyboard shortcut and must not reach the spoken name.
    EXPECT_EQ(a->text(QAccessible::Name), "You");
    EXPECT_EQ(a->parent()->role(), QAccessible::Grouping);
    EXPECT_EQ(a->parent()->text(QAccessible::Name), "First move");
    EXPECT_TRUE(a->state().checkable && a->state().checked);
    EXPECT_FALSE(b->state().checked);

    QAccessibleActionInterface* press = b->actionInterface();
    ASSERT_NE(press, nullptr);
    ASSERT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Pressing through the accessible interface has to arrive at the controls themselves, so both
    // sides are checked: the Checked values and the reported states.
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(opponent->Checked());
    EXPECT_FALSE(you->Checked());
    EXPECT_TRUE(b->state().checked);
    EXPECT_FALSE(a->state().checked);
}

TEST_F(ScreenReader, TheMainWindowIsAFrame) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Widget())->role(), QAccessible::Dialog);
    pfm::ExposeAsMainWindow(&form);
    // The interface is queried afresh after the call, so the check does not rest on a pointer
    // obtained before the role changed.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.Widget())->role(), QAccessible::Window);
}

}  // namespace
