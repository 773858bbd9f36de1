// The classic look, pixel by pixel: push button states, the memo's sunken border, the group
// box's etched frame, the scroll bar and its focus mark, menu bar and menu items, the stock
// glyphs against their pictures, the message box layout and the rounding of scale factors.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <functional>

#include "PlatformTestUtil.h"
#include "gdi/StockGlyphs.h"
#include "look/ClassicStyle.h"
#include "look/MsgBox.h"
#include "look/Startup.h"
#include "widgets/Buttons.h"
#include "widgets/StdCtrls.h"

namespace {

// Fully opaque values, comparable with what QImage::pixel returns. kPaper is a colour the style
// isn't expected to use, so a pixel that still has it was not drawn.
constexpr QRgb kWhite = 0xFFFFFFFF, kFace = 0xFFC0C0C0, kGrey = 0xFF808080, kBlack = 0xFF000000,
               kNavy = 0xFF000080, kPaper = 0xFFFF00FF;

QImage Canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kPaper);
    return image;
}

// Every pixel of the outline of `r`: top and left (without their last pixel) in `tl`, bottom
// and right in `br`.
void ExpectEdge(const QImage& image, const QRect& r, QRgb tl, QRgb br, const char* what) {
    // The bottom and right sides own the shared corners: for a 75 × 23 button the top row is `tl`
    // up to x = 73 and (74, 0) is already `br`, as is (0, 22).
    for (int x = r.left(); x <= r.right(); ++x) {
        EXPECT_EQ(image.pixel(x, r.top()), x < r.right() ? tl : br) << what << " top x=" << x;
        EXPECT_EQ(image.pixel(x, r.bottom()), br) << what << " bottom x=" << x;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        EXPECT_EQ(image.pixel(r.left(), y), y < r.bottom() ? tl : br) << what << " left y=" << y;
        EXPECT_EQ(image.pixel(r.right(), y), br) << what << " right y=" << y;
    }
}

