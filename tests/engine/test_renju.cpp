// Black's forbidden points under the renju rules, cell by cell on positions worked out by hand
// from the rule's definitions: every empty cell of each diagram is either legal or marked with
// the kind of forbidden move a black stone there would be.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Renju.h"

namespace {

using Renju::TForbidden;

// 'X' black, 'O' white, '.' an empty cell where black may play, and on empty cells where black
// may not: '3' a double three, '4' a double four, '6' an overline.
struct Diagram {
    const char* name;
    std::vector<std::string> rows;
};

const Diagram kDiagrams[] = {
    {"two open threes crossing: forbidden where they meet, one three alone is legal",
     {
         "...........",
         "...........",
         "...........",
         ".....X.....",
         ".....X.....",
         "...XX3.....",
         "...........",
         "...........",
         "...........",
         "...........",
         "...........",
     }},
    {"a split three (XX.X) counts as a three",
     {
         "............",
         "............",
         "............",
         "............",
         "......X.....",
         "......X.....",
         "...XX.3.....",
         "............",
         "............",
         "............",
         "............",
         "............",
     }},
    {"threes against the edge cannot become straight fours: no double three anywhere",
     {
         ".........",
         "XX.......",
         "..X......",
         "..X......",
         ".........",
         ".........",
         ".........",
         ".........",
         ".........",
     }},
    // E4 (x 4, y 3) makes the row three C4-D4-E4 and the column three E2-E3-E4; the column can
    // become a straight four only at E5 (E1 lies against the edge), and E5 would then be a double
    // four with F5-G5-H5, so the column three is false and E4 is legal. F4 makes two real threes:
    // the split row C4-D4-.-F4 and the diagonal E3-F4-G5.
    {"a double three with one false three is legal; a real one beside it is not",
     {
         "............",
         "....X.......",
         "....X.......",
         "..XX.3......",
         ".....XXX....",
         "............",
         "............",
         "............",
         "............",
         "............",
         "............",
         "............",
     }},
    // The same on a diagonal that rises to the right: F6 (x 5, y 5) makes the row three
    // D6-E6-F6 and the diagonal three F6-G5-H4, which white's J2 leaves only E7 to become a
    // straight four; E7 would then be a double four with B7-C7-D7, so F6 is legal. Without B7,
    // E7 is a four and a three, allowed, the diagonal three is real and F6 a double three; so
    // is E7 itself, with the row C7-D7-E7 and the split diagonal E7-.-G5-H4.
    {"a false three on the rising diagonal",
     {
         "............",
         ".........O..",
         "............",
         ".......X....",
         "......X.....",
         "...XX.......",
         ".XXX........",
         "............",
         "............",
         "............",
         "............",
         "............",
     }},
    {"the same three made real",
     {
         "............",
         ".........O..",
         "............",
         ".......X....",
         "......X.....",
         "...XX3......",
         "..XX3.......",
         "............",
         "............",
         "............",
         "............",
         "............",
     }},
    // X.XXX.X through its middle and XXX.X.XXX through its gap: two fours in one line. Next to
    // them a straight four is one four, and a four that only leads to six is none.
    {"two fours in one line",
     {
         "...........",
         "...........",
         ".X.X4X.X...",
         "...........",
         "...........",
         "...........",
         "...........",
         ".XXX.4.XXX.",
         "...........",
         "...........",
     }},
    {"overlines of six and a double four of a column and a row",
     {
         ".............",
         ".XXX6XX......",
         ".............",
         ".............",
         ".............",
         ".............",
         ".........X...",
         ".........X...",
         ".........X...",
         ".........4XXX",
         ".............",
         "XXXX6X.......",
         ".............",
     }},
    // G6 (x 6, y 5) completes five in the row and at the same time two threes (the column
    // G4-G5-G6 and the diagonal G6-H7-I7): the five wins. F5 makes one three only, E6-F5-G4:
    // its diagonal F5-.-H7-I8 could become a straight four only at G6, which makes a five.
    {"a five beside a double three is legal, and a stone making a five completes no three",
     {
         "............",
         "............",
         "............",
         "......X.....",
         "......X.....",
         "..XXXX......",
         ".......X....",
         "........X...",
         "............",
         "............",
         "............",
         "............",
     }},
    // B6 (x 1, y 5) makes exactly five in the row and six in the column: the five wins.
    {"a five beside an overline is legal",
     {
         "..........",
         "..........",
         ".X........",
         ".X........",
         ".X.3......",
         "..XXXXO...",
         ".X........",
         ".X........",
         "..........",
         "..........",
     }},
};

TForbidden Expected(char mark) {
    switch (mark) {
        case '3':
            return TForbidden::fbDoubleThree;
        case '4':
            return TForbidden::fbDoubleFour;
        case '6':
            return TForbidden::fbOverline;
        default:
            return TForbidden::fbNone;
    }
}

const char* Name(TForbidden kind) {
    switch (kind) {
        case TForbidden::fbNone:
            return "legal";
        case TForbidden::fbOverline:
            return "overline";
        case TForbidden::fbDoubleFour:
            return "double four";
        case TForbidden::fbDoubleThree:
            return "double three";
    }
    return "?";
}

// The diagram's cells with black as `black` and white as the other of the codes 1 and 2.
std::vector<std::uint8_t> Cells(const Diagram& d, std::uint8_t black) {
    std::vector<std::uint8_t> cells;
    const std::uint8_t white = black == 1 ? 2 : 1;
    for (const std::string& row : d.rows)
        for (char c : row) cells.push_back(c == 'X' ? black : c == 'O' ? white : 0);
    return cells;
}

TEST(RenjuTest, ForbiddenPointsCellByCell) {
    for (const Diagram& d : kDiagrams) {
        const int width = static_cast<int>(d.rows.front().size());
        const int height = static_cast<int>(d.rows.size());
        for (std::uint8_t black : {std::uint8_t{1}, std::uint8_t{2}}) {
            const std::vector<std::uint8_t> cells = Cells(d, black);
            const Renju::TBoardView view{width, height, cells.data(), black};
            Renju::TRenjuBoard board(view);
            for (int cell = 0; cell < width * height; ++cell) {
                const char mark = d.rows[static_cast<std::size_t>(cell / width)]
                                        [static_cast<std::size_t>(cell % width)];
                if (mark == 'X' || mark == 'O') continue;
                const TForbidden want = Expected(mark);
                EXPECT_STREQ(Name(Renju::ForbiddenKind(view, cell)), Name(want))
                    << d.name << ": x " << cell % width << ", y " << cell / width;
                EXPECT_STREQ(Name(board.Forbidden(cell)), Name(want))
                    << d.name << ": cell " << cell;
            }
        }
    }
}

// 15 x 15 positions, rows not listed empty, and one cell's verdict: a stone that turns a row
// into a straight four while it makes a five elsewhere completes no three.
TEST(RenjuTest, AStoneThatMakesAFiveCompletesNoThree) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // from row 0, each padded to 15 cells
        int x, y;
        TForbidden want;
    } const cases[] = {
        // The row's straight four comes only at (8,7), which also ends the column's five: the
        // row is no three, and (7,7) makes one three, the column.
        {"the row's completion makes the column's five",
         {"", "", "........O", "........X", "........X", "........X", "........X", "...O.XX..",
          ".......X", ".......X"},
         7,
         7,
         TForbidden::fbNone},
        // With (7,7) placed, (8,7) is an allowed four and three: its diagonal three comes to a
        // straight four only at (7,6), which makes the column's five. So the row is a three,
        // and (7,7) makes a four and two threes.
        {"a four-three whose second three is no three",
         {"", "", "", "", "", "", ".........X", "...O.XX..", "......XX.X", ".....X.X..X",
          ".......X", ".......O....O"},
         7,
         7,
         TForbidden::fbDoubleThree},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> cells(15 * 15, 0);
        for (std::size_t y = 0; y < c.rows.size(); ++y)
            for (std::size_t x = 0; x < c.rows[y].size(); ++x)
                cells[y * 15 + x] = c.rows[y][x] == 'X' ? 1 : c.rows[y][x] == 'O' ? 2 : 0;
        const Renju::TBoardView view{15, 15, cells.data(), 1};
        EXPECT_STREQ(Name(Renju::ForbiddenKind(view, c.y * 15 + c.x)), Name(c.want)) << c.name;
        Renju::TRenjuBoard board(view);
        board.KeepVerdicts();
        EXPECT_STREQ(Name(board.Forbidden(c.y * 15 + c.x)), Name(c.want)) << c.name;
    }
}

