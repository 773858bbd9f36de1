// The classic title bar's layout: which buttons a window offers and where they lie.
#include <gtest/gtest.h>

#include "look/CaptionLayout.h"

namespace {

using caption::Buttons;
using caption::Part;

// CustomizeWindowHint switches off Qt's default decorations, so a window built on kTitled gets
// just the buttons its flags name.
constexpr Qt::WindowFlags kTitled =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
const QSize kFixed(580, 389), kFree(0, 0), kUnbounded(16777215, 16777215);

TEST(CaptionLayout, ButtonsFollowTheFlagsAndAFixedSizeNeverMaximises) {
    // A fixed size, where minimum and maximum are equal, removes maximise even when the flags ask
    // for it, and leaves minimise alone. Without CustomizeWindowHint the window type decides: a
    // plain window offers three buttons, a plain dialog just close.
    const struct {
        const char* what;
        Qt::WindowFlags flags;
        QSize minimum, maximum;
        bool minimize, maximize, close;
    } cases[] = {
        {"fixed main window asking for all",
         Qt::Window | kTitled | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint, kFixed,
         kFixed, true, false, true},
        {"sizeable main window asking for all",
         Qt::Window | kTitled | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint, kFree,
         kUnbounded, true, true, true},
        {"fixed dialog", Qt::Dialog | kTitled | Qt::WindowCloseButtonHint, kFixed, kFixed, false,
         false, true},
        {"sizeable window without maximise",
         Qt::Window | kTitled | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint, kFree,
         kUnbounded, true, false, true},
        {"title only", Qt::Window | kTitled, kFree, kUnbounded, false, false, false},
        {"plain window, Qt's defaults", Qt::Window, kFree, kUnbounded, true, true, true},
        {"plain window, Qt's defaults, fixed", Qt::Window, kFixed, kFixed, true, false, true},
        {"plain dialog, Qt's defaults", Qt::Dialog, kFree, kUnbounded, false, false, true},
    };
    for (const auto& c : cases) {
        const Buttons b = caption::ButtonsFor(c.flags, c.minimum, c.maximum);
        EXPECT_EQ(b.minimize, c.minimize) << c.what;
        EXPECT_EQ(b.maximize, c.maximize) << c.what;
        EXPECT_EQ(b.close, c.close) << c.what;
    }
}

TEST(CaptionLayout, ButtonsSitRightInTheCaptionWithCloseApart) {
    const QSize outer(586, 414);
    const caption::Layout all = caption::LayOut(outer, {true, true, true});
    EXPECT_EQ(all.margins, QMargins(3, 22, 3, 3));
    // The caption is 586 - 2 × 3 = 580 wide and covers rows 3 to 20; row 21 lies between it and
    // the client area, which starts at row 22. Close ends at column 580, two short of the
    // caption's last, 582. Maximise ends at 562, leaving two columns before close, while minimise
    // ends at 546 and touches maximise.
    EXPECT_EQ(all.caption, QRect(3, 3, 580, 18));
    EXPECT_EQ(all.close, QRect(565, 5, 16, 14));
    EXPECT_EQ(all.maximize, QRect(547, 5, 16, 14));
    EXPECT_EQ(all.minimize, QRect(531, 5, 16, 14));
    EXPECT_EQ(all.icon, QRect(5, 4, 16, 16));
    EXPECT_EQ(all.title.left(), 24);
    EXPECT_EQ(all.title.right(), 528);

    // Without maximise, minimise takes its place beside close; nothing is left at its old place.
    const caption::Layout fixed = caption::LayOut(outer, {true, false, true});
    EXPECT_TRUE(fixed.maximize.isEmpty());
    EXPECT_EQ(fixed.minimize, all.maximize);
    EXPECT_EQ(fixed.close, all.close);

    // Buttons are placed from the right edge, 300 - 21 = 279, and the title ends three columns
    // before the leftmost one starts.
    const caption::Layout dialog = caption::LayOut(QSize(300, 200), {false, false, true});
    EXPECT_EQ(dialog.close, QRect(279, 5, 16, 14));
    EXPECT_TRUE(dialog.minimize.isEmpty());
    EXPECT_EQ(dialog.title.right(), dialog.close.left() - 3);
}

TEST(CaptionLayout, HitTestFindsThePartUnderThePoint) {
    const QSize outer(586, 414);
    const caption::Layout l = caption::LayOut(outer, {true, false, true});
    // Points are chosen at the borders: (580, 18) is the last pixel of close, (564, 10) the gap
    // beside it. (531, 10) would be minimise if maximise were there. Row 21 belongs to the frame,
    // and both the client area from (3, 22) and points outside give None.
    const struct {
        QPoint at;
        Part part;
    } cases[] = {
        {{565, 5}, Part::Close},     {{580, 18}, Part::Close},   {{564, 10}, Part::Caption},
        {{547, 10}, Part::Minimize}, {{531, 10}, Part::Caption}, {{100, 10}, Part::Caption},
        {{0, 0}, Part::Frame},       {{585, 413}, Part::Frame},  {{200, 21}, Part::Frame},
        {{3, 22}, Part::None},       {{586, 10}, Part::None},    {{-1, 10}, Part::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(caption::HitTest(l, outer, c.at), c.part) << c.at.x() << "," << c.at.y();
}

}  // namespace
