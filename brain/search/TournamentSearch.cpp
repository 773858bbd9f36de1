/*
 * Picks a move for five-in-a-row by an iteratively deepened alpha-beta search over line patterns
 * that are updated with each stone. Placing or removing a stone adjusts a base-3 key for each
 * nearby cell, line and side; the key looks up a precomputed level, and a cell's four levels give
 * its class and value. The class counts and value totals then serve the evaluation, the move
 * generator and the two threat solvers. Think tries immediate wins and blocks first, then the
 * solvers, then drops root moves that lose to threats, and last deepens the search until its
 * deadlines. All of this works on one shared board state, so every trial stone must be taken back
 * before a routine returns, also when the clock has stopped it.
 */
#include "search/TournamentSearch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "engine/Renju.h"

namespace Search {

namespace {

// The board is padded with walls five deep, in rows of 32, so that no scan along a line needs a
// bounds test.
constexpr int kPad = 5;
// The widest board just fits: 22 cells and two walls of 5 make 32, so a row's right wall is
// followed by the next row's left wall.
constexpr int kStride = 32;
constexpr int kCells = kStride * kStride;
constexpr int kMaxBoardCells = 22 * 22;
// The steps along a row, down a column, and down the two diagonals. The index into this array is
// the direction `d` used for keys and levels throughout.
constexpr int kStep[4] = {1, kStride, kStride + 1, kStride - 1};
constexpr std::uint8_t kEmpty = 0, kWall = 3;  // stones: colour + 1

// What a stone of one side on an empty cell makes along one line, from the five cells on each
// side of it.
enum TLevel : std::uint8_t {
    // The order carries meaning: LevelOf goes one stone back by subtracting 2 (lvFour to lvThree,
    // lvOpen4 to lvOpen3), and many tests use >= lvFour for "a four or better". A new level in
    // between would break both.
    lvNone,
    lvTwo,    // one more stone makes a three
    lvOpen2,  // one more stone makes an open three
    lvThree,  // one more stone makes a four
    lvOpen3,  // one more stone makes an open (or double) four
    lvFour,   // one more stone makes a five
    lvOpen4,  // two cells make a five
    lvFive,
};

// What a move on the cell makes for its side, all four lines together.
enum TClass : std::uint8_t {
    // Pvs treats a class up to clThree as quiet, and that range includes clFour, so the order
    // matters there too.
    clNone,
    clFour,       // a four
    clThree,      // an open three (and no four)
    clFourThree,  // a four and an open three, or two open threes: a win unless answered
    clWin,        // an open four or two fours: won unless the other side has a five
    clFive,
    kClasses
};

// The largest key is 59048, which fits the 16-bit keys of the state.
constexpr int kPatterns = 59049;  // 3^10: the ten cells around the centre, empty/own/other
constexpr int kPow3[10] = {1, 3, 9, 27, 81, 243, 729, 2187, 6561, 19683};

// The level of every line pattern, for the side whose overlines win (0) and the side that wins
// with exactly five (1); and whether the centre stone makes an overline.
struct TTables {
    std::array<std::array<std::uint8_t, kPatterns>, 2> level;
    std::array<std::uint8_t, kPatterns> overline;
};

// The centre, index 5, counts as own without being looked at, so the result is at least 1; with
// ten own neighbours it is 11.
int RunThroughCentre(const std::array<std::uint8_t, 11>& line) {
    int l = 5, r = 5;
    while (l > 0 && line[l - 1] == 1) --l;
    while (r < 10 && line[r + 1] == 1) ++r;
    return r - l + 1;
}

bool Five(const std::array<std::uint8_t, 11>& line, int exact) {
    const int run = RunThroughCentre(line);
    return exact ? run == 5 : run >= 5;
}

// Digits 0-4 are the cells before the centre and digits 5-9 those after it, hence the shift by
// one. Pattern 81 has digit 4 set to 1, which is an own stone at index 4, right beside the centre.
std::array<std::uint8_t, 11> Decode(int pattern) {
    std::array<std::uint8_t, 11> line{};
    for (int i = 0; i < 10; ++i) {
        line[i < 5 ? i : i + 1] = static_cast<std::uint8_t>(pattern % 3);
        pattern /= 3;
    }
    line[5] = 1;
    return line;
}

// Fills `memo` by recursion: 0xff marks a pattern not yet worked out, and each step adds an own
// stone to an empty cell, so the recursion ends. Pattern 108 (27 + 81) has own stones at 3 and 4:
// one more at 2 leaves two cells that make a five, so that pattern is lvOpen4 and 108 itself
// becomes lvOpen3.
std::uint8_t LevelOf(int pattern, int exact, std::array<std::uint8_t, kPatterns>& memo) {
    if (memo[pattern] != 0xff) return memo[pattern];
    std::array<std::uint8_t, 11> line = Decode(pattern);
    std::uint8_t level = lvNone;
    if (Five(line, exact)) {
        level = lvFive;
    } else {
        int fives = 0;
        // Indices 0 and 10 can't be part of a five through the centre. They still count in the run
        // length, which tells an exact five from an overline.
        for (int c = 1; c <= 9; ++c) {
            if (line[c] != 0) continue;
            line[c] = 1;
            fives += Five(line, exact);
            line[c] = 0;
        }
        if (fives > 0) {
            // The two cells need not be the ends of one solid four: in X.XXX.X either gap makes a
            // five, so a double four on a single line gets lvOpen4 as well.
            level = fives >= 2 ? lvOpen4 : lvFour;
        } else {
            for (int c = 1; c <= 9; ++c) {
                if (line[c] != 0) continue;
                const int digit = c < 5 ? c : c - 1;
                const std::uint8_t next = LevelOf(pattern + kPow3[digit], exact, memo);
                // No single stone makes a five in this branch, so `next` is at most lvOpen4 and
                // the result at most lvOpen3. The best continuation decides the level.
                if (next >= lvThree) level = std::max<std::uint8_t>(level, next - 2);
            }
        }
    }
    memo[pattern] = level;
    return level;
}

// Built once, at the first call, and shared by all searches from then on; the patterns depend only
// on the exact-five switch, not on board size.
const TTables& Tables() {
    static const TTables tables = [] {
        TTables t{};
        for (int exact = 0; exact < 2; ++exact) {
            auto& memo = t.level[static_cast<std::size_t>(exact)];
            memo.fill(0xff);
            for (int p = 0; p < kPatterns; ++p) LevelOf(p, exact, memo);
        }
        for (int p = 0; p < kPatterns; ++p) t.overline[p] = RunThroughCentre(Decode(p)) >= 6;
        return t;
    }();
    return tables;
}

// A cell's value for the evaluation and the move order, by the level of each line.
constexpr int kLevelValue[8] = {0, 3, 10, 15, 50, 60, 400, 2000};
// Added on top of the four line values. Two open threes without other shapes are worth 50 + 50 +
// 300 = 400 to a side that may play them.
constexpr int kClassValue[kClasses] = {0, 0, 0, 300, 600, 0};

// The SplitMix64 generator. It advances `x`, so successive calls give different numbers, and a
// fixed seed gives the same hash keys in every run.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr int kMaxPly = 96;
// Scores are stored in 16 bits, so this bound and every score must stay below 32768.
constexpr int kInfinity = 32000;
constexpr int kLeafFourNodes = 60;  // a continuous-fours probe at a leaf
constexpr int kLeafFourPlies = 11;
// Inside the tree only the best moves by the move order are searched: 8 at the horizon, two
// more for each ply of depth left, at most 22.
constexpr int kInteriorMoves = 8;
constexpr int kMaxInteriorMoves = 22;
constexpr int kThreatCheckNodes = 3000;  // for each root move against the other side's threats

enum TBound : std::uint8_t { bdNone, bdUpper, bdLower, bdExact };

// Kept at 16 bytes so that the table size is a plain power of two. An entry that is all zeroes has
// the bound bdNone, which never gives a cutoff.
struct TEntry {
    std::uint64_t key;
    std::int16_t score;
    std::int16_t move;
    std::int8_t depth;
    std::uint8_t bound;
    std::uint8_t age;
    std::uint8_t pad;
};
static_assert(sizeof(TEntry) == 16);

// Win scores count plies from the root, but a position can be reached at different plies, so the
// table holds them as distances from the node. A score of kWin - 7 at ply 4 is stored as kWin - 3
// and read at ply 6 as kWin - 9.
int ToTable(int score, int ply) {
    if (score >= kWinBound) return score + ply;
    if (score <= -kWinBound) return score - ply;
    return score;
}
int FromTable(int score, int ply) {
    if (score >= kWinBound) return score - ply;
    if (score <= -kWinBound) return score + ply;
    return score;
}

}  // namespace

struct TSearch::TState {
    int width = 0, height = 0;
    TRule rule = TRule::Freestyle;
    std::array<std::uint8_t, kCells> cell{};
    // By side, cell and direction. Keys are kept up to date for occupied cells too, while level,
    // value and class are not; Remove relies on this to bring a vacated cell back without a scan.
    std::array<std::array<std::array<std::uint16_t, 4>, kCells>, 2> key{};
    std::array<std::array<std::array<std::uint8_t, 4>, kCells>, 2> level{};
    std::array<std::array<std::int32_t, kCells>, 2> value{};
    std::array<std::array<std::uint8_t, kCells>, 2> cls{};
    // Walls and occupied cells are counted as clNone, so the other counts cover empty cells only
    // and a count of zero saves a scan of the board.
    std::array<std::array<int, kClasses>, 2> count{};
    std::array<std::int64_t, 2> total{};
    // How many stones lie in the 5 by 5 square around the cell; zero keeps a cell out of the
    // candidate moves.
    std::array<std::uint8_t, kCells> nearby{};
    std::array<std::array<std::uint64_t, kCells>, 2> zobrist{};
    std::uint64_t hash = 0;
    int empties = 0;
    std::vector<int> boardCells;  // padded indices of the board, row by row
    std::optional<Renju::TRenjuBoard> renju;
    const TTables* tables = &Tables();

