// Randomized abuse of the brain: seeded sessions of a fixed length that mix real play (openings,
// turns, whole positions, take-backs, restarts, skill changes) with every kind of misuse
// (malformed lines, coordinates off the board, occupied and empty cells, moves before START,
// wrong sizes, numbers that overflow or wrap, 100 KB lines, binary bytes, mixed line ends,
// finished games). The test keeps its own model of the position on the literal engine and
// predicts every answer from it: its kind, and for a move the literal engine's cell. The real
// pbrain-pentix is driven through pipes while the protocol handlers run the same lines in
// memory, so the program's answers, the handlers' answers, the model and the engine's board are
// compared after every line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "brain/Protocol.h"
#include "engine/Engine.h"
#include "reference/EngineReference.h"
#include "support/ChildProcess.h"

namespace {

using namespace std::string_literals;

constexpr int kSide = 16;
constexpr int kCells = kSide * kSide;
constexpr int kAnswerTimeoutMs = 20000;  // a hang fails the test instead of blocking it
constexpr std::size_t kLong = 100 * 1024;
constexpr std::size_t kMaxLine = 64 * 1024;  // a longer line is refused as too long

// How the brain echoes the word of an unknown command: its first 32 bytes, each blank, control
// or non-ASCII byte shown as '?'.
std::string Echoed(std::string_view word) {
    std::string shown(word.substr(0, 32));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return shown;
}

const char kAbout[] =
    "name=\"pentix\", version=\"" PENTIX_VERSION "\", author=\"the Pentix authors\", country=\"-\"";

// Shows a line in a failure message: escaped, and cut short when long.
std::string Shown(std::string_view s) {
    std::string r;
    for (std::size_t i = 0; i < s.size() && r.size() < 160; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            r.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            r += hex;
        }
    }
    if (r.size() >= 160) r += "... (" + std::to_string(s.size()) + " bytes)";
    return '"' + r + '"';
}

// ---------------------------------------------------------------------------------------------
// The real brain at `skill`, on pipes.
struct BrainProcess : testprocess::ChildProcess {
    explicit BrainProcess(int skill)
        : ChildProcess(PBRAIN_PENTIX_PATH, {"--skill", std::to_string(skill)}, kAnswerTimeoutMs) {}
};

// ---------------------------------------------------------------------------------------------
// What is sent: one line and what it means, as the generator intends it.

enum class Act {
    Silent,     // an empty line, INFO of another key, an INFO skill that is no number
    InfoSkill,  // INFO skill with a whole number
    InfoRule,   // INFO rule with a whole number
    Start,      // START 16 or RECTSTART 16,16
    Restart,
    Begin,
    Turn,      // TURN on a cell of the board
    Takeback,  // TAKEBACK of a cell of the board
    BoardOpen,
    BoardLine,
    Done,
    About,
    Error,    // refused whatever the position: malformed, off the board, wrong size, ...
    Unknown,  // not a command
};

// One line between BOARD and DONE.
struct BlockLine {
    enum Type { Stone, Ignored, Invalid, Blank } type = Blank;
    int cell = 0;
    int who = 0;  // 1 the brain's stone, 2 the opponent's
};

struct Step {
    std::string line;  // without its line end
    Act act = Act::Silent;
    bool misuse = false;
    int cell = 0;         // Turn, Takeback
    long long skill = 0;  // InfoSkill, InfoRule: the value
    BlockLine block;      // BoardLine
    std::string word;     // Unknown: the word echoed back
};

enum class Kind { Nothing, Ok, Error, Unknown, Move, About };

struct Expected {
    Expected(Kind k = Kind::Nothing) : kind(k) {}
    Kind kind;
    std::string word;           // Unknown; About: the mode
    int cell = -1;              // Move: the literal engine's cell
    bool cellWasEmpty = false;  // Move: that cell was empty before the move
};

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Nothing:
            return "no answer";
        case Kind::Ok:
            return "OK";
        case Kind::Error:
            return "ERROR";
        case Kind::Unknown:
            return "UNKNOWN";
        case Kind::Move:
            return "a move";
        case Kind::About:
            return "the ABOUT line";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------
// The model: the position on the literal engine (Reference::Board(): 0 empty, 1 the brain's
// stone, 2 the opponent's), whether a game has started, the skill and an open BOARD block.

class Model {
  public:
    explicit Model(int level) : skill(level) { Reference::ResetBoard(); }

    bool started = false;
    bool inBlock = false;
    int skill;
    long long rule = 0;
    std::vector<BlockLine> block;
    std::string unknownBlock;  // the word that opened an unknown block
    bool blockTooLong = false;

    int gamesOverRefused = 0;  // moves and positions refused because they end or ended the game
    int brainFives = 0;
    int allDeadPositions = 0;  // moves on positions where no line can be won any more
    int ruleRefused = 0;

    static bool Empty(int cell) { return Reference::Board()[cell] == Engine::TCellCode::ccEmpty; }
    static int StoneCount() {
        const Engine::TBoard board = Reference::Board();
        return static_cast<int>(std::count_if(board.begin(), board.end(), [](Engine::TCellCode c) {
            return c != Engine::TCellCode::ccEmpty;
        }));
    }
    // A five stands or the board is full: the brain has no move. Positions where every line is
    // dead but a cell is empty are played on.
    static bool Finished() {
        const Engine::TGameState state = Reference::GameState();
        return state == Engine::TGameState::gsComputerFive ||
               state == Engine::TGameState::gsHumanFive || StoneCount() == kCells;
    }
    bool Over() const { return started && Finished(); }
    bool RuleRefused() {
        if (rule == 0) return false;
        ++ruleRefused;
        return true;
    }

