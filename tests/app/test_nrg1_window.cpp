// The main window's frame and the board view: layout, menu, closing, and the board's pixels.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "base/TestHooks.h"
#include "controls/TrafLite.h"
#include "dialogs/Unit2.h"
#include "engine/Engine.h"
#include "test_nrg1_support.h"

namespace {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kFace = RGB(192, 192, 192);  // button face in the classic scheme
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPurple = RGB(128, 0, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kCyan = RGB(0, 255, 255);

using MainWindow = MainWindowTest;

TEST_F(MainWindow, WindowFrameFontAndIcon) {
    Create();
    EXPECT_EQ(F().Caption(), "Pentix");
    EXPECT_EQ(F().Surface().width(), F().ClientWidth());
    EXPECT_EQ(F().Surface().height(), F().ClientHeight());
    EXPECT_EQ(F().BorderStyle(), bsSingle);
    EXPECT_EQ(F().BorderIcons(), biSystemMenu | biMinimize);
    EXPECT_EQ(F().Position(), poScreenCenter);
    EXPECT_EQ(F().Color(), clBtnFace);
    EXPECT_EQ(F().Font()->Name(), "Arial");
    EXPECT_EQ(F().Font()->Height(), 17);
    EXPECT_EQ(F().Font()->Style(), fsBold);
    EXPECT_EQ(ColorToRGB(F().Font()->Color()), kBlack);
    EXPECT_EQ(F().Menu(), F().MainMenu1);
    EXPECT_GT(F().MenuBarHeight(), 0);

    const Qt::WindowFlags flags = F().Window()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(F().Window()->minimumSize(), F().Window()->maximumSize());

    const QIcon icon = F().Window()->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(F().WaitCursor, LoadCursor(nullptr, IDC_WAIT));
}

TEST_F(MainWindow, ControlSettings) {
    Create();
    EXPECT_TRUE(F().Memo1->ReadOnly());
    EXPECT_EQ(F().Memo1->ScrollBars(), ssVertical);
    EXPECT_TRUE(F().Memo1->WordWrap());
    EXPECT_TRUE(F().Memo1->Sunken());
    EXPECT_FALSE(F().Memo1->TabStop());
    EXPECT_EQ(F().Memo1->Lines()->Count(), 0);
    EXPECT_EQ(F().Memo1->TabOrder(), 0);
    EXPECT_EQ(F().BitBtn1->Kind(), bkClose);
    EXPECT_EQ(F().BitBtn1->Caption(), "Close game");
    EXPECT_EQ(F().BitBtn1->TabOrder(), 1);
    EXPECT_EQ(F().BitBtn2->Kind(), bkRetry);
    EXPECT_EQ(F().BitBtn2->Caption(), "New game");
    EXPECT_EQ(F().BitBtn2->TabOrder(), 2);
    for (TImage* image : {F().Image1, F().Image2}) {
        EXPECT_FALSE(image->Visible());
        EXPECT_TRUE(image->AutoSize());
        EXPECT_EQ(image->Picture()->Width(), 18);
        EXPECT_EQ(image->Picture()->Height(), 18);
    }
    EXPECT_EQ(F().Bevel1->Shape(), bsLeftLine);
    EXPECT_EQ(F().Bevel1->Style(), bsRaised);
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    EXPECT_EQ(F().TL1->CaseColor(), 49344);
}

TEST_F(MainWindow, Menu) {
    Create();
    TMenuItem* bar = F().MainMenu1->Items();
    ASSERT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->Items(0), F().Game1);
    EXPECT_EQ(bar->Items(1), F().About1);
    EXPECT_EQ(F().About1->Count(), 0);  // a command on the bar itself

    struct Item {
        TMenuItem* item;
        const char* caption;
        TShortCut shortCut;
        bool enabled;
    } items[] = {
        {F().New1, "&New", 121, true}, {F().Options1, "&Options", 0, true},
        {F().N1, "-", 0, true},        {F().UnDo1, "&UnDo", 32776, false},
        {F().N2, "-", 0, true},        {F().Exit1, "E&xit", 0, true},
    };
    EXPECT_EQ(F().Game1->Caption(), "&Game");
    EXPECT_EQ(F().About1->Caption(), "&About");
    ASSERT_EQ(F().Game1->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(items[i].caption);
        EXPECT_EQ(F().Game1->Items(i), items[i].item);
        EXPECT_EQ(items[i].item->Caption(), items[i].caption);
        EXPECT_EQ(items[i].item->ShortCut(), items[i].shortCut);
        EXPECT_EQ(items[i].item->Enabled(), items[i].enabled);
    }
}

// "E&xit" and "Close game" both close the window through FormClose, which writes the settings.
TEST_F(MainWindow, ExitAndCloseGameWriteTheSettings) {
    for (int way = 0; way < 2; ++way) {
        std::remove(SettingsPath().c_str());
        Create();
        F().OpponentSkill = 3;
        F().YourFirstMove = 0;
        if (way == 0)
            F().Exit1->Click();
        else
            F().BitBtn1->Click();
        EXPECT_FALSE(F().Showing()) << way;
        const std::string text = testfiles::ReadBytes(SettingsPath());
        EXPECT_NE(text.find("[General]"), std::string::npos) << way;
        EXPECT_NE(text.find("OpponentSkill=3"), std::string::npos) << way;
        EXPECT_NE(text.find("YourFirstMove=0"), std::string::npos) << way;
    }
}

// The about box is created with the window as owner, shown modally and destroyed.
TEST_F(MainWindow, AboutBoxComesAndGoes) {
    Create();
    const int components = F().ComponentCount();
    int shown = 0;
    pfm::testing::ScopedModalHandler answer([&](TForm& f) {
        ++shown;
        EXPECT_NE(dynamic_cast<TAboutBox*>(&f), nullptr);
        EXPECT_EQ(f.Owner(), &F());
        EXPECT_EQ(F().ComponentCount(), components + 1);
        f.SetModalResult(mrOk);
    });
    F().About1->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(F().ComponentCount(), components);
}

// A close that cannot save keeps the window open; every later close tries again. One that
// fails again ends the game, saying in the error box that the options are not saved; one that
// succeeds saves as any close does.
TEST_F(MainWindow, AFailedWriteKeepsTheWindowOpenAndTheNextCloseTriesAgain) {
    std::vector<std::string> boxes;
    pfm::testing::ScopedMessageBoxHandler answer([&](const pfm::testing::MessageBoxCall& c) {
        boxes.push_back(c.text);
        return IDOK;
    });
    const std::string name = std::filesystem::path(SettingsPath()).filename().string();
    for (const bool writableAtLast : {false, true}) {
        SCOPED_TRACE(writableAtLast);
        boxes.clear();
        std::filesystem::remove_all(SettingsPath());
        Create();
        F().OpponentSkill = 4;
        // A folder where the file should be: no write can succeed, not even as root.
        std::filesystem::create_directory(SettingsPath());
        EXPECT_THROW(F().Exit1->Click(), pfm::EPlatformError);
        EXPECT_TRUE(F().Showing());
        if (writableAtLast) std::filesystem::remove(SettingsPath());
        EXPECT_NO_THROW(F().BitBtn1->Click());
        EXPECT_FALSE(F().Showing());
        if (writableAtLast) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(pfm::TIniFile(SettingsPath()).ReadInteger("General", "OpponentSkill", 0), 4);
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{"Unable to write to " + name +
                                                      ". The game ends without saving the "
                                                      "options."});
            EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
        }
    }
}

