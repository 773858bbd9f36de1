/*
 * Builds the sentences the board's keys speak, from a board and a move history passed in by the
 * caller. Line readings walk the cells that LineCells collects; the threat and five reports both
 * phrase what FindThreats returns, so they agree on what counts as a five. ParseCellName goes the
 * other way, from typed text to a cell index. Nothing is kept between calls, so they can come in
 * any order and each answer reflects the board as passed.
 */
#include "app/BoardSpeech.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <utility>

namespace {

struct Step {
    int row, column;
};

// The default is the rising diagonal: the row falls as the column grows, so a walk along it starts
// at the bottom left and its cell indices go down by 15 each step.
constexpr Step StepOf(TBoardLine line) {
    switch (line) {
        case blRow:
            return {0, 1};
        case blColumn:
            return {1, 0};
        case blDiagonalDown:
            return {1, 1};
        default:
            return {-1, 1};
    }
}

constexpr TBoardLine kLines[] = {blRow, blColumn, blDiagonalDown, blDiagonalUp};

bool OnBoard(int row, int column) {
    return row >= 0 && row < kBoardSide && column >= 0 && column < kBoardSide;
}

// Does no range check, so OnBoard has to pass first: row 1, column -1 would give 15, which is P1
// at the far end of the row above.
std::uint8_t CellAt(int row, int column) {
    return std::uint8_t(row * kBoardSide + column);
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string Cells(const std::vector<std::uint8_t>& cells, const char* separator) {
    std::vector<std::string> names;
    names.reserve(cells.size());
    for (std::uint8_t cell : cells) names.push_back(CellName(cell));
    return Join(names, separator);
}

// Needs at least one cell. A diagonal through a corner can be that cell alone, as the falling one
// through P1 is, and then a "from to" heading would name the same cell twice.
std::string LineHeading(TBoardLine line, const std::vector<std::uint8_t>& cells) {
    switch (line) {
        case blRow:
            return "Row " + std::to_string(cells.front() / kBoardSide + 1);
        case blColumn:
            return std::string("Column ") + char('A' + cells.front() % kBoardSide);
        default:
            if (cells.size() == 1) return "Diagonal of one cell";
            return "Diagonal " + CellName(cells.front()) + " to " + CellName(cells.back());
    }
}

// Any code but the computer's reads as "you", empty included, so callers rule out an empty cell
// first. The trailing space lets the cell's name follow directly.
std::string Owner(Engine::TCellCode code) {
    return code == Engine::TCellCode::ccComputer ? "computer " : "you ";
}

// The side's stones on from `cell` along `step`, `cell` itself not counted.
int RunFrom(const TBoardCells& board, Engine::TCellCode side, int row, int column, Step step) {
    int n = 0;
    // OnBoard is tested before the cell is read; otherwise a run reaching the edge would carry on
    // into a cell of another row.
    for (row += step.row, column += step.column;
         OnBoard(row, column) && board[CellAt(row, column)] == side;
         row += step.row, column += step.column)
        ++n;
    return n;
}

}  // namespace

std::vector<std::uint8_t> LineCells(TBoardLine line, std::uint8_t cell) {
    const Step step = StepOf(line);
    int row = cell / kBoardSide, column = cell % kBoardSide;
    // Backs up to the line's first cell, then the second loop walks forward to its last. From G8
    // on the falling diagonal this backs up to A2 and collects 15 cells, ending at O16. The result
    // holds at least `cell` itself, which LineHeading relies on.
    while (OnBoard(row - step.row, column - step.column)) {
        row -= step.row;
        column -= step.column;
    }
    std::vector<std::uint8_t> cells;
    for (; OnBoard(row, column); row += step.row, column += step.column)
        cells.push_back(CellAt(row, column));
    return cells;
}

// Splits the line into parts: the cursor's cell, single stones, and ranges of empty cells. With
// one stone of yours on P8 and the cursor on H8, row 8 reads "A8 to G8 empty, H8 empty here, I8 to
// O8 empty, you P8".
std::string LineReading(const TBoardCells& board, TBoardLine line, std::uint8_t cursor) {
    const std::vector<std::uint8_t> cells = LineCells(line, cursor);
    const std::string heading = LineHeading(line, cells) + ": ";
    if (std::all_of(cells.begin(), cells.end(),
                    [&](std::uint8_t c) { return board[c] == Engine::TCellCode::ccEmpty; }))
        return heading + "no stones, " + CellName(cursor) + " here";

    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < cells.size()) {
        const std::uint8_t cell = cells[i];
        const Engine::TCellCode code = board[cell];
        // Tested before the other cases, so the cursor's cell gets a part of its own whether it
        // holds a stone or not.
        if (cell == cursor) {
            parts.push_back(code == Engine::TCellCode::ccEmpty
                                ? CellName(cell) + " empty here"
                                : Owner(code) + CellName(cell) + " here");
            ++i;
        } else if (code != Engine::TCellCode::ccEmpty) {
            parts.push_back(Owner(code) + CellName(cell));
            ++i;
        } else {
            std::size_t end = i;
            // The range stops short of the cursor as well as of a stone; without that test an
            // empty cursor cell would vanish into the range and "here" would not be said.
            while (end + 1 < cells.size() && cells[end + 1] != cursor &&
                   board[cells[end + 1]] == Engine::TCellCode::ccEmpty)
                ++end;
            parts.push_back(end == i ? CellName(cell) + " empty"
                                     : CellName(cell) + " to " + CellName(cells[end]) + " empty");
            i = end + 1;
        }
    }
    return heading + Join(parts, ", ");
}