    Expected Apply(const Step& s) {
        if (s.line.size() > kMaxLine) {
            // Refused once, whatever it says; inside a block by the block's DONE.
            if (!inBlock) return {Kind::Error};
            blockTooLong = true;
            return {};
        }
        switch (s.act) {
            case Act::Silent:
                return {};
            case Act::InfoSkill:
                skill = static_cast<int>(std::clamp<long long>(s.skill, 1, 5));
                return {};
            case Act::InfoRule:
                rule = s.skill;
                return {};
            case Act::Start:
                Reference::ResetBoard();
                started = true;
                return {Kind::Ok};
            case Act::Restart:
                if (!started) return {Kind::Error};
                Reference::ResetBoard();
                return {Kind::Ok};
            case Act::Begin:
                if (!started || StoneCount() != 0 || RuleRefused()) return {Kind::Error};
                return Move();
            case Act::Turn: {
                if (!started || !Empty(s.cell) || RuleRefused()) return {Kind::Error};
                if (Over()) {
                    ++gamesOverRefused;
                    return {Kind::Error};
                }
                Reference::PlaceStone(static_cast<std::uint8_t>(s.cell), false);
                if (Over()) {
                    Reference::RemoveStone(static_cast<std::uint8_t>(s.cell), false);
                    ++gamesOverRefused;
                    return {Kind::Error};
                }
                return Move();
            }
            case Act::Takeback:
                if (!started || Empty(s.cell)) return {Kind::Error};
                Reference::RemoveStone(static_cast<std::uint8_t>(s.cell),
                                       Reference::Board()[s.cell] == Engine::TCellCode::ccComputer);
                return {Kind::Ok};
            case Act::BoardOpen:
                inBlock = true;
                blockTooLong = false;
                block.clear();
                return {};
            case Act::BoardLine:
                if (s.block.type != BlockLine::Blank && unknownBlock.empty())
                    block.push_back(s.block);
                return {};
            case Act::Done:
                if (!inBlock) return {Kind::Error};
                inBlock = false;
                if (!unknownBlock.empty()) {
                    Expected e(Kind::Unknown);
                    e.word = unknownBlock;
                    unknownBlock.clear();
                    return e;
                }
                return FinishBlock();
            case Act::About: {
                Expected e(Kind::About);
                e.word = "skill " + std::to_string(skill);  // the mode ABOUT names
                return e;
            }
            case Act::Error:
                return {Kind::Error};
            case Act::Unknown: {
                if (s.word == "SWAP2BOARD") {
                    // A block of its own, answered once at its DONE.
                    inBlock = true;
                    blockTooLong = false;
                    unknownBlock = s.word;
                    return {};
                }
                Expected e(Kind::Unknown);
                e.word = s.word;
                return e;
            }
        }
        return {};
    }

  private:
    // The brain's move on the position: the literal engine's choice, placed; when every line
    // is dead, the empty cell of the highest value, the lowest of equal ones.
    Expected Move() {
        const Engine::TBoard before = Reference::Board();
        Expected e(Kind::Move);
        if (Reference::GameState() == Engine::TGameState::gsGoesOn) {
            Reference::SearchDepth = static_cast<std::uint8_t>(skill);
            e.cell = Reference::ComputerMove();
        } else {
            ++allDeadPositions;
            int best = -1;
            for (int c = 0; c < kCells; ++c) {
                if (!Empty(c)) continue;
                const int v = Reference::EvaluateCell(static_cast<std::uint16_t>(c), true);
                if (best < 0 || v > best) best = v, e.cell = c;
            }
            Reference::PlaceStone(static_cast<std::uint8_t>(e.cell), true);
        }
        e.cellWasEmpty = before[e.cell] == Engine::TCellCode::ccEmpty;
        if (Reference::GameState() == Engine::TGameState::gsComputerFive) ++brainFives;
        return e;
    }

    // A block replaces the position as a whole, or not at all.
    Expected FinishBlock() {
        if (blockTooLong || !started || RuleRefused()) return {Kind::Error};
        std::array<int, kCells> next{};
        for (const BlockLine& l : block) {
            if (l.type == BlockLine::Invalid) return {Kind::Error};
            if (l.type != BlockLine::Stone) continue;
            if (next[l.cell] != 0) return {Kind::Error};
            next[l.cell] = l.who;
        }
        const Engine::TBoard previous = Reference::Board();
        SetPosition(next);
        if (Finished()) {
            ++gamesOverRefused;
            std::array<int, kCells> old{};
            std::transform(previous.begin(), previous.end(), old.begin(),
                           [](Engine::TCellCode c) { return static_cast<int>(c); });
            SetPosition(old);
            return {Kind::Error};
        }
        return Move();
    }

    static void SetPosition(const std::array<int, kCells>& cells) {
        Reference::ResetBoard();
        for (int c = 0; c < kCells; ++c)
            if (cells[c] != 0) Reference::PlaceStone(static_cast<std::uint8_t>(c), cells[c] == 1);
    }
};

// ---------------------------------------------------------------------------------------------
// The generator: the next line from the seed and the model's state. Blocks and follow-ups are
// queued so that a BOARD block is sent whole.

std::string Xy(int cell) {
    return std::to_string(cell % kSide) + "," + std::to_string(cell / kSide);
}