// While a close waits for another writer of the settings file, events go on (the window is
// painted); a close asked for meanwhile is ignored, and the file is written once.
TEST_F(MainWindow, ACloseAskedForWhileTheSaveWaitsIsIgnored) {
    Create();
    F().OpponentSkill = 2;
    const std::string lockPath =
        std::filesystem::path(SettingsPath())
            .replace_filename("." + std::filesystem::path(SettingsPath()).filename().string() +
                              ".lock");
    const int held = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int renames = 0, innerCloses = 0;
    pfm::SetProfileFaultHook([&](pfm::ProfileWriteStep step) {
        renames += step == pfm::ProfileWriteStep::Rename;
        return 0;
    });
    QTimer::singleShot(0, [&] {
        ++innerCloses;
        F().Close();
        EXPECT_TRUE(F().Showing());
    });
    QTimer::singleShot(100, [&] { ::close(held); });
    F().Exit1->Click();
    pfm::SetProfileFaultHook({});
    EXPECT_EQ(innerCloses, 1);
    EXPECT_FALSE(F().Showing());
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(pfm::TIniFile(SettingsPath()).ReadInteger("General", "OpponentSkill", 0), 2);
}

TEST_F(MainWindow, SettingsSayingTheComputerOpensShowItsStoneAtOnce) {
    Create("[General]\nOpponentSkill=2\nYourFirstMove=0\n");
    EXPECT_EQ(F().OpponentSkill, 2);
    EXPECT_EQ(Engine::SearchDepth, 2);
    ASSERT_EQ(F().MoveCount, 1);
    const std::uint8_t cell = F().Moves[1];
    EXPECT_EQ(Engine::Board[cell], Engine::TCellCode::ccComputer);
    ASSERT_EQ(F().Memo1->Lines()->Count(), 1);
    EXPECT_EQ(F().Memo1->Lines()->Get(0), "1. ... \t" + CellName(cell));
    // The disc's centre, drawn again by the first paint.
    const TPoint at = F().StoneOrigin(cell);
    EXPECT_EQ(At(32 + at.X + 9, 8 + at.Y + 12), kBlack);
}