    // Transposition table and failed continuous-fours probes.
    // From calloc: the pages are the system's zeroes until the search writes them, so a table
    // replaced before use costs the process nothing.
    struct TFree {
        void operator()(TEntry* p) const { std::free(p); }
    };
    std::unique_ptr<TEntry[], TFree> table;
    std::size_t tableEntries = 0;
    std::uint64_t tableMask = 0;
    std::uint8_t age = 0;
    static constexpr int kFourMemo = 1 << 15;
    // Each entry packs a position's hash with the plies searched in its low six bits. Only
    // failures are recorded.
    std::vector<std::uint64_t> fourMemo = std::vector<std::uint64_t>(kFourMemo);
    // One salt for each attacking side, since the same stones can be lost for one and won for the
    // other.
    std::array<std::uint64_t, 2> fourSalt{};

    // Search.
    int side = 0;
    std::uint64_t nodes = 0;
    // An absolute mark on `nodes`, not a number of nodes still to go, so whoever resets `nodes`
    // must set this too.
    std::uint64_t fourNodeLimit = 0;
    // `stopped` stays set once raised and makes every search return quickly with a result that
    // must be thrown away. It can only be raised while `stoppable` is true.
    bool stopped = false, stoppable = false;
    Clock::time_point hardStop;
    std::array<std::array<int, kCells>, 2> history{};
    std::array<std::array<int, 2>, kMaxPly> killer{};
    // One move list for each ply, so a caller's list survives the recursion below it. Threats
    // writes here as well, and so starts at ply 1; Fours keeps its list on the stack because Pvs
    // calls it in the middle of a search.
    std::array<std::array<int, kMaxBoardCells>, kMaxPly> moves{};
    std::array<std::array<int, kMaxBoardCells>, kMaxPly> keys{};
    // Row `ply` holds the best line from that ply on, in columns `ply` up to but not including
    // pvLength[ply].
    std::array<std::array<int, kMaxPly>, kMaxPly> pv{};
    std::array<int, kMaxPly> pvLength{};

    // On a 15-wide board, cell 112 is column 7, row 7, and becomes (7 + 5) * 32 + 7 + 5 = 396.
    // Plain is the inverse and holds only for cells on the board.
    int Padded(int c) const { return (c / width + kPad) * kStride + c % width + kPad; }
    int Plain(int at) const { return (at / kStride - kPad) * width + at % kStride - kPad; }
    // False for both colours outside renju, so every exception for black below switches itself off
    // under the other rules.
    bool BlackIs(int colour) const { return rule == TRule::Renju && colour == 0; }
    int Exact(int colour) const {
        return rule == TRule::ExactFive || (rule == TRule::Renju && colour == 0);
    }