// Arguments that are no pair of whole numbers (some overflow 64 bits).
const std::vector<std::string> kMalformedPairs = {
    "",
    "7",
    "a,b",
    "1,2,3",
    "1,",
    ",1",
    "1;2",
    "1 2",
    "1.5,2",
    "0x1,2",
    "1,,2",
    ",",
    "--1,2",
    "1,2,",
    "\xd9\xa1,\xd9\xa2",
    "1,2\x00"s,
    "\xff,\xff",
    "1\x01,1",
    "one,two",
    "99999999999999999999,1",
    "9223372036854775808,0",
    "18446744073709551616,3",
    "1,-9223372036854775809",
    "3,4 5",
    "(3,4)",
    "3,4#",
};
// Pairs off the board; some land on it when cut to 32 bits or to a byte, or when y * 16 + x is
// taken modulo 256.
const std::vector<std::string> kOffBoardPairs = {
    "16,0",
    "0,16",
    "-1,0",
    "0,-1",
    "15,16",
    "16,15",
    "256,0",
    "0,256",
    "17,-1",
    "2147483648,0",
    "0,2147483648",
    "4294967296,0",
    "4294967303,4",
    "-4294967296,0",
    "-2147483648,5",
    "9223372036854775807,9223372036854775807",
    "-9223372036854775808,0",
    "4294967298,4294967298",
};
// Sizes outside 5-22; some are 16 when cut to 32 bits.
const std::vector<std::string> kBadSizes = {
    "4",
    "23",
    "25",
    "0",
    "-16",
    "",
    "abc",
    "16,16",
    "16 16",
    "16x",
    "016x",
    "4294967312",
    "2147483664",
    "-4294967280",
    "18446744073709551632",
    "99999999999999999999",
    "9223372036854775807",
    "16\x00"s,
    "\xff",
};
const std::vector<std::string> kBadRectSizes = {
    "16,4",          "23,16", "16", "16,16,16", "4294967312,16",
    "16,4294967312", "x,y",   "",   "16;16",    "16,16\x01",
};
const std::vector<std::string> kUnknownWords = {
    "HELLO",  "PLAY", "SWAP2", "RESTARTX", "TURNS",   "STAR",    "NEXT", "PUT",
    "BEGINN", "Q",    "INFOS", "YXSHOW",   "SUGGEST", "ABOUTME", "ENDX", "BOARDS",
};

class Generator {
  public:
    Generator(std::uint64_t seed, const Model& model) : rng_(seed), model_(model) {}

    Step Next() {
        if (queue_.empty()) Plan();
        Step s = std::move(queue_.front());
        queue_.pop_front();
        return s;
    }

    // Whether the lines of a BOARD block are still to come.
    bool InBlock() const {
        return !queue_.empty() &&
               (queue_.front().act == Act::BoardLine || queue_.front().act == Act::Done);
    }

    // The line end for the next line: LF, CR LF or CR alone.
    const char* Ending() {
        const int r = Rand(10);
        return r < 5 ? "\n" : r < 8 ? "\r\n" : "\r";
    }

