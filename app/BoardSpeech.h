#pragma once
// What the board's keys say to a player who cannot see it: the lines through a cell, the threats
// of both sides, the last moves, a cell typed by name. Plain text from the board's cells and the
// game's history; nothing here knows of windows or screen readers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/BoardGame.h"
#include "engine/EngineTypes.h"

using TBoardCells = std::array<Engine::TCellCode, kBoardSide * kBoardSide>;

// The four lines through a cell, each read in one direction: a row from left to right, a column
// from top to bottom, the falling diagonal from its top left end, the rising one from its
// bottom left end.
enum TBoardLine : std::uint8_t { blRow, blColumn, blDiagonalDown, blDiagonalUp };

// The cells of the line through `cell`, in reading order.
std::vector<std::uint8_t> LineCells(TBoardLine line, std::uint8_t cell);
// Every stone of the line through `cursor` with its owner, runs of empty cells as ranges, the
// cursor's cell marked "here": "Row 8: A8 to E8 empty, you F8, computer G8 here, H8 to P8
// empty".
std::string LineReading(const TBoardCells& board, TBoardLine line, std::uint8_t cursor);

enum TThreatKind : std::uint8_t { tkFive, tkOpenFour, tkFour, tkOpenThree };

// A row one side has or nearly has: its stones in line order and the empty cells that complete
// it (a four: the cells that make five or more; an open three: those that make an open four).
struct TThreat {
    TThreatKind Kind;
    TBoardLine Line;
    std::vector<std::uint8_t> Stones;
    std::vector<std::uint8_t> Cells;
    friend bool operator==(const TThreat&, const TThreat&) = default;
};

// The side's fives, fours (broken ones too; an open four is one four with both its cells) and
// open threes (one more stone makes a four with both ends free), fives first, then fours, then
// threes, each kind from the top left.
std::vector<TThreat> FindThreats(const TBoardCells& board, Engine::TCellCode side);
// Both sides' threats: "Computer: open three F5 G6 H7, made open four by E4 or I8. You: none".
std::string ThreatReport(const TBoardCells& board);
// Where the side's five lies, by its end cells ("Five from D4 to H8"); empty when it has none.
std::string FiveReport(const TBoardCells& board, Engine::TCellCode side);

// The last `pairs` lines of the move list, newest first: "Move 7: you H9, computer G10. Move
// 6: …". `moves` holds both sides' stones in the order played.
std::string LastMovesReport(const std::vector<std::uint8_t>& moves, bool computerOpened,
                            int pairs = 3);

// A cell typed by name, "H8" or "h8"; false for anything that names no cell of the board.
bool ParseCellName(const std::string& text, std::uint8_t& cell);

// The board's keys in one sentence, as H speaks them.
std::string BoardHelp();