// --- The board --------------------------------------------------------------------------------

// The row y = 18 crosses the whole board inside the top row of cells; the column x = 42 does
// so inside the left column. Along them: the frame lines, the grid and the silver squares.
TEST_F(MainWindow, GridAndFrameAlongAScanline) {
    Create();
    auto expected = [](int v, int gridStart, int white, int black) {
        if (v == white) return kWhite;
        if (v == black) return kBlack;
        if (v >= gridStart && v <= gridStart + 336)
            return (v - gridStart) % 21 == 0 ? kBlack : kSilver;
        return kFace;
    };
    for (int x = 27; x <= 374; ++x) ASSERT_EQ(At(x, 18), expected(x, 32, 29, 371)) << "x = " << x;
    for (int y = 2; y <= 348; ++y) ASSERT_EQ(At(42, y), expected(y, 8, 5, 347)) << "y = " << y;
    // Silver is the board's own: the face colour only matches it in the classic scheme, so
    // also check a pixel the frame cannot reach.
    EXPECT_EQ(At(201, 201), kSilver);
}

TEST_F(MainWindow, FrameEnds) {
    Create();
    struct Pixel {
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {29, 346, kWhite}, {29, 347, kFace},  {29, 5, kWhite},    {369, 5, kWhite},
        {370, 5, kFace},   {30, 347, kBlack}, {370, 347, kBlack}, {371, 347, kBlack},
        {371, 7, kBlack},  {371, 6, kFace},   {368, 344, kFace},  {32, 8, kBlack},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

// Each label compared with the same text drawn opaque on silver in the window's font.
TEST_F(MainWindow, LabelsArePurpleLettersAndRightAlignedNumbers) {
    Create();
    TBitmap reference(60, 40);
    TCanvas* canvas = reference.Canvas();
    canvas->Font.Assign(*F().Font());
    canvas->Font.SetColor(clPurple);
    auto check = [&](const std::string& text, int x0, int y0) {
        canvas->Brush.Color = clWhite;
        canvas->FillRect(Rect(0, 0, 60, 40));
        canvas->Brush.Color = clSilver;
        canvas->TextOut(0, 0, text);
        const int w = canvas->TextWidth(text), h = canvas->TextHeight(text);
        int purple = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF want = ColorToRGB(reference.PixelColor(x, y));
                ASSERT_EQ(At(x0 + x, y0 + y), want) << text << " at " << x << ", " << y;
                purple += want == kPurple;
            }
        EXPECT_GT(purple, 10) << text;
    };
    for (int c = 0; c < 16; ++c) check(std::string(1, char('A' + c)), 39 + 21 * c, 349);
    for (int r = 0; r < 16; ++r) {
        char number[4];
        std::snprintf(number, sizeof number, "%2d", r + 1);
        check(number, 7, 8 + 21 * r);
        // One to nine: the leading blank keeps the first columns free of ink.
        bool inked = false;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 3; ++x) inked |= At(7 + x, 8 + 21 * r + y) == kPurple;
        if (r + 1 < 10) {
            EXPECT_FALSE(inked) << r + 1;
        }
    }
}