  private:
    int Rand(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Rand(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Rand(static_cast<int>(v.size())))];
    }

    // Any byte but CR and LF; `word` also leaves out the blanks that split or trim a line.
    char Byte(bool word) {
        while (true) {
            const char c = static_cast<char>(Rand(256));
            if (c == '\r' || c == '\n') continue;
            if (word && (c == ' ' || c == '\t' || c == '\v' || c == '\f')) continue;
            return c;
        }
    }

    // A command as a manager might write it: mostly upper case, now and then lower or mixed,
    // with blanks around it and one or more between the command and its arguments.
    std::string Command(std::string name, const std::string& args = "") {
        if (Chance(12)) {
            for (char& c : name)
                if (Chance(60)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string line;
        if (Chance(8)) line += Chance(50) ? " " : "\t ";
        line += name;
        if (!args.empty()) line += (Chance(85) ? " " : Chance(50) ? "\t" : "   ") + args;
        if (Chance(8)) line += Chance(50) ? " " : " \t";
        return line;
    }

    void Push(Step s) { queue_.push_back(std::move(s)); }
    void Push(std::string line, Act act, bool misuse) {
        Step s;
        s.line = std::move(line);
        s.act = act;
        s.misuse = misuse;
        Push(std::move(s));
    }
    void PushCell(Act act, const char* name, int cell, bool misuse) {
        Step s;
        s.line = Command(name, Xy(cell));
        s.act = act;
        s.cell = cell;
        s.misuse = misuse;
        Push(std::move(s));
    }
    void PushSkill(long long skill, const std::string& text) {
        Step s;
        s.line = Command("INFO", (Chance(85) ? "skill " : "SKILL ") + text);
        s.act = Act::InfoSkill;
        s.skill = skill;
        Push(std::move(s));
    }
    void PushUnknown(std::string line, std::string word) {
        Step s;
        s.line = std::move(line);
        s.act = Act::Unknown;
        s.misuse = true;
        s.word = std::move(word);
        Push(std::move(s));
    }
    // Back to a quick skill, as a number that is plainly in the range or clamped into it.
    void PushLowSkill() {
        const int v = Rand(8);
        if (v < 3) return PushSkill(1, "1");
        if (v < 6) return PushSkill(2, "2");
        if (v == 6) return PushSkill(0, Chance(50) ? "0" : "-1");
        PushSkill(-9223372036854775807LL - 1, "-9223372036854775808");
    }

    std::vector<int> Cells(bool empty) const {
        std::vector<int> cells;
        for (int c = 0; c < kCells; ++c)
            if (Model::Empty(c) == empty) cells.push_back(c);
        return cells;
    }

    // An empty cell, mostly near a stone as a real opponent plays; -1 on a full board.
    int EmptyCell() {
        const std::vector<int> stones = Cells(false);
        for (int tries = 0; tries < 30 && !stones.empty() && Chance(85); ++tries) {
            const int near = Pick(stones);
            const int x = near % kSide + Rand(5) - 2, y = near / kSide + Rand(5) - 2;
            if (x >= 0 && x < kSide && y >= 0 && y < kSide && Model::Empty(y * kSide + x))
                return y * kSide + x;
        }
        const std::vector<int> empty = Cells(true);
        return empty.empty() ? -1 : Pick(empty);
    }

    // Empty cells where the opponent's stone would end the game: a five or the last cell.
    std::vector<int> FinishingCells() const {
        std::vector<int> cells;
        if (!model_.started || model_.Over()) return cells;
        for (int c = 0; c < kCells; ++c) {
            if (!Model::Empty(c)) continue;
            Reference::PlaceStone(static_cast<std::uint8_t>(c), false);
            if (Model::Finished()) cells.push_back(c);
            Reference::RemoveStone(static_cast<std::uint8_t>(c), false);
        }
        return cells;
    }

    void Plan() {
        if (model_.skill > 2 && --highSkillLeft_ <= 0) return PushLowSkill();
        const bool over = model_.Over();
        const int r = Rand(1000);
        if (!model_.started && r < 250) return PlanStart();
        if (over && r < 300) {
            // A finished game: take a stone back, start again, or keep asking for moves.
            const std::vector<int> stones = Cells(false);
            if (Chance(60) && !stones.empty())
                return PushCell(Act::Takeback, "TAKEBACK", Pick(stones), false);
            if (Chance(50)) return Push(Command("RESTART"), Act::Restart, false);
            const int cell = EmptyCell();
            if (cell >= 0) return PushCell(Act::Turn, "TURN", cell, true);
        }
        if (r < 330) {
            const int cell = EmptyCell();
            if (cell >= 0) return PushCell(Act::Turn, "TURN", cell, !model_.started);
        }
        if (r < 400) return PlanBlock();
        if (r < 440) {
            const std::vector<int> stones = Cells(false);
            if (!stones.empty())
                return PushCell(Act::Takeback, "TAKEBACK", Pick(stones), !model_.started);
        }
        if (r < 465) {
            const std::vector<int> finishing = FinishingCells();
            if (!finishing.empty()) return PushCell(Act::Turn, "TURN", Pick(finishing), true);
        }
        if (r < 485) return Push(Command("BEGIN"), Act::Begin, Model::StoneCount() != 0);
        if (r < 500) return Push(Command("RESTART"), Act::Restart, !model_.started);
        if (r < 510) return PlanStart();
        if (r < 550) return PlanSkill();
        if (r < 575) return PlanInfo();
        if (r < 590) return Push(Command("ABOUT"), Act::About, false);
        if (r < 620) {
            const char* blanks[] = {"", "", " ", "\t", " \t  "};
            return Push(blanks[Rand(5)], Act::Silent, false);
        }
        PlanMisuse();
    }

    void PlanStart() {
        if (Chance(80)) return Push(Command("START", "16"), Act::Start, false);
        Push(Command("RECTSTART", "16,16"), Act::Start, false);
    }

    void PlanSkill() {
        const int v = Rand(20);
        if (v < 10) return PushLowSkill();
        if (v < 14) {
            // A stronger search for a few moves.
            highSkillLeft_ = 8 + Rand(12);
            const int s = Rand(20);
            if (s < 12) return PushSkill(3, "3");
            if (s < 17) return PushSkill(4, "4");
            // The literal engine takes about 0.1 s for a move at skill 5: a short spell only.
            highSkillLeft_ = 2 + Rand(4);
            if (s < 19) return PushSkill(5, "5");
            return PushSkill(2147483648LL, "2147483648");
        }
        // No whole number at all: ignored. A plain value follows, so that what such a line does
        // never decides a move.
        const std::vector<std::string> notNumbers = {
            "",
            "x",
            "2x",
            "1.5",
            "+",
            "99999999999999999999",
            "0x3",
            "3 4",
            "\xff",
            "1\x00"s,
            "9223372036854775808",
            std::string(kLong, '7'),
        };
        Step s;
        s.line = Command("INFO", "skill " + Pick(notNumbers));
        s.act = Act::Silent;
        s.misuse = true;
        Push(std::move(s));
        PushLowSkill();
    }

    void PushRule(long long rule) {
        Step s;
        s.line = Command("INFO", "rule " + std::to_string(rule));
        s.act = Act::InfoRule;
        s.skill = rule;
        Push(std::move(s));
    }

    void PlanInfo() {
        if (Chance(10)) {
            // A rule the brain does not play refuses the next move; a later rule 0 plays again.
            PushRule(Chance(50) ? 2 : 8);
            const int cell = EmptyCell();
            if (cell >= 0) PushCell(Act::Turn, "TURN", cell, true);
            Push(Command("BEGIN"), Act::Begin, true);
            return PushRule(0);
        }
        // Time limits generous enough never to lower the depth: the model cannot know how fast
        // the brain runs (a sanitizer build on a busy machine is slow), the tournament tests
        // check the depth the time allows.
        const std::vector<std::string> infos = {
            "timeout_turn 100000000",
            "timeout_match 100000",
            "max_memory 83886080",
            "time_left 99999999999999999999",
            "game_type 1",
            "evaluate 1,1",
            "folder /tmp/x",
            "",
            "skill_level 9",
            "skill3",
            "\x01\xff\x00 1"s,
            "key " + std::string(kLong, 'v'),
            "SKILLS 4",
            "timeout_turn -1",
        };
        Step s;
        s.line = Command("INFO", Pick(infos));
        s.act = Act::Silent;
        s.misuse = s.line.size() > 1000 || s.line.find('\x01') != std::string::npos;
        Push(std::move(s));
    }

    void PlanMisuse() {
        switch (Rand(16)) {
            case 0:
                return Push(Command(Chance(50) ? "TURN" : "TAKEBACK", Pick(kMalformedPairs)),
                            Act::Error, true);
            case 1:
                return Push(Command(Chance(50) ? "TURN" : "TAKEBACK", Pick(kOffBoardPairs)),
                            Act::Error, true);
            case 2: {
                const std::vector<int> stones = Cells(false);
                if (!stones.empty()) return PushCell(Act::Turn, "TURN", Pick(stones), true);
                return Push(Command("TURN", Pick(kOffBoardPairs)), Act::Error, true);
            }
            case 3: {
                const std::vector<int> empty = Cells(true);
                if (!empty.empty()) return PushCell(Act::Takeback, "TAKEBACK", Pick(empty), true);
                return Push(Command("TAKEBACK", Pick(kMalformedPairs)), Act::Error, true);
            }
            case 4:
                if (Chance(65)) return Push(Command("START", Pick(kBadSizes)), Act::Error, true);
                return Push(Command("RECTSTART", Pick(kBadRectSizes)), Act::Error, true);
            case 5: {
                // Commands that take no arguments, given some.
                const char* names[] = {"BEGIN", "RESTART", "ABOUT", "DONE", "END", "BOARD"};
                const char* args[] = {"1", "now", "16", "\xff", "0,0"};
                return Push(Command(names[Rand(6)], args[Rand(5)]), Act::Error, true);
            }
            case 6:
                return Push(Command("DONE"), Act::Error, true);  // no BOARD open
            case 7: {
                if (Chance(20)) {
                    // An unknown block: read to its DONE, answered once.
                    PushUnknown(Command("SWAP2BOARD"), "SWAP2BOARD");
                    for (int n = Rand(6); n > 0; --n) {
                        Step line;
                        line.act = Act::BoardLine;
                        line.line = Xy(Rand(kCells));
                        if (Chance(20)) line.line = "TURN " + line.line;
                        Push(std::move(line));
                    }
                    return Push(Command("DONE"), Act::Done, true);
                }
                std::string word = Pick(kUnknownWords);
                if (Chance(30)) word[0] = static_cast<char>(std::tolower(word[0]));
                const char* args[] = {"", "1,1", "16", "x y z"};
                std::string line = word;
                if (const std::string a = args[Rand(4)]; !a.empty()) line += " " + a;
                return PushUnknown(line, word);
            }
            case 8:
            case 9: {
                // Binary bytes: a first word that no command can match, then anything.
                std::string word(1, "\x00\x01\x1b\x7f\x80\xfe\xff#"[Rand(8)]);
                for (int n = Rand(12); n > 0; --n) word.push_back(Byte(true));
                std::string line = (Chance(20) ? " \t" : "") + word;
                if (Chance(70)) {
                    line += ' ';
                    for (int n = Rand(60); n > 0; --n) line.push_back(Byte(false));
                }
                return PushUnknown(line, word);
            }
            case 10: {
                // A command with a byte stuck to it is another word.
                const char* names[] = {"TURN", "BEGIN", "START", "ABOUT", "END", "DONE", "BOARD"};
                std::string word = names[Rand(7)];
                const char glue[] = "\x00\x01\x1b\x7f\x80\xff#_";
                word.insert(static_cast<std::size_t>(Rand(static_cast<int>(word.size()) + 1)), 1,
                            glue[Rand(8)]);
                return PushUnknown(word + (Chance(50) ? " 16" : ""), word);
            }
            case 11: {
                // Binary bytes in the arguments of a real command.
                const char* args[] = {"1,1\x00", "\xff,\xff", "1\x01,1", "7,\x1b[4", "\x00"};
                const char* sizes[] = {"16\x00", "\x01", "1\xff"};
                std::string a = Rand(4) == 0 ? sizes[Rand(3)] : args[Rand(5)];
                a.push_back('\0');
                a.push_back('7');
                return Push(Command(Rand(4) == 0 ? "START"
                                    : Chance(50) ? "TURN"
                                                 : "TAKEBACK",
                                    a),
                            Act::Error, true);
            }
            case 12: {
                // Very long lines.
                switch (Rand(5)) {
                    case 0: {
                        std::string word = "X" + std::string(kLong, 'Q');
                        return PushUnknown(word + " 1,1", word);
                    }
                    case 1:
                        return Push(Command("TURN", std::string(kLong, '9') + ",1"), Act::Error,
                                    true);
                    case 2:
                        return Push(Command("START", std::string(kLong, '1')), Act::Error, true);
                    case 3:
                        return Push(std::string(kLong, ' ') + "ABOUT" + std::string(kLong, '\t'),
                                    Act::About, true);
                    default:
                        return Push(Command("TAKEBACK", "7," + std::string(kLong, '0') + "16"),
                                    Act::Error, true);
                }
            }
            case 13:
                return Push(Command("BEGIN"), Act::Begin, true);
            case 14:
                return PlanBlock();
            default: {
                const std::vector<int> finishing = FinishingCells();
                if (!finishing.empty()) return PushCell(Act::Turn, "TURN", Pick(finishing), true);
                return Push(Command("TURN", Pick(kOffBoardPairs)), Act::Error, true);
            }
        }
    }

    // ---- BOARD blocks

    struct Layout {
        std::array<int, kCells> who{};  // the stones meant: 1 the brain's, 2 the opponent's
        bool misuse = false;
    };

    void Scatter(Layout& p, int count) {
        const int cx = 3 + Rand(10), cy = 3 + Rand(10);
        for (int i = 0; i < count; ++i) {
            int x = cx + Rand(9) - 4, y = cy + Rand(9) - 4;
            if (Chance(15)) x = Rand(kSide), y = Rand(kSide);
            x = std::clamp(x, 0, kSide - 1), y = std::clamp(y, 0, kSide - 1);
            p.who[y * kSide + x] = 1 + Rand(2);
        }
    }

    // `length` stones of the side in a row from a random cell, when they fit; the cells on
    // either end are left empty.
    void Row(Layout& p, int length, int side) {
        const int dx[] = {1, 0, 1, 1}, dy[] = {0, 1, 1, -1};
        const int d = Rand(4);
        for (int tries = 0; tries < 50; ++tries) {
            const int x = Rand(kSide), y = Rand(kSide);
            const int ex = x + dx[d] * (length - 1), ey = y + dy[d] * (length - 1);
            if (ex < 0 || ex >= kSide || ey < 0 || ey >= kSide) continue;
            for (int k = -1; k <= length; ++k) {
                const int cx = x + dx[d] * k, cy = y + dy[d] * k;
                if (cx < 0 || cx >= kSide || cy < 0 || cy >= kSide) continue;
                p.who[cy * kSide + cx] = k < 0 || k == length ? 0 : side;
            }
            return;
        }
    }

    // A full board whose every line holds both sides, with a few holes; `live` clears a whole
    // line of five so that the game goes on with few empty cells left.
    void Pattern(Layout& p, bool live) {
        const int shift = Rand(2);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) p.who[y * kSide + x] = 1 + (x / 2 + y + shift) % 2;
        for (int holes = Rand(4); holes > 0; --holes) p.who[Rand(kCells)] = 0;
        if (live) {
            const int x = Rand(kSide - 4), y = Rand(kSide);
            for (int k = 0; k < 5; ++k) p.who[y * kSide + x + k] = 0;
        }
    }

    void PlanBlock() {
        Layout p;
        const int kind = Rand(100);
        if (kind < 40) {
            Scatter(p, Rand(30));
        } else if (kind < 52) {
            Scatter(p, Rand(20));
            Row(p, 5, 1 + Rand(2));  // a finished game
            p.misuse = true;
        } else if (kind < 67) {
            Scatter(p, Rand(12));
            Row(p, 4, 2);  // the opponent threatens five
        } else if (kind < 75) {
            Scatter(p, Rand(12));
            Row(p, 4, 1);  // the brain can make five
        } else if (kind < 78) {
            Pattern(p, true);
        } else if (kind < 84) {
            Scatter(p, Rand(6));
        } else if (kind < 87) {
            Pattern(p, false);
            p.misuse = true;
        } else {
            Scatter(p, Rand(25));
            p.misuse = true;
        }

        std::vector<Step> lines;
        for (int c = 0; c < kCells; ++c) {
            if (p.who[c] == 0) continue;
            Step s;
            s.act = Act::BoardLine;
            s.block = {BlockLine::Stone, c, p.who[c]};
            s.line = Xy(c) + "," + std::to_string(p.who[c]);
            if (Chance(5)) s.line = " " + s.line + "\t";
            lines.push_back(std::move(s));
        }
        for (int n = Rand(3); n > 0; --n) {
            // Lines marked 3 are no stones, even on a cell that has one.
            Step s;
            s.act = Act::BoardLine;
            const int c = Rand(kCells);
            s.block = {BlockLine::Ignored, c, 3};
            s.line = Xy(c) + ",3";
            lines.push_back(std::move(s));
        }
        if (Chance(10)) {
            Step s;
            s.act = Act::BoardLine;
            s.line = Chance(50) ? "" : "  ";
            lines.push_back(std::move(s));
        }
        if (kind >= 87) AddBadBlockLine(lines);
        std::shuffle(lines.begin(), lines.end(), rng_);

        Push(Command("BOARD"), Act::BoardOpen, p.misuse);
        for (Step& s : lines) Push(std::move(s));
        Push(Command("DONE"), Act::Done, p.misuse || !model_.started);
    }

    void AddBadBlockLine(std::vector<Step>& lines) {
        Step s;
        s.act = Act::BoardLine;
        s.misuse = true;
        s.block.type = BlockLine::Invalid;
        const std::vector<std::string> bad = {
            "1,1",
            "1,1,1,1",
            "a,b,1",
            "1,1,",
            "TURN 1,1",
            "DONE x",
            "BOARD",
            ",,",
            "1,1,x",
            "\x01"
            "1,1,1",
            "DONE\x00"s,
            "END 1",
            "16,0,1",
            "-1,3,2",
            "4294967296,0,1",
            "0,2147483648,2",
            "1,1,0",
            "1,1,4",
            "1,1,-1",
            "1,1,99999999999999999999",
            "1,1,4294967297",
            "1,1,257",
            "3,3,2\xff",
            "1,1,1\x00"s,
            "7,7,1 2",
            std::string(kLong, '5') + ",1,1",
            "1,1," + std::string(kLong, '0') + "4",
        };
        if (Chance(25) && !lines.empty()) {
            // The same cell twice.
            const Step& twin =
                lines[static_cast<std::size_t>(Rand(static_cast<int>(lines.size())))];
            if (twin.block.type == BlockLine::Stone) {
                s.block = {BlockLine::Stone, twin.block.cell, 1 + Rand(2)};
                s.line = Xy(twin.block.cell) + "," + std::to_string(s.block.who);
                lines.push_back(std::move(s));
                return;
            }
        }
        s.line = Pick(bad);
        lines.push_back(std::move(s));
    }

    std::mt19937_64 rng_;
    const Model& model_;
    std::deque<Step> queue_;
    int highSkillLeft_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Running sessions.

struct Figures {
    int sessions = 0;
    long commands = 0;  // a BOARD block with its lines and DONE is one
    long lines = 0;
    long misuse = 0;
    long brainMoves = 0;
    long opponentStones = 0;
    long highSkillMoves = 0;
    long answers[6] = {};  // by Kind
    long bytesSent = 0;
    long longLines = 0;
    long binaryLines = 0;
    long gamesOverRefused = 0;
    long brainFives = 0;
    long allDeadPositions = 0;
    long ruleRefused = 0;
};

bool IsMoveText(const std::string& a, int& cell) {
    const std::size_t comma = a.find(',');
    if (comma == std::string::npos) return false;
    const std::string xs = a.substr(0, comma), ys = a.substr(comma + 1);
    for (const std::string& t : {xs, ys})
        if (t.empty() || t.size() > 2 ||
            !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (t.size() == 2 && t[0] == '0'))
            return false;
    const int x = std::stoi(xs), y = std::stoi(ys);
    if (x > 15 || y > 15) return false;
    cell = y * kSide + x;
    return true;
}

// Whether `answer` is what the model expects; the reason when it is not.
std::string Mismatch(const Expected& e, const std::string& answer) {
    switch (e.kind) {
        case Kind::Nothing:
            return "";
        case Kind::Ok:
            return answer == "OK" ? "" : "expected OK";
        case Kind::About:
            return answer == std::string(kAbout) + ", mode=\"" + e.word + "\""
                       ? ""
                       : "expected the ABOUT line";
        case Kind::Unknown:
            return answer == "UNKNOWN " + Echoed(e.word)
                       ? ""
                       : "expected UNKNOWN " + Shown(Echoed(e.word));
        case Kind::Error: {
            if (answer.rfind("ERROR ", 0) != 0) return "expected ERROR <reason>";
            const std::string reason = answer.substr(6);
            // A reason is a short plain text, never an echo of the bytes received.
            if (reason.empty() || reason.size() > 200 ||
                !std::all_of(reason.begin(), reason.end(),
                             [](char c) { return c >= 0x20 && c < 0x7f; }))
                return "ERROR without a short plain reason";
            return "";
        }
        case Kind::Move: {
            int cell = -1;
            if (!IsMoveText(answer, cell)) return "expected a move x,y with 0 <= x, y <= 15";
            if (!e.cellWasEmpty) return "the literal engine played an occupied cell";
            if (cell != e.cell) return "expected the literal engine's move " + Xy(e.cell);
            return "";
        }
    }
    return "?";
}

bool IsBinary(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 ? c != '\t' : u >= 0x7f;
    });
}