    // Takes the cell's old share out of the sums before working out the new one, so value and
    // class must still be what was last added. Call it for empty board cells, after their levels
    // are set.
    void Classify(int s, int at) {
        total[s] -= value[s][at];
        --count[s][cls[s][at]];
        const auto& lv = level[s][at];
        int fours = 0, threes = 0, sum = 0;
        bool five = false, open4 = false;
        for (int d = 0; d < 4; ++d) {
            five |= lv[d] == lvFive;
            open4 |= lv[d] == lvOpen4;
            // A five or an open four counts as a four here as well, while only lvOpen3 counts as a
            // three.
            fours += lv[d] >= lvFour;
            threes += lv[d] == lvOpen3;
            sum += kLevelValue[lv[d]];
        }
        std::uint8_t c = clNone;
        // For black two plain fours give clNone, and two open threes stay clThree instead of
        // rising to clFourThree. An open four keeps clWin although the point may be forbidden, so
        // readers of the class still ask Legal.
        const bool black = BlackIs(s);
        if (five)
            c = clFive;
        else if (open4 || (fours >= 2 && !black))
            c = clWin;
        else if (fours >= 2)
            c = clNone;  // black's double four is forbidden
        else if (fours == 1)
            c = threes > 0 ? clFourThree : clFour;
        else if (threes >= 2 && !black)
            c = clFourThree;
        else if (threes >= 1)
            c = clThree;
        cls[s][at] = c;
        // A four and an open three give 60 + 50 + 300 = 410.
        value[s][at] = sum + kClassValue[c];
        total[s] += value[s][at];
        ++count[s][c];
    }

    // Leaves the cell with value 0 and class clNone, which is what Classify subtracts when Remove
    // brings it back. Without this an occupied cell would go on counting as a threat.
    void Vacate(int at) {
        for (int s = 0; s < 2; ++s) {
            total[s] -= value[s][at];
            --count[s][cls[s][at]];
            value[s][at] = 0;
            cls[s][at] = clNone;
            ++count[s][clNone];
        }
    }

    // A stone changes the line for both sides: it builds for one and blocks for the other. Only
    // direction d is looked up again, but the class needs all four.
    void Refresh(int at, int d) {
        for (int s = 0; s < 2; ++s) {
            level[s][at][d] = tables->level[Exact(s)][key[s][at][d]];
            Classify(s, at);
        }
    }

    // The cell must be empty and on the board. Everything changed here is undone by Remove, by the
    // same steps with the signs turned.
    void Place(int at, int colour) {
        Vacate(at);
        cell[at] = static_cast<std::uint8_t>(colour + 1);
        hash ^= zobrist[colour][at];
        --empties;
        if (renju)
            renju->Set(Plain(at),
                       colour == 0 ? Renju::TRenjuBoard::kBlack : Renju::TRenjuBoard::kWhite);
        for (int d = 0; d < 4; ++d) {
            const int step = kStep[d];
            for (int k = 1; k <= 5; ++k) {
                const int q = at + k * step;
                // Nothing beyond a wall is on the board in this direction. The walls themselves
                // were put into the keys by NewBoard and never change.
                if (cell[q] == kWall) break;
                // Seen from q, the stone lies k cells before the centre, which is digit 5 - k: the
                // nearest cell gets weight 81, the fifth gets 1. The loop for the other direction
                // uses digit 4 + k, so its nearest cell gets 243. The side that doesn't own the
                // stone sees digit 2, hence the doubled weight.
                key[colour][q][d] = static_cast<std::uint16_t>(key[colour][q][d] + kPow3[5 - k]);
                key[1 - colour][q][d] =
                    static_cast<std::uint16_t>(key[1 - colour][q][d] + 2 * kPow3[5 - k]);
                if (cell[q] == kEmpty) Refresh(q, d);
            }
            for (int k = 1; k <= 5; ++k) {
                const int q = at - k * step;
                if (cell[q] == kWall) break;
                key[colour][q][d] = static_cast<std::uint16_t>(key[colour][q][d] + kPow3[4 + k]);
                key[1 - colour][q][d] =
                    static_cast<std::uint16_t>(key[1 - colour][q][d] + 2 * kPow3[4 + k]);
                if (cell[q] == kEmpty) Refresh(q, d);
            }
        }
        // The square may reach into the walls, which are five deep, so the index stays inside the
        // array.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) ++nearby[at + dy * kStride + dx];
    }

    void Remove(int at) {
        // The colour has to be read before the cell is cleared; it picks the hash number and the
        // keys to take back.
        const int colour = cell[at] - 1;
        cell[at] = kEmpty;
        hash ^= zobrist[colour][at];
        ++empties;
        if (renju) renju->Set(Plain(at), Renju::TRenjuBoard::kEmpty);
        for (int d = 0; d < 4; ++d) {
            const int step = kStep[d];
            for (int k = 1; k <= 5; ++k) {
                const int q = at + k * step;
                if (cell[q] == kWall) break;
                key[colour][q][d] = static_cast<std::uint16_t>(key[colour][q][d] - kPow3[5 - k]);
                key[1 - colour][q][d] =
                    static_cast<std::uint16_t>(key[1 - colour][q][d] - 2 * kPow3[5 - k]);
                if (cell[q] == kEmpty) Refresh(q, d);
            }
            for (int k = 1; k <= 5; ++k) {
                const int q = at - k * step;
                if (cell[q] == kWall) break;
                key[colour][q][d] = static_cast<std::uint16_t>(key[colour][q][d] - kPow3[4 + k]);
                key[1 - colour][q][d] =
                    static_cast<std::uint16_t>(key[1 - colour][q][d] - 2 * kPow3[4 + k]);
                if (cell[q] == kEmpty) Refresh(q, d);
            }
            // The cell's own keys followed all changes while it was occupied, so looking them up
            // is enough. Until the fourth direction is done its class may mix old and new levels;
            // the last call leaves it right.
            Refresh(at, d);
        }
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) --nearby[at + dy * kStride + dx];
    }

    // The key of the line through `at` in direction d as seen by side s, from the board.
    std::uint16_t KeyFromBoard(int s, int at, int d) const {
        int k = 0;
        for (int i = 0; i < 10; ++i) {
            // Skips the centre: digits 0-4 are offsets -5 to -1, digits 5-9 are offsets 1 to 5.
            const int offset = i < 5 ? i - 5 : i - 4;
            const std::uint8_t c = cell[at + offset * kStep[d]];
            // A wall counts as a stone of the other side. For the leftmost cell of an empty row
            // the five digits before it are 2, so its key along the row is 2 * (1 + 3 + 9 + 27 +
            // 81) = 242.
            const int digit = c == kEmpty ? 0 : c == s + 1 ? 1 : 2;
            k += digit * kPow3[i];
        }
        return static_cast<std::uint16_t>(k);
    }

