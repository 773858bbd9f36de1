// The compiled-in pictures: what the board, the dialogs and the window expect of them.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QString>
#include <string_view>
#include <vector>

#include "resources/Packager.h"
#include "resources/ResourcePaths.h"

namespace {

QSet<QRgb> coloursOf(const QImage& img) {
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
    return colours;
}

// --- Stones -----------------------------------------------------------------------------------

constexpr QRgb kSilver = 0xffc0c0c0;

// The disc's columns, first and last, row by row, and the highlight arc, as the board draws them.
constexpr int kDisc[18][2] = {{6, 11}, {4, 13}, {2, 15}, {2, 15}, {1, 16}, {1, 16},
                              {0, 17}, {0, 17}, {0, 17}, {0, 17}, {0, 17}, {0, 17},
                              {1, 16}, {1, 16}, {2, 15}, {2, 15}, {4, 13}, {6, 11}};

bool highlight(int x, int y) {
    return (y == 3 && x >= 4 && x <= 9) || ((y == 4 || y == 5) && x >= 3 && x <= 5) ||
           ((y == 6 || y == 7) && x == 3);
}

struct StoneCase {
    const char* path;
    QRgb disc, light;
};

class Stone : public testing::TestWithParam<StoneCase> {};

TEST_P(Stone, MatchesTheMaskPixelByPixel) {
    const StoneCase c = GetParam();
    const QImage img(c.path);
    ASSERT_FALSE(img.isNull()) << c.path;
    ASSERT_EQ(img.size(), QSize(18, 18));
    EXPECT_LE(coloursOf(img).size(), 16);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x) {
            const bool inDisc = x >= kDisc[y][0] && x <= kDisc[y][1];
            const QRgb want = !inDisc ? kSilver : highlight(x, y) ? c.light : c.disc;
            EXPECT_EQ(img.pixel(x, y), want) << c.path << " at (" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Resources, Stone,
    testing::Values(StoneCase{ResourcePaths::StoneComputer, 0xff000000, kSilver},
                    StoneCase{ResourcePaths::StonePerson, qRgb(0, 128, 128), qRgb(0, 255, 255)}));

// --- Animation strips -------------------------------------------------------------------------

struct StripCase {
    const char* path;
    int width, height, frames;
    QRgb key;
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << c.path;
}

class Strip : public testing::TestWithParam<StripCase> {
  protected:
    void SetUp() override {
        img = QImage(GetParam().path);
        ASSERT_FALSE(img.isNull()) << GetParam().path;
    }
    bool isKey(int x, int y) const { return img.pixel(x, y) == GetParam().key; }
    QImage img;
};

TEST_P(Strip, SizeFormatAndTransparentCorner) {
    const StripCase c = GetParam();
    EXPECT_EQ(img.size(), QSize(c.width, c.height));
    EXPECT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_LE(img.colorCount(), 256);
    EXPECT_EQ(img.pixel(0, c.height - 1), c.key);
    // The animation control takes the frame count as width div height.
    EXPECT_EQ(c.width / c.height, c.frames);
    // The key must be one exact palette entry: a near-twin would show as a stray pale pixel.
    int keys = 0;
    for (QRgb entry : img.colorTable()) keys += (entry | 0xff000000) == c.key;
    EXPECT_EQ(keys, 1);
}

TEST_P(Strip, EveryFrameHoldsAFigureOnTheTransparentColourAndMoves) {
    const StripCase c = GetParam();
    const int fw = c.width / c.frames, fh = c.height;
    QImage previous;
    for (int f = 0; f < c.frames; ++f) {
        const QImage frame = img.copy(f * fw, 0, fw, fh);
        int figure = 0, borderKey = 0;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const bool key = frame.pixel(x, y) == c.key;
                figure += !key;
                if ((x == 0 || y == fh - 1 || x == fw - 1) && key) ++borderKey;
            }
        // A figure of some size, standing on the background (most of the side and bottom
        // edges are background).
        EXPECT_GT(figure, fw * fh / 8) << "frame " << f;
        EXPECT_LT(figure, fw * fh * 3 / 4) << "frame " << f;
        EXPECT_GT(borderKey, 2 * fh) << "frame " << f;
        if (f > 0) {
            EXPECT_NE(frame, previous) << "frame " << f << " repeats the one before";
        }
        previous = frame;
    }
    // Columns that no frame shows stay transparent.
    for (int x = c.frames * fw; x < c.width; ++x)
        for (int y = 0; y < fh; ++y) EXPECT_TRUE(isKey(x, y)) << "unused column " << x;
}