int Count(const QImage& image, const QRect& r, QRgb colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

QStyle* Style() {
    return QApplication::style();
}

TEST(ClassicLook, TheApplicationRunsTheClassicStyleAndPalette) {
    EXPECT_NE(dynamic_cast<TClassicStyle*>(Style()), nullptr);
    const QPalette pal = QApplication::palette();
    EXPECT_EQ(pal.color(QPalette::Button).rgb(), kFace);
    EXPECT_EQ(pal.color(QPalette::Window).rgb(), kFace);
    EXPECT_EQ(pal.color(QPalette::Base).rgb(), kWhite);
    EXPECT_EQ(pal.color(QPalette::Highlight).rgb(), kNavy);
    EXPECT_EQ(pal.color(QPalette::HighlightedText).rgb(), kWhite);
    EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::ButtonText).rgb(), kGrey);
    const QFont menu = QApplication::font("QMenu");
    EXPECT_EQ(menu.family(), "Liberation Sans");
    EXPECT_EQ(menu.pixelSize(), 11);
    // Without smoothing a glyph pixel is either text or background, which the exact pixel counts
    // in the tests below rely on.
    EXPECT_EQ(menu.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

// A push button of 75 × 23 in each state, drawn by the style without a widget.
TEST(ClassicLook, PushButtonStates) {
    const QSize size(75, 23);
    const QRect all(QPoint(0, 0), size), inner = all.adjusted(1, 1, -1, -1);
    struct Case {
        const char* name;
        QStyle::State state;
        bool isDefault;
        std::function<void(const QImage&)> check;
    };
    const QStyle::State on = QStyle::State_Enabled;
    // Raised means two nested edges, white and black outside, face and grey inside. The rectangle
    // is a parameter because default and focused buttons have it one pixel further in.
    auto raisedAt = [](const QImage& img, const QRect& r) {
        ExpectEdge(img, r, kWhite, kBlack, "outer");
        ExpectEdge(img, r.adjusted(1, 1, -1, -1), kFace, kGrey, "inner");
    };
    auto noDots = [&](const QImage& img) {
        EXPECT_EQ(img.pixel(4, 4), kFace);
        EXPECT_EQ(img.pixel(6, 4), kFace);
    };
    const Case cases[] = {
        {"normal", on | QStyle::State_Raised, false,
         [&](const QImage& img) {
             raisedAt(img, all);
             noDots(img);
         }},
        {"default", on | QStyle::State_Raised, true,
         [&](const QImage& img) {
             ExpectEdge(img, all, kBlack, kBlack, "default outline");
             raisedAt(img, inner);
             noDots(img);
         }},
        {"focused", on | QStyle::State_Raised | QStyle::State_HasFocus, false,
         [&](const QImage& img) {
             // `isDefault` is false here: focus alone brings the black outline and pushes the
             // raised edge inwards.
             ExpectEdge(img, all, kBlack, kBlack, "default outline");
             raisedAt(img, inner);
             // Dots on every other pixel of the rectangle 4 pixels inside the edge.
             for (int x = 4; x <= 70; ++x)
                 EXPECT_EQ(img.pixel(x, 4), (x % 2 == 0) ? kBlack : kFace) << x;
             // The dots go on down the left side with the same rhythm: a pixel is black where x +
             // y is even, so (4, 5) is face and (4, 6) black.
             EXPECT_EQ(img.pixel(4, 5), kFace);
             EXPECT_EQ(img.pixel(4, 6), kBlack);
         }},
        {"pressed", on | QStyle::State_Sunken | QStyle::State_HasFocus, false,
         [&](const QImage& img) {
             // A pressed button is flat: the same grey runs round all four sides inside the
             // outline, with no white highlight, and the face begins at (2, 2).
             ExpectEdge(img, all, kBlack, kBlack, "outline");
             ExpectEdge(img, inner, kGrey, kGrey, "flat shadow");
             EXPECT_EQ(img.pixel(2, 2), kFace);
         }},
        {"disabled", QStyle::State_Raised, false,
         [&](const QImage& img) {
             raisedAt(img, all);
             // The caption is embossed: highlight and shadow, no black.
             const QRect face = all.adjusted(2, 2, -2, -2);
             // `face` leaves out both edges, which contain black and white themselves, so the
             // counts see the caption alone.
             EXPECT_EQ(Count(img, face, kBlack), 0);
             EXPECT_GT(Count(img, face, kWhite), 10);
             EXPECT_GT(Count(img, face, kGrey), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = Canvas(size);
        QStyleOptionButton o;
        o.rect = all;
        o.state = c.state;
        o.palette = pfm::ClassicPalette();
        // With no widget behind the option nothing else picks the colour group, so the state and
        // the palette have to be made to agree by hand.
        if (!(c.state & QStyle::State_Enabled)) o.palette.setCurrentColorGroup(QPalette::Disabled);
        o.fontMetrics = QFontMetrics(pfm::ClassicUiFont());
        o.text = "OK";
        o.features = c.isDefault ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            p.setFont(pfm::ClassicUiFont());
            Style()->drawControl(QStyle::CE_PushButton, &o, &p, nullptr);
        }
        EXPECT_EQ(Count(img, all, kPaper), 0) << "the button leaves pixels undrawn";
        c.check(img);
    }
}

using Widgets = DialogFaceTest;

TEST_F(Widgets, TheMemoHasTheSunkenTwoPixelBorder) {
    auto* memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->SetBounds(0, 0, 169, 201);
    // With the scroll bar inside, the checks of the right side also prove that the border runs
    // round the bar instead of under it.
    memo->SetScrollBars(ssVertical);
    const QImage img = memo->Widget()->grab().toImage();
    const QRect all(0, 0, 169, 201);
    ExpectEdge(img, all, kGrey, kWhite, "outer");
    ExpectEdge(img, all.adjusted(1, 1, -1, -1), kBlack, kFace, "inner");
    EXPECT_EQ(img.pixel(10, 10), kWhite);  // the window colour inside
}

TEST_F(Widgets, TheGroupBoxFrameIsEtchedThroughTheCaptionsMiddle) {
    auto* group = new TGroupBox(&form);
    group->SetParent(&form);
    group->SetBounds(0, 0, 217, 97);
    group->SetCaption("First move");
    const QImage img = group->Widget()->grab().toImage();
    // The caption's rows: where black ink is, left of the middle.
    int inkTop = -1, inkBottom = -1;
    // Rows are scanned downwards, so the first black pixel fixes inkTop and the last one leaves
    // its row in inkBottom. Staying left of column 108, half of the width of 217, keeps to the
    // caption's side.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 108; ++x)
            if (img.pixel(x, y) == kBlack) {
                if (inkTop < 0) inkTop = y;
                inkBottom = y;
            }
    ASSERT_GE(inkTop, 0) << "no caption";
    // The frame's top line, right of the caption.
    int line = -1;
    // Column 200 is far to the right of the caption, so the first grey pixel found going down
    // belongs to the frame. The loop ends as soon as it has a row.
    for (int y = 0; y < 40 && line < 0; ++y)
        if (img.pixel(200, y) == kGrey) line = y;
    ASSERT_GE(line, 0) << "no frame line";
    // Strictly between the caption's first and last ink rows: the line runs through the text's
    // height and not above or below it.
    EXPECT_GT(line, inkTop);
    EXPECT_LT(line, inkBottom);
    EXPECT_EQ(img.pixel(200, line + 1), kWhite);
    // The caption interrupts the line.
    int gap = 0;
    for (int x = 0; x < 120; ++x) gap += img.pixel(x, line) != kGrey;
    EXPECT_GE(gap, 40);
    // Etched: shadow outside, highlight one pixel inside; highlight outside at the bottom and
    // right, shadow one pixel inside.
    for (int y = line; y < 96; ++y) EXPECT_EQ(img.pixel(0, y), kGrey) << y;
    // The loop limits say who owns the corners. The white outer line has the whole bottom row 96
    // and right column 216, so the grey on the left ends at row 95; the inner grey takes row 95
    // from column 1, so the inner white ends at row 94.
    for (int y = line + 1; y < 95; ++y) EXPECT_EQ(img.pixel(1, y), kWhite) << y;
    for (int y = line; y <= 96; ++y) EXPECT_EQ(img.pixel(216, y), kWhite) << y;
    for (int y = line + 1; y < 96; ++y) EXPECT_EQ(img.pixel(215, y), kGrey) << y;
    for (int x = 0; x <= 216; ++x) EXPECT_EQ(img.pixel(x, 96), kWhite) << x;
    for (int x = 1; x < 216; ++x) EXPECT_EQ(img.pixel(x, 95), kGrey) << x;
}

TEST(ClassicLook, TheScrollBarHasRaisedArrowsAndAFocusMarkOnItsThumb) {
    QStyleOptionSlider o;
    o.rect = QRect(0, 0, 185, 22);
    o.orientation = Qt::Horizontal;
    o.minimum = 1;
    o.maximum = 5;
    o.sliderPosition = o.sliderValue = 1;
    o.singleStep = o.pageStep = 1;
    o.subControls = QStyle::SC_All;
    o.palette = pfm::ClassicPalette();
    for (bool focus : {false, true}) {
        SCOPED_TRACE(focus ? "focused" : "unfocused");
        o.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        if (focus) o.state |= QStyle::State_HasFocus;
        QImage img = Canvas(o.rect.size());
        {
            QPainter p(&img);
            Style()->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, nullptr);
        }
        const QRect left =
            Style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSubLine, nullptr);
        ExpectEdge(img, left, kFace, kBlack, "arrow outer");
        ExpectEdge(img, left.adjusted(1, 1, -1, -1), kWhite, kGrey, "arrow inner");
        const QRect thumb =
            Style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, nullptr);
        // The mark lies 3 pixels inside the thumb on each side; 9 columns are the least that leave
        // it 3 wide.
        ASSERT_GT(thumb.width(), 8);
        ExpectEdge(img, thumb.adjusted(1, 1, -1, -1), kWhite, kGrey, "thumb inner");
        const QRect mark = thumb.adjusted(3, 3, -3, -3);
        EXPECT_EQ(img.pixel(mark.topLeft()), focus ? kBlack : kFace);
        EXPECT_EQ(img.pixel(mark.left() + 1, mark.top()), kFace);
        // A mark of w × h has 2w + 2h - 4 pixels on its outline, and every other one is black: w +
        // h - 2. For 10 × 16 that is 24 of 48.
        EXPECT_EQ(Count(img, mark, kBlack), focus ? mark.width() + mark.height() - 2 : 0);
    }
}