    // Builds all keys from the empty board once; after this they change only by the differences in
    // Place and Remove.
    void NewBoard(int w, int h, TRule r) {
        width = w;
        height = h;
        rule = r;
        cell.fill(kWall);
        boardCells.clear();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int at = (y + kPad) * kStride + x + kPad;
                cell[at] = kEmpty;
                boardCells.push_back(at);
            }
        nearby.fill(0);
        for (auto& v : value) v.fill(0);
        for (auto& c : cls) c.fill(clNone);
        for (auto& c : count) c.fill(0);
        total.fill(0);
        // Every padded cell starts as clNone, and Classify then moves the board cells to their
        // real class. Starting from zero would make this count negative.
        for (int s = 0; s < 2; ++s) count[s][clNone] = kCells;
        for (int s = 0; s < 2; ++s)
            for (int at : boardCells)
                for (int d = 0; d < 4; ++d) {
                    key[s][at][d] = KeyFromBoard(s, at, d);
                    level[s][at][d] = tables->level[Exact(s)][key[s][at][d]];
                }
        // A pass of its own, because a class needs all four levels of the cell.
        for (int s = 0; s < 2; ++s)
            for (int at : boardCells) Classify(s, at);
        hash = 0;
        empties = w * h;
        // The renju board exists under this rule only, and one of the right size is cleared and
        // used again.
        if (r == TRule::Renju) {
            if (!renju || renju->Width() != w || renju->Height() != h) {
                renju.emplace(Renju::TSize{w, h});
                renju->KeepVerdicts();
            } else {
                renju->Clear();
            }
        } else {
            renju.reset();
        }
        for (auto& row : history) row.fill(0);
    }

    // Answers for black from the levels where possible and asks the renju board only in doubt. A
    // five is legal whatever else the stone makes. Otherwise a forbidden point needs an overline,
    // a double four on one line (lvOpen4) or two lines of at least an open three. A cell with one
    // open three and nothing more is therefore legal without the slower test.
    bool Legal(int at, int colour) {
        if (cell[at] != kEmpty) return false;
        if (!BlackIs(colour)) return true;
        const auto& lv = level[0][at];
        int busy = 0;
        bool suspect = false;
        for (int d = 0; d < 4; ++d) {
            if (lv[d] == lvFive) return true;
            busy += lv[d] >= lvOpen3;
            suspect |= lv[d] == lvOpen4 || tables->overline[key[0][at][d]];
        }
        if (!suspect && busy < 2) return true;
        return !renju->IsForbidden(Plain(at));
    }

    // The score as seen by side s, which is to move. With totals of 200 for s and 150 for the
    // other side the base is 300 - 150 = 150; each bonus is given once, however many cells
    // qualify. The clamp keeps an estimate out of the range that means a proven win or loss.
    int Eval(int s) const {
        const int o = 1 - s;
        // The side to move makes its shapes first: they count half as much again.
        std::int64_t e = total[s] * 3 / 2 - total[o];
        // The side to move plays its threat first; the other side's costs it a move.
        if (count[s][clFourThree] > 0) e += 600;
        if (count[s][clThree] > 0) e += 80;
        if (count[o][clWin] > 0) e -= 300;
        if (count[o][clFourThree] > 0) e -= 150;
        return static_cast<int>(std::clamp<std::int64_t>(e, -kWinBound + 1, kWinBound - 1));
    }

    // The cells on lines through `at` where side s makes a five.
    int FiveNextTo(int s, int at) const {
        for (int d = 0; d < 4; ++d)
            for (int k = -4; k <= 4; ++k) {
                const int q = at + k * kStep[d];
                if (k != 0 && cell[q] == kEmpty && level[s][q][d] == lvFive) return q;
            }
        return -1;
    }

    // Every cell of class c for side s, legal for it, into `out`; their number.
    int CellsOfClass(int s, int c, int* out, int most) {
        int n = 0;
        for (int at : boardCells)
            if (cls[s][at] == c && cell[at] == kEmpty && Legal(at, s)) {
                out[n++] = at;
                if (n == most) break;
            }
        return n;
    }

    // The count rules out most positions without a scan, but it includes points that black may not
    // play.
    bool HasLegalWin(int s) {
        if (count[s][clWin] == 0) return false;
        int at = 0;
        return CellsOfClass(s, clWin, &at, 1) > 0;
    }

    void CheckTime() {
        // The clock is read only when the search may be stopped at all. Callers come here every
        // 256 nodes, so a stop can be late by that much work.
        if (stoppable && Clock::now() >= hardStop) stopped = true;
    }

    // Continuous fours for side a to move: the plies to its five, or 0.
    int Fours(int a, int pliesLeft) {
        if ((++nodes & 255) == 0) CheckTime();
        if (stopped || nodes > fourNodeLimit) return 0;
        const int d = 1 - a;
        if (count[a][clFive] > 0) return 1;
        if (pliesLeft < 3) return 0;
        const std::uint64_t memoKey = (hash ^ fourSalt[a]) | 63;
        // The slot number uses the low 15 bits of the hash, so the six bits given up to the ply
        // count are still checked by the slot itself. A stored failure holds for any search that
        // is no deeper.
        std::uint64_t& memo = fourMemo[(hash ^ fourSalt[a]) & (kFourMemo - 1)];
        if ((memo | 63) == memoKey && static_cast<int>(memo & 63) >= pliesLeft) return 0;

        int forced = -1;
        if (count[d][clFive] > 0) {
            int blocks[2];
            // Two five cells can't both be blocked, so the attack fails. With one, the attacker
            // must play there, and the stone must also make a four, or the defender gets a free
            // move.
            if (CellsOfClass(d, clFive, blocks, 2) != 1) return 0;
            forced = blocks[0];
            bool four = false;
            for (int k = 0; k < 4; ++k) four |= level[a][forced][k] >= lvFour;
            if (!four || !Legal(forced, a)) return 0;
        } else if (HasLegalWin(a)) {
            // Neither side has a five at this point, so an open four or a double four can't be
            // stopped from becoming a five at the third ply.
            return 3;
        }
        int list[kMaxBoardCells];
        int n = 0;
        if (forced >= 0) {
            list[n++] = forced;
        } else {
            for (int at : boardCells) {
                const std::uint8_t c = cls[a][at];
                // Black's double fours are classed clNone, so those cells are looked at by their
                // levels and left for Legal to judge.
                if ((c == clFour || c == clFourThree || (c == clNone && BlackIs(a))) &&
                    cell[at] == kEmpty) {
                    bool four = false;
                    for (int k = 0; k < 4; ++k) four |= level[a][at][k] >= lvFour;
                    if (four && Legal(at, a)) list[n++] = at;
                }
            }
            std::sort(list, list + n, [&](int x, int y) { return value[a][x] > value[a][y]; });
        }
        int found = 0;
        bool complete = true;
        for (int i = 0; i < n && !found; ++i) {
            const int m = list[i];
            Place(m, a);
            if (count[a][clFive] >= 2) {
                found = 3;
            } else if (count[a][clFive] == 1) {
                const int r = FiveNextTo(a, m);
                if (r >= 0) {
                    // The only cell that stops the five is forbidden to a black defender, so the
                    // four wins at once.
                    if (!Legal(r, d)) {
                        found = 3;
                    } else {
                        Place(r, d);
                        const int sub = Fours(a, pliesLeft - 2);
                        if (sub) found = sub + 2;
                        Remove(r);
                    }
                }
            }
            Remove(m);
            // A search cut short proves nothing, and recording it as a failure would hide wins
            // from later probes.
            if (stopped || nodes > fourNodeLimit) complete = false;
        }
        if (!found && complete)
            memo = (memoKey & ~std::uint64_t{63}) |
                   static_cast<std::uint64_t>(std::min(pliesLeft, 63));
        return found;
    }

    // Whether side a, to move, wins by fours and open threes within `pliesLeft`; the first move
    // in `first`. The defender's answers to a three are its own fours and every cell of the
    // attacker's lines that one more stone would make a four.
    bool Threats(int a, int pliesLeft, int ply, int* first) {
        if ((++nodes & 255) == 0) CheckTime();
        if (stopped || nodes > fourNodeLimit) return false;
        const int d = 1 - a;
        if (count[a][clFive] > 0) return true;
        if (count[d][clFive] > 0) return false;  // no forced block here: a four answers it
        if (HasLegalWin(a)) {
            if (first) CellsOfClass(a, clWin, first, 1);
            return true;
        }
        // A win that starts with a three takes five plies: the three, an answer, the open four, an
        // answer and the five.
        if (pliesLeft < 5) return false;
        int* list = moves[ply].data();
        int* score = keys[ply].data();
        int n = 0;
        for (int at : boardCells) {
            if (cell[at] != kEmpty || nearby[at] == 0) continue;
            const std::uint8_t c = cls[a][at];
            bool threat = c == clThree || c == clFourThree;
            // Fours are looked for by level and not by class, so that black's cells classed clNone
            // are found too.
            for (int k = 0; k < 4 && !threat; ++k) threat = level[a][at][k] >= lvFour;
            if (!threat || !Legal(at, a)) continue;
            list[n] = at;
            score[n] = value[a][at] + value[d][at] / 2;
            ++n;
        }
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && score[j - 1] < score[j]; --j) {
                std::swap(list[j], list[j - 1]);
                std::swap(score[j], score[j - 1]);
            }
        // Only the 16 most valued threats are tried at each step, which keeps the tree narrow.
        n = std::min(n, 16);
        for (int i = 0; i < n; ++i) {
            const int m = moves[ply][i];
            Place(m, a);
            // Starts as won, and stays so when no answer is found: two five cells, or a single one
            // that is forbidden to the defender, leave `replies` at 0.
            bool won = true;
            int answers[kMaxBoardCells];
            int replies = 0;
            if (count[a][clFive] >= 2) {
                replies = 0;
            } else if (count[a][clFive] == 1) {
                const int r = FiveNextTo(a, m);
                if (r >= 0 && Legal(r, d)) answers[replies++] = r;
            } else if (count[a][clWin] > 0 && HasLegalWin(a)) {
                for (int at : boardCells) {
                    if (cell[at] != kEmpty) continue;
                    bool answer = false;
                    for (int k = 0; k < 4 && !answer; ++k)
                        answer = level[a][at][k] >= lvFour || level[d][at][k] >= lvFour;
                    if (answer && Legal(at, d)) answers[replies++] = at;
                }
            } else {
                won = false;  // no threat after all
            }
            // One answer that holds is enough to refute the threat.
            for (int j = 0; j < replies && won; ++j) {
                Place(answers[j], d);
                won = Threats(a, pliesLeft - 2, ply + 1, nullptr);
                Remove(answers[j]);
            }
            Remove(m);
            // The stone is off again before the result is judged, and a result reached after a
            // stop or over the limit isn't reported as a win.
            if (won && !stopped && nodes <= fourNodeLimit) {
                if (first) *first = m;
                return true;
            }
        }
        return false;
    }

    // Whether side a, to move, has a win by fours, or by fours and threes, found within
    // `budget` nodes.
    bool WinsByThreats(int a, std::uint64_t budget) {
        nodes = 0;
        fourNodeLimit = budget;
        if (Fours(a, 25)) return true;
        for (int plies = 5; plies <= 13 && !stopped && nodes <= budget; plies += 2)
            if (Threats(a, plies, 1, nullptr)) return true;
        return false;
    }

    // The first move of the line found by Fours, searched again move by move.
    int FoursFirst(int a, int plies) {
        const int d = 1 - a;
        int list[kMaxBoardCells];
        int n = 0;
        for (int at : boardCells) {
            if (cell[at] != kEmpty) continue;
            bool four = false;
            for (int k = 0; k < 4; ++k) four |= level[a][at][k] >= lvFour;
            if (four && Legal(at, a)) list[n++] = at;
        }
        for (int i = 0; i < n; ++i) {
            const int m = list[i];
            if (cls[a][m] == clFive) return m;
            // While the other side has a five, only a move onto that cell can start the line.
            if (count[d][clFive] > 0 && cls[d][m] != clFive) continue;
            Place(m, a);
            bool win = false;
            if (count[a][clFive] >= 2) {
                win = true;
            } else if (count[a][clFive] == 1) {
                const int r = FiveNextTo(a, m);
                if (r >= 0 && !Legal(r, d)) {
                    win = true;
                } else if (r >= 0) {
                    Place(r, d);
                    const int sub = Fours(a, plies - 2);
                    win = sub > 0 && sub + 2 <= plies;
                    Remove(r);
                }
            }
            Remove(m);
            if (win) return m;
        }
        return -1;
    }

    // Deepens by two plies from 1, so the first length found is the shortest. Nodes add up over
    // the rounds. `first` gets an unpadded cell, or -1 when the win is known but its first move
    // wasn't found again.
    int SolveFours(int colour, std::uint64_t maxNodes, int* first) {
        TState& st = *this;
        st.side = colour;
        st.nodes = 0;
        st.fourNodeLimit = maxNodes;
        for (int plies = 1; plies <= 41; plies += 2) {
            const int found = st.Fours(colour, plies);
            if (found) {
                if (first) {
                    // The repeat for the first move gets a full budget of its own, as the search
                    // may have used most of the first one.
                    st.fourNodeLimit = st.nodes + maxNodes;
                    const int m = found == 1 ? -1 : st.FoursFirst(colour, found);
                    int five = -1;
                    if (found == 1) st.CellsOfClass(colour, clFive, &five, 1);
                    const int at = found == 1 ? five : m;
                    *first = at >= 0 ? st.Plain(at) : -1;
                }
                return found;
            }
            if (st.nodes > maxNodes || st.stopped) break;
        }
        return 0;
    }

    TEntry* Probe(std::uint64_t k) { return &table[k & tableMask]; }

    // A slot holds one position. A deeper result for another position from the same search is
    // kept; results of earlier searches, and older ones for this position, are replaced.
    void Store(std::uint64_t k, int depth, int score, int bound, int move, int ply) {
        TEntry& e = table[k & tableMask];
        if (e.key != k && e.age == age && e.depth > depth) return;
        e.key = k;
        e.score = static_cast<std::int16_t>(ToTable(score, ply));
        e.depth = static_cast<std::int8_t>(std::clamp(depth, -1, 127));
        e.bound = static_cast<std::uint8_t>(bound);
        e.move = static_cast<std::int16_t>(move);
        e.age = age;
    }

    // Candidate moves for side s at `ply`, best first; their number. With `all` none is left out
    // for being far down the order.
    int Generate(int s, int ply, int ttMove, bool all, int depth = 0) {
        const int o = 1 - s;
        int* out = moves[ply].data();
        int* score = keys[ply].data();
        int n = 0;
        // The only answers to a five are its own cells, returned unsorted. A black defender may
        // get none when they are forbidden.
        if (count[o][clFive] > 0) {
            for (int at : boardCells)
                if (cls[o][at] == clFive && cell[at] == kEmpty && Legal(at, s)) out[n++] = at;
            return n;
        }
        // The other side threatens a win (an open three or a double-four point): only fours and
        // cells on its lines can answer.
        bool defend = false;
        if (count[o][clWin] > 0) {
            // White's winning points can all be played, so the count is enough; black's may be
            // forbidden, and one legal point is needed for a real threat.
            if (!BlackIs(o)) {
                defend = true;
            } else {
                int at;
                defend = CellsOfClass(o, clWin, &at, 1) > 0;
            }
        }
        for (int at : boardCells) {
            if (cell[at] != kEmpty || nearby[at] == 0) continue;
            if (defend) {
                bool useful = cls[s][at] == clFour || cls[s][at] == clFourThree;
                for (int d = 0; d < 4 && !useful; ++d) useful = level[o][at][d] >= lvFour;
                if (!useful) continue;
            }
            if (!Legal(at, s)) continue;
            // Own shapes weigh 4, the other side's 3, and history adds at most 200. Values of 100
            // and 60 with a history of 800 give 400 + 180 + 50 = 630.
            int k = value[s][at] * 4 + value[o][at] * 3 + std::min(history[s][at] >> 4, 200);
            if (at == ttMove)
                k = std::numeric_limits<int>::max();
            else if (at == killer[ply][0])
                k += 300;
            else if (at == killer[ply][1])
                k += 200;
            out[n] = at;
            score[n] = k;
            ++n;
        }
        // Also reached when no cell near the stones is legal. Without any legal cell the centre
        // isn't legal either, and 0 is returned.
        if (n == 0 && !defend) {
            // No stone on the board: the centre, or the first legal cell.
            for (int at : boardCells)
                if (Legal(at, s)) {
                    out[n++] = at;
                    break;
                }
            const int centre = Padded((height / 2) * width + width / 2);
            if (Legal(centre, s)) out[0] = centre;
            return n;
        }
        // Insertion sort: short lists.
        for (int i = 1; i < n; ++i) {
            const int m = out[i], k = score[i];
            int j = i - 1;
            while (j >= 0 && score[j] < k) {
                out[j + 1] = out[j];
                score[j + 1] = score[j];
                --j;
            }
            out[j + 1] = m;
            score[j + 1] = k;
        }
        // Depth 3 keeps 14 moves, depth 7 and more keep 22. The cut comes after the sort, so the
        // table's move, which has the highest key, always survives it.
        const int most = std::min(kMaxInteriorMoves, kInteriorMoves + 2 * std::max(depth, 0));
        if (!all && n > most) n = most;
        return n;
    }

    // Returns the score for `side`, which the caller switches before and after the call. Only
    // nodes with `pvNode` set are searched with an open window; the others just test whether a
    // move beats alpha.
    int Pvs(int depth, int alpha, int beta, int ply, bool pvNode) {
        pvLength[ply] = ply;
        if ((++nodes & 255) == 0) CheckTime();
        if (stopped) return 0;
        const int s = side, o = 1 - s;
        if (count[s][clFive] > 0) return kWin - ply - 1;
        if (empties == 0) return 0;
        // Leaves room in the arrays by ply, which are also read at ply + 1.
        if (ply >= kMaxPly - 4) return Eval(s);
        // The worst and best results still possible at this ply. When a shorter win is already
        // known elsewhere the window closes and the node is left at once.
        alpha = std::max(alpha, -kWin + ply);
        beta = std::min(beta, kWin - ply - 1);
        if (alpha >= beta) return alpha;

        // `hash` covers the stones only, so the side to move has to be mixed in.
        const std::uint64_t k = hash ^ (s ? 0x5bd1e9955bd1e995ULL : 0);
        TEntry* e = Probe(k);
        int ttMove = -1;
        if (e->key == k) {
            ttMove = e->move;
            const int score = FromTable(e->score, ply);
            // Nodes on the main line take only the move from the table, since a cutoff here would
            // cut the reported line short.
            if (!pvNode && e->depth >= depth &&
                (e->bound == bdExact || (e->bound == bdLower && score >= beta) ||
                 (e->bound == bdUpper && score <= alpha)))
                return score;
        }
        // With a five hanging the static score means little, so such a node is searched on even at
        // depth 0 and below.
        const bool threatened = count[o][clFive] > 0;
        if (!threatened) {
            if (HasLegalWin(s)) return kWin - ply - 3;
            if (depth <= 0) {
                // Black is always probed, because its fours may be hidden in clNone. The short
                // probe gets 60 nodes from here, and the caller's limit is put back afterwards.
                if (count[s][clFour] + count[s][clFourThree] > 0 || BlackIs(s)) {
                    const std::uint64_t limit = fourNodeLimit;
                    fourNodeLimit = nodes + kLeafFourNodes;
                    const int plies = Fours(s, kLeafFourPlies);
                    fourNodeLimit = limit;
                    if (plies) return kWin - ply - plies;
                }
                return Eval(s);
            }
        }
        const int n = Generate(s, ply, ttMove, false, depth);
        // No answer is left: the side makes some move and the other wins at the next ply.
        if (n == 0) return -kWin + ply + 2;
        // A single block costs no depth, so a chain of fours can't push what follows it beyond the
        // horizon.
        const bool forced = n == 1 && threatened;
        const int next = forced ? std::max(depth, 0) : depth - 1;
        int best = -kInfinity, bestMove = -1, bound = bdUpper;
        for (int i = 0; i < n; ++i) {
            const int m = moves[ply][i];
            // Must be read before Place, which resets the classes of the cell to clNone.
            const bool quiet = cls[s][m] <= clThree && cls[o][m] <= clThree && !threatened;
            Place(m, s);
            side = o;
            int v;
            if (i == 0) {
                v = -Pvs(next, -beta, -alpha, ply + 1, pvNode);
            } else {
                int r = 0;
                // From the fourth move on, quiet moves are searched one ply less, from the ninth
                // two. One that still beats alpha is searched again at full depth before it
                // counts.
                if (quiet && depth >= 3 && i >= 3) r = i >= 8 ? 2 : 1;
                v = -Pvs(next - r, -alpha - 1, -alpha, ply + 1, false);
                if (v > alpha && r) v = -Pvs(next, -alpha - 1, -alpha, ply + 1, false);
                if (v > alpha && v < beta && pvNode) v = -Pvs(next, -beta, -alpha, ply + 1, true);
            }
            side = s;
            Remove(m);
            // The board and `side` are already restored. Nothing is stored, since the score is
            // incomplete.
            if (stopped) return best > -kInfinity ? best : 0;
            if (v > best) {
                best = v;
                bestMove = m;
                if (v > alpha) {
                    alpha = v;
                    bound = bdExact;
                    pv[ply][ply] = m;
                    // Puts the child's line behind this move. A child that returned early has
                    // pvLength equal to its own ply, so nothing is copied.
                    for (int j = ply + 1; j < pvLength[ply + 1]; ++j) pv[ply][j] = pv[ply + 1][j];
                    pvLength[ply] = std::max(pvLength[ply + 1], ply + 1);
                    if (v >= beta) {
                        bound = bdLower;
                        if (quiet && killer[ply][0] != m) {
                            // Only quiet moves become killers, as forcing ones already rank high
                            // by value; history takes every cutoff, weighted by the square of the
                            // depth.
                            killer[ply][1] = killer[ply][0];
                            killer[ply][0] = m;
                        }
                        history[s][m] += depth * depth;
                        break;
                    }
                }
            }
        }
        Store(k, depth, best, bound, bestMove, ply);
        return best;
    }
};

