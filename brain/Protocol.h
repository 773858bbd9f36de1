#pragma once

// The text protocol that gomoku AIs speak to tournament managers: one command a line in, one
// answer a line out, flushed at once. The brain plays the engine's computer side; the
// opponent's stones are the engine's human stones. Coordinates are "x,y", x the column and y the
// row, zero-based: cell = y * width + x.
//
// Boards are 5 to 22 cells a side (START n, RECTSTART w,h); the rules are five or more (INFO rule
// 0, the default), exactly five (INFO rule 1) and renju (INFO rule 4: black, the side that moved
// first, wins with exactly five only and never plays a forbidden point; white wins with five or
// more). While a cell is empty and neither side has won, every request for a move gets a legal
// move, also when no line can be won any more; the one exception is black under renju when
// every empty cell is forbidden, which is answered with a MESSAGE line saying so and the most
// valued of those cells, for the manager to judge.
//
// Bad input is answered with "ERROR <reason>" and leaves the position as it was; an unknown
// command is answered with "UNKNOWN <command>", and an unknown block (SWAP2BOARD ... DONE) once
// at its DONE. The brain never plays an occupied cell.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brain/Game.h"
#include "search/TournamentSearch.h"

namespace Brain {

using Engine::kMaxSkill;
using Engine::kMinSkill;
// No skill: the tournament search, which plays to the clock. Skills 1-5 play the game's own
// search at that depth.
inline constexpr int kTournament = 0;
inline constexpr int kDefaultSkill = kTournament;
inline constexpr std::size_t kMaxBoardLines = 1024;
// No command needs more than a few hundred bytes; a longer line is answered "ERROR line too
// long" and not kept.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kMaxBoardBytes = 64 * 1024;

// Skill values outside 1-5 are brought to the nearest end of the range.
int ClampSkill(long long skill);

// The time limits a manager gives with INFO, in milliseconds; -1 when not given.
struct TimeLimits {
    long long turn = -1;   // timeout_turn; 0 asks for a move at once
    long long match = -1;  // timeout_match; 0 is no limit
    long long left = -1;   // time_left of the match
};

// A skill's share of the time for one move, in seconds (infinite without limits): a third of the
// turn, and an even share of the match's time left over the moves still to come.
double SkillBudget(const TimeLimits& limits, int emptyCells);

// The tournament search's time for one move, in seconds after the move was asked for: no new
// iteration starts after `soft`, the search stops at `hard`. Without any time limit, a turn of
// one second.
struct MoveBudget {
    double soft;
    double hard;
};
MoveBudget TournamentBudget(const TimeLimits& limits, int emptyCells);

// The transposition table's share of INFO max_memory (bytes; 0 or less: the default).
std::size_t TableBytes(long long maxMemory);

// One conversation with a manager. A session drives one game at a time and starts a new one at
// each START, RECTSTART or RESTART.
struct Session {
    int skill = kDefaultSkill;
    bool messages = false;  // a MESSAGE line with the search's depth and score before each move

    bool started = false;  // a START or RECTSTART has been accepted
    int width = 0, height = 0;
    long long rule = 0;  // as INFO rule gave it; only 0, 1 and 4 are played
    // Who moved first in this game, once a stone is on the board: the brain's first move on the
    // empty board (BEGIN, or an empty BOARD), the opponent's first TURN, after a BOARD block
    // the side the counts of its stones give (the brain is to move). Forgotten when the board
    // is emptied.
    std::optional<bool> ownIsBlack;
    std::unique_ptr<Game> game;
    // Makes each new game; replaceable so that tests can meet an engine that fails.
    std::unique_ptr<Game> (*makeGame)(int width, int height, Engine::TWinRule rule,
                                      bool ownIsBlack) = MakeGame;
    // Where internal errors are reported: standard error when null. Never the protocol channel.
    std::ostream* log = nullptr;

    TimeLimits limits;
    long long maxMemory = 0;  // INFO max_memory in bytes; 0 when not sent (or no limit)
    // The tournament search, made when a game starts in that mode and kept across games.
    std::unique_ptr<Search::TSearch> search;
    // Under skills: how much longer one depth more takes, measured on the searches.
    double branching = 0;

    // Between BOARD (or an unknown block command) and DONE: the lines received so far. A block
    // longer than any real board is not kept; its DONE is refused, so that a manager cannot grow
    // the brain without bound.
    bool readingBoard = false;
    std::string blockCommand;  // the unknown command that opened the block, empty for BOARD
    std::vector<std::string> boardLines;
    std::size_t boardBytes = 0;
    bool boardOverflow = false;
    bool boardLineTooLong = false;

    bool ended = false;  // END received
};

// Handles one input line (without its line end) and writes the answer, if any, to `out`.
void HandleLine(Session& session, std::string_view line, std::ostream& out);

// Reads one line ending in CR LF, LF or CR. A CR is taken as the end at once, so a manager that
// ends lines with CR alone is answered without waiting for its next line; an LF right after
// it is skipped on the next call. Keeps at most kMaxLineBytes + 1 bytes of a line and reads the
// rest of a longer one away. Returns false at the end of input with nothing read.
bool ReadLine(std::istream& in, std::string& line, bool& skipLineFeed);

// Answers lines from `in` until END or the end of input. Returns the process exit code.
int Run(std::istream& in, std::ostream& out, Session& session);

}  // namespace Brain