TEST(ClassicLook, MenuBarAndMenuItems) {
    const QFont font = pfm::ClassicUiFont();
    QStyleOptionMenuItem o;
    o.text = "&Game";
    o.fontMetrics = QFontMetrics(font);
    o.palette = pfm::ClassicPalette();
    o.menuItemType = QStyleOptionMenuItem::Normal;
    // The content size passed in is empty, so the width must come from the text: its measured
    // width without the ampersand, plus 12.
    const QSize size = Style()->sizeFromContents(QStyle::CT_MenuBarItem, &o, QSize(), nullptr);
    EXPECT_EQ(size.height(), 19);
    EXPECT_EQ(size.width(), o.fontMetrics.size(Qt::TextShowMnemonic, "&Game").width() + 12);
    o.rect = QRect(QPoint(0, 0), size);
    // Captures `o` by reference: changes made to its rectangle, text and palette between calls
    // apply to the next drawing.
    auto draw = [&](QStyle::ControlElement element, QStyle::State state) {
        o.state = state;
        QImage img = Canvas(o.rect.size());
        QPainter p(&img);
        p.setFont(font);
        Style()->drawControl(element, &o, &p, nullptr);
        return img;
    };
    const QRect all = o.rect;
    const QStyle::State on = QStyle::State_Enabled;
    // The flat bar: the face and black text, the mnemonic underlined.
    QImage plain = draw(QStyle::CE_MenuBarItem, on);
    // Face and black must add up to the full area, which rules out smoothed text and undrawn
    // paper.
    EXPECT_EQ(Count(plain, all, kFace) + Count(plain, all, kBlack), all.width() * all.height());
    int underline = 0;
    for (int y = 0; y < all.height(); ++y) {
        // The longest unbroken black run of a row; a run of five or more somewhere is taken as the
        // line under the mnemonic.
        int run = 0, best = 0;
        for (int x = 0; x < all.width(); ++x) {
            run = plain.pixel(x, y) == kBlack ? run + 1 : 0;
            best = std::max(best, run);
        }
        underline = std::max(underline, best);
    }
    EXPECT_GE(underline, 5) << "no underlined mnemonic";
    // The open item: navy with white text.
    QImage open = draw(QStyle::CE_MenuBarItem, on | QStyle::State_Selected | QStyle::State_Sunken);
    EXPECT_EQ(Count(open, all, kNavy) + Count(open, all, kWhite), all.width() * all.height());
    EXPECT_GT(Count(open, all, kWhite), 10);
    // An item of the drop-down menu, selected and disabled.
    o.rect = QRect(0, 0, 120, 19);
    o.maxIconWidth = 0;
    o.text = "&New\tF10";
    QImage selected = draw(QStyle::CE_MenuItem, on | QStyle::State_Selected);
    EXPECT_EQ(selected.pixel(60, 1), kNavy);
    EXPECT_GT(Count(selected, o.rect, kWhite), 10);
    EXPECT_EQ(Count(selected, o.rect, kBlack), 0);
    // Stays set in `o` for the drawing that follows, where white and grey without black mean
    // embossed text, as on the disabled button.
    o.palette.setCurrentColorGroup(QPalette::Disabled);
    QImage disabled = draw(QStyle::CE_MenuItem, QStyle::State_None);
    EXPECT_EQ(Count(disabled, o.rect, kBlack), 0);
    EXPECT_GT(Count(disabled, o.rect, kWhite), 10);
    EXPECT_GT(Count(disabled, o.rect, kGrey), 10);
}