// Scans the board once for each direction. A stone of the side can only begin a finished five; an
// empty cell is tried as the side's next stone, and the run it would make decides between a four,
// an open three and nothing.
std::vector<TThreat> FindThreats(const TBoardCells& board, Engine::TCellCode side) {
    // By line and stones: the cells that complete them. A four with two cells is an open four.
    std::map<std::pair<TBoardLine, std::vector<std::uint8_t>>, std::vector<std::uint8_t>> fours,
        threes;
    std::vector<TThreat> threats;
    for (TBoardLine line : kLines) {
        const Step step = StepOf(line), back{-step.row, -step.column};
        for (int row = 0; row < kBoardSide; ++row)
            for (int column = 0; column < kBoardSide; ++column) {
                const std::uint8_t cell = CellAt(row, column);
                if (board[cell] == side) {
                    // A five already on the board, seen from its first stone.
                    if (OnBoard(row - step.row, column - step.column) &&
                        board[CellAt(row - step.row, column - step.column)] == side)
                        continue;
                    // Counts the whole run, so six or more in a row is also reported as one five,
                    // with all its stones.
                    const int length = 1 + RunFrom(board, side, row, column, step);
                    if (length < 5) continue;
                    TThreat five{tkFive, line, {}, {}};
                    for (int k = 0; k < length; ++k)
                        five.Stones.push_back(CellAt(row + k * step.row, column + k * step.column));
                    threats.push_back(five);
                    continue;
                }
                if (board[cell] != Engine::TCellCode::ccEmpty) continue;
                // The run the side would have through this cell with a stone in it.
                const int before = RunFrom(board, side, row, column, back);
                const int after = RunFrom(board, side, row, column, step);
                // With stones on F8, G8 and I8, trying H8 finds 2 before and 1 after, so the
                // length is 4. Gaps are thus handled like ends.
                const int length = before + 1 + after;
                if (length < 4) continue;
                const int firstRow = row - before * step.row,
                          firstColumn = column - before * step.column;
                std::vector<std::uint8_t> stones;
                for (int k = 0; k < length; ++k) {
                    const std::uint8_t c =
                        CellAt(firstRow + k * step.row, firstColumn + k * step.column);
                    // The tried cell is left out, so that the key holds only stones on the board
                    // and two cells completing the same stones meet under one key.
                    if (c != cell) stones.push_back(c);
                }
                // E8 to H8 with D8 and I8 empty and nothing beyond them is met twice under the
                // same stones, giving one entry with two cells: an open four. E8 F8 H8 I8 is
                // completed only by G8 and stays a plain four.
                if (length >= 5) {
                    fours[{line, stones}].push_back(cell);
                    continue;
                }
                // Four in a row: open when both ends are free.
                const int lastRow = firstRow + 3 * step.row,
                          lastColumn = firstColumn + 3 * step.column;
                // The edge counts as blocked, just as an opposing stone does.
                auto free = [&](int r, int c) {
                    return OnBoard(r, c) && board[CellAt(r, c)] == Engine::TCellCode::ccEmpty;
                };
                // For F5 G6 H7, playing E4 needs D3 and I8 empty, while playing I8 needs E4 and J9
                // empty. If J9 is taken, E4 alone is recorded.
                if (free(firstRow - step.row, firstColumn - step.column) &&
                    free(lastRow + step.row, lastColumn + step.column))
                    threes[{line, stones}].push_back(cell);
            }
    }
    // A side with a five has won: what else it has no longer matters.
    if (!threats.empty()) return threats;
    // Cells in line order: the rising diagonal's run from the bottom up, every other by index.
    auto inLineOrder = [](TBoardLine line, std::vector<std::uint8_t> cells) {
        std::sort(cells.begin(), cells.end());
        // On the rising diagonal the lower cell has the higher index, so the ascending sort has to
        // be turned round to match the order of the stones.
        if (line == blDiagonalUp) std::reverse(cells.begin(), cells.end());
        return cells;
    };
    for (const auto& [key, cells] : fours)
        threats.push_back({cells.size() > 1 ? tkOpenFour : tkFour, key.first, key.second,
                           inLineOrder(key.first, cells)});
    for (const auto& [key, cells] : threes)
        threats.push_back({tkOpenThree, key.first, key.second, inLineOrder(key.first, cells)});
    // The lowest index, not the first stone: on a rising diagonal the first stone is the bottom
    // one.
    auto topmost = [](const TThreat& t) {
        return *std::min_element(t.Stones.begin(), t.Stones.end());
    };
    std::stable_sort(threats.begin(), threats.end(), [&](const TThreat& a, const TThreat& b) {
        // Open and plain fours compare as the same kind, so they are mixed by position instead of
        // all open ones coming first. Ties keep the maps' order, which makes the report the same
        // each time for the same board.
        const int kindA = a.Kind == tkOpenFour ? tkFour : a.Kind,
                  kindB = b.Kind == tkOpenFour ? tkFour : b.Kind;
        return std::tuple(kindA, topmost(a), a.Line) < std::tuple(kindB, topmost(b), b.Line);
    });
    return threats;
}

