#pragma once

// The tournament search: iterative deepening principal-variation search over a board of its own,
// with a transposition table, threat-based move selection and a solver for wins by continuous
// fours. Plain C++; knows nothing of the protocol or of the game's engine, except renju's
// forbidden-point detector for black's moves.
//
// Colours: 0 is black, the side that moved first; 1 is white. Under five or more and exactly
// five the colours play alike.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Search {

enum class TRule { Freestyle, ExactFive, Renju };

using Clock = std::chrono::steady_clock;

// Scores: a won position is kWin minus the plies to the five, a lost one its negation.
inline constexpr int kWin = 30000;
inline constexpr int kWinBound = kWin - 1000;
inline bool IsMate(int score) {
    return score >= kWinBound || score <= -kWinBound;
}
// Plies to the five (positive for the side to move winning, negative for losing).
inline int MatePlies(int score) {
    return score > 0 ? kWin - score : -(kWin + score);
}

struct TIteration {
    int depth = 0;
    int score = 0;
    std::uint64_t nodes = 0;
    double seconds = 0;
    std::vector<int> pv;  // cells, y * width + x
};

struct TResult {
    int cell = -1;
    int score = 0;
    int depth = 0;
    std::uint64_t nodes = 0;
    bool forced = false;  // a five, the only defence or a solved win: played without a search
};

struct TDeadlines {
    Clock::time_point soft;  // no new iteration starts after it
    Clock::time_point hard;  // the search stops at it
};

class TSearch {
  public:
    // `tableBytes`: the transposition table's size (rounded down to a power of two of entries).
    explicit TSearch(std::size_t tableBytes);
    ~TSearch();
    TSearch(const TSearch&) = delete;
    TSearch& operator=(const TSearch&) = delete;

    void ResizeTable(std::size_t tableBytes);
    std::size_t TableBytes() const;

    // An empty board. Precondition: both sides 5-22.
    void NewBoard(int width, int height, TRule rule);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Precondition: the cell is empty (Place) or holds a stone (Remove).
    void Place(int cell, int colour);
    void Remove(int cell);
    int StoneAt(int cell) const;  // -1 empty, else the colour

    // Whether `colour` may play the empty cell (black under renju: no forbidden point).
    bool Legal(int cell, int colour);

    // The move for `colour`; `onIteration` hears every finished iteration. Precondition: an
    // empty cell exists and nobody has five.
    TResult Think(int colour, TDeadlines deadlines,
                  const std::function<void(const TIteration&)>& onIteration = {});

    // The shortest win by continuous fours for `colour` to move, found within `maxNodes`: its
    // length in plies (the attacker's five included) and first move, or 0.
    int SolveFours(int colour, std::uint64_t maxNodes, int* first = nullptr);

  private:
    struct TState;
    std::unique_ptr<TState> s_;
    int width_ = 0, height_ = 0;
};

}  // namespace Search