// The glyph of each button kind against its picture file, on an enabled and a disabled button.
TEST_F(Widgets, StockGlyphsArePixelsOfTheirPictures) {
    const struct {
        TBitBtnKind kind;
        const char* file;
    } cases[] = {
        {bkOK, "glyph_ok.xpm"},
        {bkCancel, "glyph_cancel.xpm"},
        {bkClose, "glyph_close.xpm"},
        {bkRetry, "glyph_retry.xpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The transparent parts of the XPM get alpha 0 in this format, which is how ink is told
        // from background below.
        const QImage picture =
            QImage(QString(PENTIX_GLYPH_DIR "/") + c.file).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(16, 16));
        auto* b = new TBitBtn(&form);
        b->SetParent(&form);
        b->SetBounds(0, 0, 89, 33);
        b->SetKind(c.kind);
        // Comes after SetKind, so that it overrides a default the kind may set; the black outline
        // of a default button would not belong in this comparison.
        b->SetDefault(false);
        b->SetMargin(2);
        // Centred in the height of 33: (33 - 16) / 2 = 8. The margin of 2 gives the column.
        const int top = (33 - 16) / 2;
        for (bool enabled : {true, false}) {
            b->SetEnabled(enabled);
            const QImage img = b->Widget()->grab().toImage();
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool ink = qAlpha(picture.pixel(x, y)) != 0;
                    // On a disabled button the glyph is grey with a white copy one pixel down and
                    // right behind it. If (5, 5) is ink and (6, 6) isn't, (6, 6) must be white;
                    // where both are ink, grey wins.
                    const bool besideInk = x > 0 && y > 0 && qAlpha(picture.pixel(x - 1, y - 1));
                    QRgb want = enabled ? (ink ? picture.pixel(x, y) : kFace)
                                        : (ink         ? kGrey
                                           : besideInk ? kWhite
                                                       : kFace);
                    ASSERT_EQ(img.pixel(2 + x, top + y), want)
                        << (enabled ? "enabled" : "disabled") << " at " << x << "," << y;
                }
        }
        delete b;
    }
    EXPECT_EQ(StockGlyph(sgError).size(), QSize(32, 32));
}