// One session: the lines go to the handlers in memory and, when `throughPipes`, to the real
// program too. Everything is checked after every line; the first difference ends the session
// with a failure that names the seed, the line and both answers.
void RunSession(std::uint64_t seed, int commands, bool throughPipes, Figures& f) {
    const int initialSkill = 1 + static_cast<int>(seed % 2);
    Model model(initialSkill);
    Generator gen(seed, model);
    Brain::Session memory;
    memory.skill = initialSkill;
    std::optional<BrainProcess> brain;
    if (throughPipes) {
        brain.emplace(initialSkill);
        ASSERT_TRUE(brain->Started()) << "could not start " << PBRAIN_PENTIX_PATH;
    }
    ++f.sessions;
    std::deque<std::string> recent;  // the last lines, for a failure message

    auto context = [&](int i) {
        std::string s = "seed " + std::to_string(seed) + ", line " + std::to_string(i) +
                        (throughPipes ? " (pipes)" : " (memory)") + "; the lines before:\n";
        for (const std::string& r : recent) s += "  " + r + "\n";
        return s;
    };

    // A BOARD block counts as one command; the last one is sent whole.
    for (int i = 0, sent = 0; sent < commands || gen.InBlock(); ++i) {
        const Step step = gen.Next();
        if (step.act != Act::BoardLine && step.act != Act::Done) ++sent, ++f.commands;
        const char* ending = gen.Ending();
        recent.push_back(Shown(step.line));
        if (recent.size() > 12) recent.pop_front();
        const int skillBefore = model.skill;
        const Expected expected = model.Apply(step);

        ++f.lines;
        f.misuse += step.misuse;
        f.bytesSent += static_cast<long>(step.line.size() + std::strlen(ending));
        f.longLines += step.line.size() >= kLong;
        f.binaryLines += IsBinary(step.line);
        ++f.answers[static_cast<int>(expected.kind)];

        std::ostringstream out;
        Brain::HandleLine(memory, step.line, out);
        const std::string inMemory = out.str();

        std::string answer;
        if (throughPipes) {
            ASSERT_TRUE(brain->Send(step.line + ending))
                << "the brain stopped reading; " << context(i);
            if (expected.kind != Kind::Nothing) {
                const std::optional<std::string> line = brain->Receive();
                ASSERT_TRUE(line.has_value())
                    << "no answer (expected " << KindName(expected.kind) << ") within "
                    << kAnswerTimeoutMs << " ms; " << context(i);
                answer = *line;
            }
            ASSERT_EQ(inMemory, expected.kind == Kind::Nothing ? "" : answer + "\n")
                << "the program and the handlers differ; " << context(i);
        } else {
            ASSERT_TRUE(inMemory.empty() || inMemory.find('\n') == inMemory.size() - 1)
                << "more than one answer line: " << Shown(inMemory) << "; " << context(i);
            if (!inMemory.empty()) answer = inMemory.substr(0, inMemory.size() - 1);
            if (expected.kind == Kind::Nothing) {
                ASSERT_EQ(inMemory, "") << "an answer to a line that gets none; " << context(i);
            }
        }

        const std::string why = Mismatch(expected, answer);
        ASSERT_EQ(why, "") << "answer " << Shown(answer) << "; " << context(i);

        // The engine behind the handlers holds exactly the model's position.
        if (model.started) {
            const Engine::TBoard board = Reference::Board();
            for (int c = 0; c < kCells; ++c)
                ASSERT_EQ(memory.game->At(c), board[c])
                    << "the position differs from the model at " << c << "; " << context(i);
        }
        if (expected.kind == Kind::Move) {
            ++f.brainMoves;
            f.highSkillMoves += skillBefore > 2;
        }
        if (step.act == Act::Turn && expected.kind == Kind::Move) ++f.opponentStones;
    }

    // The end: END (sometimes inside an open BOARD block) or the end of the input.
    const int how = static_cast<int>(seed % 3);
    if (how == 1 && !model.inBlock) {
        ++f.commands, ++f.lines;
        std::ostringstream out;
        Brain::HandleLine(memory, "BOARD", out);
        EXPECT_EQ(out.str(), "");
        if (throughPipes) {
            ASSERT_TRUE(brain->Send("BOARD\n"));
        }
    }
    if (how != 2) {
        ++f.commands, ++f.lines;
        std::ostringstream out;
        Brain::HandleLine(memory, "END", out);
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(memory.ended);
        if (throughPipes) {
            ASSERT_TRUE(brain->Send(std::string("END") + gen.Ending()));
        }
    }
    f.gamesOverRefused += model.gamesOverRefused;
    f.brainFives += model.brainFives;
    f.allDeadPositions += model.allDeadPositions;
    f.ruleRefused += model.ruleRefused;
    if (!throughPipes) return;
    const BrainProcess::Exit e = brain->Wait();
    EXPECT_TRUE(e.finished) << "the brain did not exit; seed " << seed;
    EXPECT_EQ(e.signal, 0) << "the brain ended by signal " << e.signal << "; seed " << seed;
    EXPECT_EQ(e.code, 0) << "seed " << seed;
    EXPECT_EQ(e.rest, "") << "output after the last answer; seed " << seed;
    EXPECT_EQ(e.errors, "") << "seed " << seed;
}

