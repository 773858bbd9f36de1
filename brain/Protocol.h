#pragma once

// The text protocol that gomoku AIs speak to tournament managers: one command a line in, one
// answer a line out, flushed at once. The brain plays the engine's computer side; the
// opponent's stones are the engine's human stones. Coordinates are "x,y", x the column and y the
// row, zero-based: cell = y * 16 + x.
//
// Bad input is answered with "ERROR <reason>" and leaves the position as it was; an unknown
// command is answered with "UNKNOWN <command>". The brain never plays an occupied cell.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Brain {

inline constexpr int kMinSkill = 1;
inline constexpr int kMaxSkill = 5;
inline constexpr int kDefaultSkill = 5;
inline constexpr std::size_t kMaxBoardLines = 1024;

// Skill values outside 1-5 are brought to the nearest end of the range.
int ClampSkill(long long skill);

// One conversation with a manager. The position itself lives in the engine; a session drives
// one game at a time and starts a new one at each START or RESTART.
struct Session {
    int skill = kDefaultSkill;
    bool started = false;  // a START or RECTSTART has been accepted

    // Between BOARD and DONE: the lines received so far. A block longer than any real board
    // (kMaxBoardLines) is not kept; its DONE is refused, so a manager cannot grow the brain
    // without bound.
    bool readingBoard = false;
    std::vector<std::string> boardLines;
    bool boardOverflow = false;

    bool ended = false;  // END received
};

// Handles one input line (without its line end) and writes the answer, if any, to `out`.
void HandleLine(Session& session, std::string_view line, std::ostream& out);

// Reads one line ending in CR LF, LF or CR. A CR is taken as the end at once, so a manager that
// ends lines with CR alone is answered without waiting for its next line; an LF right after
// it is skipped on the next call. Returns false at the end of input with nothing read.
bool ReadLine(std::istream& in, std::string& line, bool& skipLineFeed);

// Answers lines from `in` until END or the end of input. Returns the process exit code.
int Run(std::istream& in, std::ostream& out, Session& session);

}  // namespace Brain