TEST(ClassicLook, MessageBoxTextAndButtonsAreCentred) {
    const struct {
        QSize text;
        bool icon;
        int buttons;
    } cases[] = {
        {{160, 13}, false, 1}, {{160, 13}, true, 1}, {{20, 13}, false, 3}, {{300, 52}, true, 2}};
    for (const auto& c : cases) {
        const TMsgBoxLayout l = MessageBoxLayout(c.text, c.icon, c.buttons);
        SCOPED_TRACE(c.text.width());
        // An odd remainder can't be halved evenly, so the two gaps may differ by one: 7 spare
        // pixels split into 3 and 4.
        const int leftGap = l.text.left() - l.textArea.left();
        const int rightGap = l.textArea.right() - l.text.right();
        EXPECT_LE(std::abs(leftGap - rightGap), 1);
        EXPECT_EQ(l.textArea.right(), l.client.width() - 1 - 12);
        ASSERT_EQ(int(l.buttons.size()), c.buttons);
        const int rowLeft = l.buttons.front().left();
        const int rowRight = l.client.width() - 1 - l.buttons.back().right();
        EXPECT_LE(std::abs(rowLeft - rowRight), 1);
        EXPECT_GT(l.buttons.front().top(), l.text.bottom());
        EXPECT_EQ(l.icon.isEmpty(), !c.icon);
        if (c.icon) {
            EXPECT_LT(l.icon.right(), l.textArea.left());
        }
    }
}

TEST(ClassicLook, TheMessageBoxTellsAScreenReaderItsCaptionAndText) {
    // Its text is painted, not a label, so the accessible description is all a reader has.
    QString name, description;
    QAccessible::Role role = QAccessible::NoRole;
    // Queued before the box opens, because ShowMessageBox doesn't return until the box is closed.
    // The timer fires inside the box's own event loop, reads the values into the captured locals
    // and closes the box, which lets the call below return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr);
        name = a->text(QAccessible::Name);
        description = a->text(QAccessible::Description);
        role = a->role();
        box->close();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "Game status", "Congratulations! Equal game!!", miNone,
                             {{"OK", 1}}, 1),
              1);
    EXPECT_EQ(name, "Game status");
    EXPECT_EQ(description, "Congratulations! Equal game!!");
    EXPECT_EQ(role, QAccessible::Dialog);
}

TEST(ClassicLook, ScaleFactorsRoundToWholeNumbers) {
    // Halves go up, 1.5 to 2 and 2.5 to 3, and 0.5 gives 1. In a list each factor is rounded by
    // itself while screen names and the separators, ';' or ',', are kept. Text that isn't a number
    // comes back unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1", "1"},
        {"1.5", "2"},
        {"1.25", "1"},
        {"2", "2"},
        {"0.5", "1"},
        {"2.5;1.4", "3;1"},
        {"DP-1=1.25;HDMI-1=2.5", "DP-1=1;HDMI-1=3"},
        {"eDP-1=1.75,HDMI-2=1", "eDP-1=2,HDMI-2=1"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pfm::RoundScaleFactors(c.in), c.out) << c.in;
}

// The title bar is chosen by the version of a library as loaded: the file behind the soname.
TEST(Startup, TheVersionOfALoadedLibraryIsReadFromItsFile) {
    // qVersion() is the version of Qt running now, so the expected value follows the installed
    // library.
    EXPECT_EQ(pfm::LoadedLibraryVersion("libQt6Core.so"), qVersion());
    EXPECT_EQ(pfm::LoadedLibraryVersion("libQt6Cor"), "");  // a soname is matched whole
    EXPECT_EQ(pfm::LoadedLibraryVersion("libQt6WaylandClient.so"), "");  // not loaded offscreen
}

}  // namespace

namespace {
TEST_F(Widgets, AFixedSizeWindowIsNeverMaximised) {
    form.Show();
    Pump();
    const QSize size = form.Window()->size();
    // Asks the window directly, past any button in the title bar. The events are pumped before the
    // state is read, so that a change arriving late would still be seen.
    form.Window()->setWindowState(Qt::WindowMaximized);
    Pump();
    EXPECT_FALSE(form.Window()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.Window()->size(), size);
    form.Hide();
}
}  // namespace