// The disc mask: per row the first and last column covered; the highlight cells.
bool InDisc(int x, int y) {
    static const int first[18] = {6, 4, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 4, 6};
    return x >= first[y] && x <= 17 - first[y];
}
bool InHighlight(int x, int y) {
    return (y == 3 && x >= 4 && x <= 9) || ((y == 4 || y == 5) && x >= 3 && x <= 5) ||
           ((y == 6 || y == 7) && x == 3);
}

// Cell 17 (B2) has its stone at board pixel (23, 23), window pixel (55, 31); one free pixel
// separates it from each grid line of the cell.
TEST_F(MainWindow, StonesWithTheExactMask) {
    Create();
    Engine::PlaceStone(17, true);
    Engine::PlaceStone(18, false);
    F().Repaint();
    EXPECT_EQ(F().StoneOrigin(17), (TPoint{23, 23}));
    struct Stone {
        int left;
        COLORREF disc, highlight;
    } stones[] = {{55, kBlack, kSilver}, {76, kTeal, kCyan}};
    for (const Stone& s : stones) {
        for (int y = -1; y <= 18; ++y)
            for (int x = -1; x <= 18; ++x) {
                COLORREF want = kSilver;
                if (x >= 0 && x < 18 && y >= 0 && y < 18 && InDisc(x, y))
                    want = InHighlight(x, y) ? s.highlight : s.disc;
                ASSERT_EQ(At(s.left + x, 31 + y), want) << s.left << ": " << x << ", " << y;
            }
        EXPECT_EQ(At(s.left - 2, 31), kBlack);  // grid lines around the cell
        EXPECT_EQ(At(s.left + 19, 31), kBlack);
        EXPECT_EQ(At(s.left, 29), kBlack);
        EXPECT_EQ(At(s.left, 50), kBlack);
    }
}

TEST_F(MainWindow, StoneOrigins) {
    Create();
    struct Case {
        int cell;
        TPoint origin;
    } cases[] = {{0, {2, 2}}, {17, {23, 23}}, {15, {317, 2}}, {240, {2, 317}}, {255, {317, 317}}};
    for (const Case& c : cases) EXPECT_EQ(F().StoneOrigin(c.cell), c.origin) << c.cell;
}

// A single stone goes straight onto the window; the next repaint draws only what the engine's
// board holds.
TEST_F(MainWindow, SingleStonesAndFullRepaint) {
    Create();
    F().DrawStone(0, false);
    EXPECT_EQ(At(32 + 2 + 9, 8 + 2 + 12), kTeal);
    Engine::PlaceStone(255, true);
    F().Repaint();
    EXPECT_EQ(At(32 + 2 + 9, 8 + 2 + 12), kSilver);
    EXPECT_EQ(At(32 + 317 + 9, 8 + 317 + 12), kBlack);
}

TEST_F(MainWindow, PressesMapToCells) {
    Create();
    struct Case {
        int x, y, cell;
    } cases[] = {
        {0, 0, 0},     {335, 335, 255}, {21, 0, 1},   {20, 20, 0},     {21, 21, 17},
        {0, 335, 240}, {335, 0, 15},    {41, 42, 33}, {336, 336, 255}, {500, 10, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(F().CellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
}

TEST(CellName, ColumnLetterAndRowNumber) {
    struct Case {
        int cell;
        const char* name;
    } cases[] = {{0, "A1"}, {15, "P1"}, {240, "A16"}, {255, "P16"}, {135, "H9"}, {150, "G10"}};
    for (const Case& c : cases) EXPECT_EQ(CellName(std::uint8_t(c.cell)), c.name);
}

}  // namespace