// The hash numbers have to exist before the first stone is placed. The search starts on an empty
// 15 by 15 board, so it can be used before NewBoard is called.
TSearch::TSearch(std::size_t tableBytes) : s_(std::make_unique<TState>()) {
    std::uint64_t seed = 0x2545f4914f6cdd1dULL;
    for (auto& side : s_->zobrist)
        for (auto& z : side) z = SplitMix(seed);
    s_->fourSalt = {SplitMix(seed), SplitMix(seed)};
    ResizeTable(tableBytes);
    NewBoard(15, 15, TRule::Freestyle);
}

// Defined here because TState is complete only in this file, and its owner needs the full type to
// delete it.
TSearch::~TSearch() = default;

// Rounds down to a power of two, so a mask can pick the slot: 1 MiB gives 65536 entries. Below 32
// KiB it stays at 1024 entries, even when that is more than was asked for. The same size again
// keeps the contents.
void TSearch::ResizeTable(std::size_t tableBytes) {
    std::size_t entries = 1024;
    while (entries * 2 * sizeof(TEntry) <= tableBytes) entries *= 2;
    if (entries == s_->tableEntries) return;
    // The old table is freed first, so that both are never held at the same time.
    s_->table.reset();
    s_->table.reset(static_cast<TEntry*>(std::calloc(entries, sizeof(TEntry))));
    if (!s_->table) throw std::bad_alloc();
    s_->tableEntries = entries;
    s_->tableMask = entries - 1;
}