TEST(RenjuTest, AStoneKeptUpToDateChangesTheVerdict) {
    // The first diagram built stone by stone: the crossing point is legal until the fourth
    // stone makes the second three, and legal again when white closes one of them.
    Renju::TRenjuBoard board(Renju::TSize{.width = 11, .height = 11});
    const int crossing = 5 * 11 + 5;
    const int stones[] = {5 * 11 + 3, 5 * 11 + 4, 3 * 11 + 5};
    for (int s : stones) {
        board.Set(s, Renju::TRenjuBoard::kBlack);
        EXPECT_FALSE(board.IsForbidden(crossing));
    }
    board.Set(4 * 11 + 5, Renju::TRenjuBoard::kBlack);
    EXPECT_EQ(board.Forbidden(crossing), TForbidden::fbDoubleThree);
    // White one cell off each end of the row's three leaves it no straight four; one end alone
    // still leaves it the other.
    board.Set(5 * 11 + 1, Renju::TRenjuBoard::kWhite);
    EXPECT_EQ(board.Forbidden(crossing), TForbidden::fbDoubleThree);
    board.Set(5 * 11 + 7, Renju::TRenjuBoard::kWhite);
    EXPECT_EQ(board.Forbidden(crossing), TForbidden::fbNone);
    // The position is as it was: the verdict does not change when asked again.
    EXPECT_EQ(board.Forbidden(crossing), TForbidden::fbNone);
    EXPECT_EQ(board.At(crossing), Renju::TRenjuBoard::kEmpty);
}

TEST(RenjuTest, MakesFiveOnlyWithExactlyFive) {
    // Row 0: four in a row then a gap then one more: the gap makes six. Row 2: four in a row
    // against the edge, completed at its open end.
    const std::vector<std::string> rows = {
        "XXXX.X..", "........", "....XXXX", "........", "........",
    };
    std::vector<std::uint8_t> cells;
    for (const std::string& row : rows)
        for (char c : row) cells.push_back(c == 'X' ? 1 : 0);
    Renju::TRenjuBoard board(Renju::TBoardView{8, 5, cells.data(), 1});
    EXPECT_FALSE(board.MakesFive(4));
    EXPECT_EQ(board.Forbidden(4), TForbidden::fbOverline);
    EXPECT_TRUE(board.MakesFive(2 * 8 + 3));
    EXPECT_EQ(board.Forbidden(2 * 8 + 3), TForbidden::fbNone);
    EXPECT_FALSE(board.MakesFive(6));
}

}  // namespace