void Report(const char* title, const Figures& f) {
    std::printf(
        "%s: %d sessions, %ld commands in %ld lines (%ld bytes), %ld misuse lines, %ld long lines, "
        "%ld lines "
        "with binary bytes; answers: %ld moves (%ld at skill 3-5), %ld OK, %ld ERROR, "
        "%ld UNKNOWN, %ld ABOUT, %ld lines without answer; %ld opponent stones played, "
        "%ld moves or positions refused as finished games, %ld moves where every line is dead, "
        "%ld moves refused under a rule not played, %ld fives by the brain\n",
        title, f.sessions, f.commands, f.lines, f.bytesSent, f.misuse, f.longLines, f.binaryLines,
        f.brainMoves, f.highSkillMoves, f.answers[static_cast<int>(Kind::Ok)],
        f.answers[static_cast<int>(Kind::Error)], f.answers[static_cast<int>(Kind::Unknown)],
        f.answers[static_cast<int>(Kind::About)], f.answers[static_cast<int>(Kind::Nothing)],
        f.opponentStones, f.gamesOverRefused, f.allDeadPositions, f.ruleRefused, f.brainFives);
    std::fflush(stdout);
    testing::Test::RecordProperty("sessions", f.sessions);
    testing::Test::RecordProperty("commands", static_cast<int>(f.commands));
    testing::Test::RecordProperty("lines", static_cast<int>(f.lines));
    testing::Test::RecordProperty("misuse_lines", static_cast<int>(f.misuse));
    testing::Test::RecordProperty("brain_moves", static_cast<int>(f.brainMoves));
}

TEST(BrainAbuseTest, RandomSessionsThroughPipes) {
    Figures f;
    for (std::uint64_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        RunSession(seed, 500, true, f);
        if (HasFatalFailure()) break;
    }
    Report("pipes", f);
    if (HasFailure()) return;
    // The generator reached what it is for.
    EXPECT_GT(f.brainMoves, 500);
    EXPECT_GT(f.misuse, 800);
    EXPECT_GT(f.longLines, 20);
    EXPECT_GT(f.binaryLines, 100);
    EXPECT_GT(f.highSkillMoves, 10);
    EXPECT_GT(f.gamesOverRefused, 20);
    EXPECT_GT(f.allDeadPositions, 0);
    EXPECT_GT(f.ruleRefused, 0);
    EXPECT_GT(f.brainFives, 20);
}

TEST(BrainAbuseTest, RandomSessionsInMemory) {
    Figures f;
    for (std::uint64_t seed = 101; seed <= 104; ++seed) {
        RunSession(seed, 500, false, f);
        if (HasFatalFailure()) break;
    }
    Report("memory", f);
    if (HasFailure()) return;
    EXPECT_GT(f.brainMoves, 300);
}

}  // namespace
