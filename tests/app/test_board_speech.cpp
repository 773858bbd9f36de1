// What the board's keys say, from hand-built boards: the lines through a cell, the threat
// finder, the last moves and a cell typed by name.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/BoardSpeech.h"

namespace {

// Short names for the two sides, so that the expected threats below read like positions: X is the
// computer's stone, O the person's.
constexpr auto X = Engine::TCellCode::ccComputer, O = Engine::TCellCode::ccHuman;

// Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. A
// misspelt name therefore fails the test but the test runs on, with A1 (cell 0) if the parser
// wrote nothing.
std::uint8_t At(const char* name) {
    std::uint8_t cell = 0;
    EXPECT_TRUE(ParseCellName(name, cell)) << name;
    return cell;
}

// Builds a position of its own and leaves Engine::Board alone. Cells in neither list keep the zero
// code from `board{}`, which the reports have to read as empty. A name in both lists ends up as
// the person's, since that loop runs last.
TBoardCells Board(std::initializer_list<const char*> computer,
                  std::initializer_list<const char*> person) {
    TBoardCells board{};
    for (const char* c : computer) board[At(c)] = X;
    for (const char* c : person) board[At(c)] = O;
    return board;
}

// Empty neighbours are read as one run, stones one by one. The cursor's cell always breaks a run:
// with B8, the run A8 to E8 becomes A8, then B8 with "here", then C8 to E8. The texts carry no
// final full stop.
TEST(BoardSpeech, LinesThroughTheCursor) {
    const TBoardCells board = Board({"H8", "C5", "D6", "P1"}, {"F8", "G8", "A16"});
    const struct {
        TBoardLine line;
        const char* cursor;
        const char* said;
    } cases[] = {
        {blRow, "H8", "Row 8: A8 to E8 empty, you F8, you G8, computer H8 here, I8 to P8 empty"},
        {blRow, "B8",
         "Row 8: A8 empty, B8 empty here, C8 to E8 empty, you F8, you G8, "
         "computer H8, I8 to P8 empty"},
        {blRow, "P8",
         "Row 8: A8 to E8 empty, you F8, you G8, computer H8, I8 to O8 empty, "
         "P8 empty here"},
        {blRow, "A2", "Row 2: no stones, A2 here"},
        {blColumn, "H3",
         "Column H: H1 to H2 empty, H3 empty here, H4 to H7 empty, computer H8, "
         "H9 to H16 empty"},
        // Falling from the top left through C5, D6 and F8.
        {blDiagonalDown, "H10",
         "Diagonal A3 to N16: A3 to B4 empty, computer C5, computer D6, "
         "E7 empty, you F8, G9 empty, H10 empty here, I11 to N16 empty"},
        // Rising from the bottom left corner to the top right one.
        {blDiagonalUp, "H9",
         "Diagonal A16 to P1: you A16, B15 to G10 empty, H9 empty here, "
         "I8 to O2 empty, computer P1"},
        {blDiagonalDown, "A16", "Diagonal of one cell: you A16 here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineReading(board, c.line, At(c.cursor)), c.said) << c.cursor;
}

TEST(BoardSpeech, LineCellsReachBothEdges) {
    // Both diagonals are listed from their left end. C2 is cell 18, and its rising line steps by
    // -15: 48, 33, 18, 3, which is A4, B3, C2, D1. In the corner P16 that line is a single cell.
    EXPECT_EQ(LineCells(blDiagonalDown, At("A1")).size(), 16u);
    EXPECT_EQ(LineCells(blDiagonalUp, At("P16")), std::vector<std::uint8_t>{At("P16")});
    EXPECT_EQ(LineCells(blDiagonalUp, At("C2")),
              (std::vector<std::uint8_t>{At("A4"), At("B3"), At("C2"), At("D1")}));
}

// A three counts as open only if one more stone gives a four with both ends free. A8 B8 C8 fails,
// as D8 leaves only E8 to complete it; B8 C8 D8 passes through E8 alone, because A8 would put the
// four against the edge.
TEST(BoardSpeech, ThreatsOfHandBuiltPositions) {
    const struct {
        const char* what;
        TBoardCells board;
        const char* said;
    } cases[] = {
        {"nothing", Board({"H8"}, {"G7"}), "Computer: none. You: none"},
        {"open three on a diagonal", Board({"F5", "G6", "H7"}, {"A1"}),
         "Computer: open three F5 G6 H7, made open four by E4 or I8. You: none"},
        {"a three at the edge opens one way", Board({"A8", "B8", "C8"}, {}),
         "Computer: none. You: none"},
        {"a three one step off the edge", Board({"B8", "C8", "D8"}, {}),
         "Computer: open three B8 C8 D8, made open four by E8. You: none"},
        {"a blocked three is none", Board({"F8", "G8", "H8"}, {"E8"}), "Computer: none. You: none"},
        {"broken three", Board({}, {"D4", "D6", "D7"}),
         "Computer: none. You: open three D4 D6 D7, made open four by D5"},
        {"closed four", Board({"E8"}, {"F8", "G8", "H8", "I8"}),
         "Computer: none. You: four F8 G8 H8 I8, made five by J8"},
        {"open four", Board({"C12", "D11", "E10", "F9"}, {}),
         "Computer: open four C12 D11 E10 F9, made five by B13 or G8. You: none"},
        {"broken four", Board({"A1", "B1", "D1", "E1"}, {}),
         "Computer: four A1 B1 D1 E1, made five by C1. You: none"},
        // Five or more wins: a stone that joins three and two makes six.
        {"six counts", Board({"A3", "B3", "C3", "E3", "F3"}, {}),
         "Computer: four A3 B3 C3 E3 F3, made five by D3. You: none"},
        {"a five on the board", Board({}, {"D4", "E5", "F6", "G7", "H8", "I9"}),
         "Computer: none. You: five from D4 to I9"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThreatReport(c.board), c.said) << c.what;
}

TEST(BoardSpeech, ThreatFinderKeepsKindsApart) {
    // One four and one three of the same side: the four comes first.
    const TBoardCells board = Board({"B2", "C2", "D2", "E2", "H10", "H11", "H12"}, {"A2"});
    const auto threats = FindThreats(board, X);
    // Must stop the test on a wrong count, since both elements are indexed next.
    ASSERT_EQ(threats.size(), 2u);
    // A2 holds the person's stone, so only F2 completes this four.
    EXPECT_EQ(threats[0],
              (TThreat{tkFour, blRow, {At("B2"), At("C2"), At("D2"), At("E2")}, {At("F2")}}));
    EXPECT_EQ(
        threats[1],
        (TThreat{tkOpenThree, blColumn, {At("H10"), At("H11"), At("H12")}, {At("H9"), At("H13")}}));
    EXPECT_TRUE(FindThreats(board, O).empty());
    EXPECT_EQ(FiveReport(board, X), "");
    EXPECT_EQ(FiveReport(Board({"D4", "E5", "F6", "G7", "H8"}, {}), X), "Five from D4 to H8");
    EXPECT_EQ(FiveReport(Board({"A16", "B15", "C14", "D13", "E12"}, {}), X),
              "Five from A16 to E12");
}

// The list holds both sides' stones in playing order, and the flag says whether the computer
// began. Eight stones make four moves, of which the newest three are told.
TEST(BoardSpeech, LastMovesNewestFirst) {
    const std::vector<std::uint8_t> person = {At("H8"),  At("G7"), At("H9"),  At("G8"),
                                              At("H10"), At("G9"), At("H11"), At("G10")};
    EXPECT_EQ(LastMovesReport(person, false),
              "Move 4: you H11, computer G10. Move 3: you H10, computer G9. "
              "Move 2: you H9, computer G8");
    // An odd count leaves the person's last stone without a reply.
    EXPECT_EQ(LastMovesReport({At("H8"), At("G7"), At("H9")}, false),
              "Move 2: you H9. Move 1: you H8, computer G7");
    EXPECT_EQ(LastMovesReport({At("H8")}, true), "Move 1: computer H8");
    // When the computer begins, its first stone is move 1 by itself, and the pairs start with the
    // person at move 2.
    EXPECT_EQ(LastMovesReport({At("H8"), At("I9"), At("G7")}, true),
              "Move 2: you I9, computer G7. Move 1: computer H8");
    EXPECT_EQ(LastMovesReport({}, false), "No moves yet");
}

TEST(BoardSpeech, CellsByName) {
    const struct {
        const char* text;
        int cell;  // -1: no cell
    } cases[] = {{"H8", 119}, {"h8", 119}, {"A1", 0},   {"p16", 255}, {" b 2 ", 17},
                 {"Q1", -1},  {"A0", -1},  {"A17", -1}, {"A01", -1},  {"8H", -1},
                 {"H", -1},   {"", -1},    {"H8x", -1}, {"H123", -1}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a parser that returns true without writing the
        // cell is caught; starting from 0 would hide that for A1.
        std::uint8_t cell = 200;
        EXPECT_EQ(ParseCellName(c.text, cell), c.cell >= 0) << c.text;
        // After a refusal the content of `cell` is left unchecked.
        if (c.cell >= 0) {
            EXPECT_EQ(cell, c.cell) << c.text;
        }
    }
}

}  // namespace