std::size_t TSearch::TableBytes() const {
    return s_->tableEntries * sizeof(TEntry);
}

void TSearch::NewBoard(int width, int height, TRule rule) {
    width_ = width;
    height_ = height;
    s_->NewBoard(width, height, rule);
}

void TSearch::Place(int cell, int colour) {
    s_->Place(s_->Padded(cell), colour);
}

void TSearch::Remove(int cell) {
    s_->Remove(s_->Padded(cell));
}

int TSearch::StoneAt(int cell) const {
    const std::uint8_t c = s_->cell[static_cast<std::size_t>(s_->Padded(cell))];
    return c == kEmpty ? -1 : c - 1;
}

bool TSearch::Legal(int cell, int colour) {
    return s_->Legal(s_->Padded(cell), colour);
}

// Bounded by nodes alone and never by the clock, so a deadline left from an earlier Think can't
// end it.
int TSearch::SolveFours(int colour, std::uint64_t maxNodes, int* first) {
    s_->stopped = false;
    s_->stoppable = false;
    return s_->SolveFours(colour, maxNodes, first);
}

// Goes from cheap certain answers to the full search and leaves at the first that settles the
// move. The board is as before on return. `onIteration` is called only after a completed depth,
// never for a move returned as forced.
TResult TSearch::Think(int colour, TDeadlines deadlines,
                       const std::function<void(const TIteration&)>& onIteration) {
    TState& st = *s_;
    const Clock::time_point start = Clock::now();
    TResult result;
    st.side = colour;
    st.nodes = 0;
    st.stopped = false;
    st.stoppable = false;
    st.hardStop = deadlines.hard;
    // Marks older table entries as replaceable while they can still be read.
    ++st.age;
    for (auto& k : st.killer) k = {-1, -1};
    for (auto& side : st.history)
        for (int& h : side) h /= 4;
    const int o = 1 - colour;

    // Takes a padded cell and returns the unpadded one; `depth` isn't set, as no iteration was
    // run.
    auto forced = [&](int at, int score) {
        result.cell = st.Plain(at);
        result.score = score;
        result.forced = true;
        result.nodes = st.nodes;
        return result;
    };
    int cells[2];
    if (st.CellsOfClass(colour, clFive, cells, 1) == 1) return forced(cells[0], kWin - 1);
    // Generate gives just the legal blocks here. One is played without a search, with the neutral
    // score 0; with several, the search below chooses.
    if (st.count[o][clFive] > 0) {
        const int n = st.Generate(colour, 0, -1, true);
        if (n == 0) {
            // Nothing stops the five: any legal cell.
            for (int at : st.boardCells)
                if (st.Legal(at, colour)) return forced(at, -kWin + 2);
        }
        if (n == 1) return forced(st.moves[0][0], 0);
    }
    if (st.count[o][clFive] == 0 && st.CellsOfClass(colour, clWin, cells, 1) == 1)
        return forced(cells[0], kWin - 3);

    // A win by continuous fours is played at once, by its shortest line.
    // Its time is a share of the move's, the rest is the search's.
    st.stoppable = true;
    // With the soft deadline 4 seconds after the start, the solvers stop after 1.
    st.hardStop = start + (deadlines.soft - start) / 4;
    {
        int first = -1;
        const int plies = st.SolveFours(colour, 400000, &first);
        st.side = colour;
        if (plies && first >= 0) return forced(st.Padded(first), kWin - plies);
    }
    // Then fours and threes, by widening depths, in the same share.
    for (int plies = 5; plies <= 13 && !st.stopped; plies += 2) {
        int first = -1;
        st.nodes = 0;
        st.fourNodeLimit = 300000;
        if (st.Threats(colour, plies, 1, &first) && !st.stopped && first >= 0)
            return forced(first, kWin - plies);
        st.side = colour;
    }
    // The solvers may have run out of their share, so the stop is cleared before the next step.
    st.hardStop = deadlines.hard;
    st.stoppable = false;
    st.stopped = false;
    st.nodes = 0;

    // No move is cut from the root list by rank; only cells that can't answer a threat are
    // missing.
    const int n = st.Generate(colour, 0, -1, true);
    if (n == 0) {
        for (int at : st.boardCells)
            if (st.Legal(at, colour)) return forced(at, -kWin + 2);
        return result;  // no legal cell at all
    }
    std::vector<int> root(st.moves[0].begin(), st.moves[0].begin() + n);
    if (n == 1) return forced(root[0], 0);

    // When the other side, were it to move, would win by threats: only the moves after which
    // it no longer does, as far as the solvers see in their share of the time. Moves left
    // unchecked at the deadline stay.
    st.stoppable = true;
    st.hardStop = start + (deadlines.soft - start) / 2;
    // Asks what would happen if this side passed. If even that does not lose to a win found, the
    // root list stays whole.
    if (st.WinsByThreats(o, kThreatCheckNodes * 4)) {
        std::vector<int> defences;
        std::size_t checked = 0;
        for (; checked < root.size() && !st.stopped; ++checked) {
            st.Place(root[checked], colour);
            const bool lost = st.WinsByThreats(o, kThreatCheckNodes);
            st.Remove(root[checked]);
            // `checked` still points at the move being tested, so the loop below keeps it along
            // with the untested rest.
            if (st.stopped) break;
            if (!lost) defences.push_back(root[checked]);
        }
        for (std::size_t i = checked; i < root.size(); ++i) defences.push_back(root[i]);
        // When every move seems to lose, the full list stays and the search picks the best
        // resistance.
        if (!defences.empty()) root.swap(defences);
        if (root.size() == 1) return forced(root[0], 0);
    }
    // From here on the deadline holds: when even the first iteration is cut short, the best
    // root move by the move order is played.
    st.hardStop = deadlines.hard;
    st.stoppable = true;
    st.stopped = false;
    st.nodes = 0;
    std::vector<int> rootScore(root.size(), 0);

    int bestMove = root[0], bestScore = 0, bestDepth = 0;
    std::vector<int> bestPv{root[0]};
    double lastIteration = 0;
    for (int depth = 1; depth < kMaxPly - 8; ++depth) {
        const Clock::time_point iterationStart = Clock::now();
        // Beta is never lowered, so no cutoff happens at the root and each move gets a score.
        int alpha = -kInfinity;
        const int beta = kInfinity;
        int iterationBest = -1, iterationScore = -kInfinity;
        std::vector<int> iterationPv;
        for (std::size_t i = 0; i < root.size(); ++i) {
            const int m = root[i];
            st.Place(m, colour);
            st.side = o;
            int v;
            if (i == 0) {
                v = -st.Pvs(depth - 1, -beta, -alpha, 1, true);
            } else {
                v = -st.Pvs(depth - 1, -alpha - 1, -alpha, 1, false);
                // The narrow window only shows that the move is better; its true score and line
                // need the open one.
                if (v > alpha && !st.stopped) v = -st.Pvs(depth - 1, -beta, -alpha, 1, true);
            }
            st.side = colour;
            st.Remove(m);
            if (st.stopped) break;
            rootScore[i] = v;
            if (v > iterationScore) {
                iterationScore = v;
                iterationBest = static_cast<int>(i);
                iterationPv.assign(1, m);
                for (int j = 1; j < st.pvLength[1]; ++j) iterationPv.push_back(st.pv[1][j]);
                if (v > alpha) alpha = v;
            } else if (i > 0) {
                // A move that failed the narrow window has just an upper limit as its score, so it
                // is put below the best: with alpha 120 a result of 120 becomes 119.
                rootScore[i] = std::min(v, alpha) - 1;
            }
        }
        // A partial iteration counts when its first move (last iteration's best) was searched
        // through; a move it preferred over that one was searched with the full window.
        if (iterationBest >= 0) {
            bestMove = root[static_cast<std::size_t>(iterationBest)];
            bestScore = iterationScore;
            bestPv = iterationPv;
        }
        if (st.stopped) break;
        bestDepth = depth;
        // Best first for the next iteration, the rest by their scores.
        std::vector<std::size_t> order(root.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The best move goes first whatever its score, and comparing it with itself must give
        // false to keep the order valid. The stable sort keeps the former order among equals.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (static_cast<int>(a) == iterationBest) return b != a;
            if (static_cast<int>(b) == iterationBest) return false;
            return rootScore[a] > rootScore[b];
        });
        std::vector<int> newRoot, newScore;
        for (std::size_t i : order) newRoot.push_back(root[i]), newScore.push_back(rootScore[i]);
        root.swap(newRoot);
        rootScore.swap(newScore);

        const Clock::time_point now = Clock::now();
        if (onIteration) {
            TIteration it;
            it.depth = depth;
            it.score = bestScore;
            it.nodes = st.nodes;
            it.seconds = std::chrono::duration<double>(now - start).count();
            for (int m : bestPv) it.pv.push_back(st.Plain(m));
            onIteration(it);
        }
        if (bestScore >= kWinBound) break;  // won: the shortest line found
        // A lost position is searched a few plies beyond the loss before giving up.
        if (bestScore <= -kWinBound && depth > MatePlies(bestScore) + 4) break;
        const double took = std::chrono::duration<double>(now - iterationStart).count();
        const double left = std::chrono::duration<double>(deadlines.hard - now).count();
        // Guesses the next depth's time from the last two. After 0.25 s and then 1 s the growth is
        // 4, so about 4 s are expected, and the next depth starts only with at least 3.34 s left.
        // Very short iterations give no useful ratio and count as 3.
        const double growth =
            lastIteration > 1e-4 ? std::clamp(took / lastIteration, 1.5, 8.0) : 3.0;
        lastIteration = took;
        if (now >= deadlines.soft || took * growth > left * 1.2) break;
    }
    result.cell = st.Plain(bestMove);
    result.score = bestScore;
    result.depth = bestDepth;
    result.nodes = st.nodes;
    return result;
}

}  // namespace Search