// A figure's white detail (eyes, teeth, shirt) must not be the transparent colour itself, or
// the dialog's face would show through it. Transparent areas are therefore either connected to
// the frame's edge or large (the inside of the halo ring): a small pocket of key colour closed
// in by the figure is a fault.
TEST_P(Strip, NoSmallTransparentHolesInsideTheFigure) {
    const StripCase c = GetParam();
    const int fw = c.width / c.frames, fh = c.height;
    for (int f = 0; f < c.frames; ++f) {
        std::vector<int> seen(fw * fh, 0);
        for (int y0 = 0; y0 < fh; ++y0)
            for (int x0 = 0; x0 < fw; ++x0) {
                if (seen[y0 * fw + x0] || !isKey(f * fw + x0, y0)) continue;
                std::vector<QPoint> todo{{x0, y0}};
                seen[y0 * fw + x0] = 1;
                int size = 0;
                bool edge = false;
                while (!todo.empty()) {
                    const QPoint p = todo.back();
                    todo.pop_back();
                    ++size;
                    edge |= p.x() == 0 || p.y() == 0 || p.x() == fw - 1 || p.y() == fh - 1;
                    for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint q = p + d;
                        if (q.x() < 0 || q.y() < 0 || q.x() >= fw || q.y() >= fh) continue;
                        int& s = seen[q.y() * fw + q.x()];
                        if (!s && isKey(f * fw + q.x(), q.y())) s = 1, todo.push_back(q);
                    }
                }
                EXPECT_TRUE(edge || size >= 40)
                    << "frame " << f << ": an enclosed transparent pocket of " << size
                    << " pixels at (" << x0 << ", " << y0 << ")";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Resources, Strip,
    testing::Values(StripCase{ResourcePaths::AnimHead, 192, 64, 3, 0xffffffff},
                    StripCase{ResourcePaths::AnimMouse, 126, 63, 2, 0xffffff00},
                    StripCase{ResourcePaths::AnimLoss, 596, 99, 6, 0xffffffff},
                    StripCase{ResourcePaths::AnimWin, 500, 100, 5, 0xffffffff}));

// --- Icon -------------------------------------------------------------------------------------

// The squares of the three-by-three grid, left to right and top to bottom, as pixel rectangles
// inside the grid lines at 0, 10, 21 and 31.
QRect square(int col, int row) {
    constexpr int first[3] = {1, 11, 22}, last[3] = {9, 20, 30};
    return QRect(QPoint(first[col], first[row]), QPoint(last[col], last[row]));
}

TEST(Icon, SmallBlackGridWithARingAndTwoCrosses) {
    const QImage icon(ResourcePaths::Icon);
    ASSERT_FALSE(icon.isNull());
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_LE(coloursOf(icon).size(), 16);
    for (int l : {0, 10, 21, 31})
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(icon.pixel(l, i), 0xff000000u) << "grid column " << l << " row " << i;
            EXPECT_EQ(icon.pixel(i, l), 0xff000000u) << "grid row " << l << " column " << i;
        }
    // Marked squares: the centre (ring), upper right and lower right (crosses). The ring leaves
    // its middle empty; the crosses fill theirs.
    const QRgb back = icon.pixel(square(0, 0).center());
    auto marked = [&](int col, int row) {
        const QRect r = square(col, row);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += icon.pixel(x, y) != back;
        return n;
    };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const bool mark = (col == 1 && row == 1) || (col == 2 && row != 1);
            if (mark)
                EXPECT_GT(marked(col, row), 15) << "square " << col << ", " << row;
            else
                EXPECT_EQ(marked(col, row), 0) << "square " << col << ", " << row;
        }
    const QPoint mid = square(1, 1).center() + QPoint(1, 1);  // the 10-pixel square's middle
    EXPECT_EQ(icon.pixel(mid), back) << "the ring is hollow";
    EXPECT_NE(icon.pixel(square(2, 0).center() + QPoint(1, 1)), back) << "the cross meets";
}

// The theme's icons are files beside the resources: the 32-pixel one is the same picture, the
// larger one the same design.
TEST(Icon, ThemeRenderingsMatchTheProgramIcon) {
    const QString dir = QStringLiteral(PENTIX_RESOURCES_DIR);
    const QImage icon = QImage(ResourcePaths::Icon).convertToFormat(QImage::Format_RGB32);
    const QImage png32 = QImage(dir + "/pentix-32.png").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(png32, icon);
    const QImage big(dir + "/pentix-128.png");
    ASSERT_FALSE(big.isNull());
    EXPECT_EQ(big.size(), QSize(128, 128));
    // Scaled down, the large rendering lands close to the small icon in every square.
    const QImage down = big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect r = square(col, row);
            long diff = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    diff += std::abs(qGray(down.pixel(x, y)) - qGray(icon.pixel(x, y)));
            EXPECT_LT(diff / (r.width() * r.height()), 24) << "square " << col << ", " << row;
        }
}

// --- Packager texts ---------------------------------------------------------------------------

TEST(Packager, TextsKeepTheShapesTheirLinesNeed) {
    using std::string_view;
    // The tool's line carries its two trailing spaces, and no more.
    const string_view tool = Packager::DevelopmentToolLine;
    ASSERT_GE(tool.size(), 3u);
    EXPECT_EQ(tool.substr(tool.size() - 2), "  ");
    EXPECT_NE(tool[tool.size() - 3], ' ');
    // The footer's notice runs straight into the rights holder's name.
    const string_view notice = Packager::RightsNotice;
    ASSERT_GE(notice.size(), 3u);
    EXPECT_EQ(notice.substr(notice.size() - 3), "by ");
    EXPECT_NE(string_view(Packager::DistributorCopyright).find("1996"), string_view::npos);
    // Every address points at example.org; the page quotes them in double quotes, so none may
    // hold one (nor an ampersand, which HTML would need escaped).
    for (string_view url :
         {Packager::DistributorWeb, Packager::DownloadPageUrl, Packager::BrowserExtensionsUrl,
          Packager::BrowserHomeUrl, Packager::CounterHomeUrl, Packager::CounterImageUrl,
          Packager::CountryPageUrl}) {
        EXPECT_EQ(url.rfind("https://example.org/", 0), 0u) << url;
        EXPECT_EQ(url.find_first_of("\"&<> "), string_view::npos) << url;
    }
    for (string_view mail :
         {Packager::DesignerEmail, Packager::DistributorEmail, Packager::ContactEmail}) {
        EXPECT_TRUE(mail.ends_with("@example.org")) << mail;
        EXPECT_EQ(mail.find_first_of("\"&<> "), string_view::npos) << mail;
    }
}

}  // namespace