// Each side is judged on its own: a five silences that side's other threats but not the
// opponent's. A side without any still gets its "none".
std::string ThreatReport(const TBoardCells& board) {
    std::vector<std::string> sides;
    for (auto [side, name] : {std::pair{Engine::TCellCode::ccComputer, "Computer"},
                              std::pair{Engine::TCellCode::ccHuman, "You"}}) {
        std::vector<std::string> parts;
        for (const TThreat& t : FindThreats(board, side)) switch (t.Kind) {
                case tkFive:
                    parts.push_back("five from " + CellName(t.Stones.front()) + " to " +
                                    CellName(t.Stones.back()));
                    break;
                case tkOpenFour:
                case tkFour:
                    parts.push_back(std::string(t.Kind == tkOpenFour ? "open four " : "four ") +
                                    Cells(t.Stones, " ") + ", made five by " +
                                    Cells(t.Cells, " or "));
                    break;
                case tkOpenThree:
                    parts.push_back("open three " + Cells(t.Stones, " ") + ", made open four by " +
                                    Cells(t.Cells, " or "));
                    break;
            }
        sides.push_back(std::string(name) + ": " + (parts.empty() ? "none" : Join(parts, "; ")));
    }
    return Join(sides, ". ");
}

// Tells the first five found, by the ends of its full run: six stones from D4 on the falling
// diagonal give "Five from D4 to I9".
std::string FiveReport(const TBoardCells& board, Engine::TCellCode side) {
    for (const TThreat& t : FindThreats(board, side))
        if (t.Kind == tkFive)
            return "Five from " + CellName(t.Stones.front()) + " to " + CellName(t.Stones.back());
    return std::string();
}

// Pairs the stones by position alone, so `moves` must alternate sides and `computerOpened` must
// match its first stone. Computer H8, you I9, computer G7 become "Move 1: computer H8" and "Move
// 2: you I9, computer G7".
std::string LastMovesReport(const std::vector<std::uint8_t>& moves, bool computerOpened,
                            int pairs) {
    if (moves.empty()) return "No moves yet";
    // The move list's lines: a game the computer opened has its opening alone on line 1.
    std::vector<std::string> lines;
    std::size_t i = 0;
    // Taking the opening out here leaves the person's stone first in each later pair.
    if (computerOpened) lines.push_back("Move 1: computer " + CellName(moves[i++]));
    for (; i < moves.size(); i += 2) {
        std::string line =
            "Move " + std::to_string(lines.size() + 1) + ": you " + CellName(moves[i]);
        // The last stone may have no reply yet; its line then names the person's move alone.
        if (i + 1 < moves.size()) line += ", computer " + CellName(moves[i + 1]);
        lines.push_back(line);
    }
    std::vector<std::string> newest;
    // The opening line counts towards `pairs` like a full one, and a short game simply gives all
    // its lines.
    for (auto it = lines.rbegin(); it != lines.rend() && int(newest.size()) < pairs; ++it)
        newest.push_back(*it);
    return Join(newest, ". ");
}

// Spaces are dropped first, so "h 8" is H8, index 119. `cell` is written only on success.
bool ParseCellName(const std::string& text, std::uint8_t& cell) {
    std::string s;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) s += c;
    // Guarantees a letter and at least one digit before s[0] and s[1] are read, and keeps the row
    // to two digits.
    if (s.size() < 2 || s.size() > 3) return false;
    const int column = std::toupper(static_cast<unsigned char>(s[0])) - 'A';
    if (column < 0 || column >= kBoardSide) return false;
    int row = 0;
    for (std::size_t k = 1; k < s.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
        row = row * 10 + (s[k] - '0');
    }
    // Refuses a leading zero, so "H08" names no cell though its number is in range; "H17" fails
    // the upper bound.
    if (s[1] == '0' || row < 1 || row > kBoardSide) return false;
    cell = CellAt(row - 1, column);
    return true;
}

// Fixed text, not built from the key handling in TBoardAccess: a key changed there has to be
// changed here by hand.
std::string BoardHelp() {
    return "16 by 16 cells, A1 at the top left: arrows, Home, End, Page Up and Page Down move, "
           "Enter plays, T turn, R row, C column, "
           "D diagonal down, U diagonal up, W threats, L last moves, G go to a cell, "
           "Alt+Backspace takes back, F10 new game";
}
