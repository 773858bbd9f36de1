#include "brain/Protocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <streambuf>

#include "engine/EngineTypes.h"
#include "engine/Renju.h"

namespace Brain {

namespace {

using Clock = std::chrono::steady_clock;

// Words of unknown commands are echoed this far.
constexpr std::size_t kMaxEchoBytes = 32;

// Unknown commands that open a block of lines ending in DONE.
constexpr std::string_view kBlockCommands[] = {"SWAP2BOARD", "YXBOARD"};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A short printable form of a word received, for UNKNOWN: no control bytes or NULs, no invalid
// text, no long echo.
std::string Printable(std::string_view word) {
    std::string shown(word.substr(0, kMaxEchoBytes));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return shown;
}

// A whole decimal integer, optionally negative, nothing else.
std::optional<long long> ParseInt(std::string_view s) {
    s = Trim(s);
    if (s.empty()) return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Comma-separated integers; nullopt when any field is not an integer or the count differs.
std::optional<std::vector<long long>> ParseInts(std::string_view s, std::size_t count) {
    std::vector<long long> values;
    while (true) {
        const std::size_t comma = s.find(',');
        const auto value = ParseInt(s.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos || values.size() > count) break;
        s.remove_prefix(comma + 1);
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

bool OnBoard(const Session& session, long long x, long long y) {
    return x >= 0 && x < session.width && y >= 0 && y < session.height;
}

int CellOf(const Session& session, long long x, long long y) {
    return static_cast<int>(y * session.width + x);
}

void Answer(std::ostream& out, std::string_view text) {
    out << text << '\n' << std::flush;
}

void Error(std::ostream& out, std::string_view reason) {
    out << "ERROR " << reason << '\n' << std::flush;
}

bool SupportedRule(long long rule) {
    return rule == Engine::wrFiveOrMore || rule == Engine::wrExactlyFive || rule == Engine::wrRenju;
}

// A side has won under the rule in play.
bool Won(const Game& game) {
    const Engine::TGameState state = game.State();
    return state == Engine::TGameState::gsComputerFive || state == Engine::TGameState::gsHumanFive;
}

// The game can go on: a cell is empty and nobody has won, whatever lines are left.
bool Playable(const Game& game) {
    return !Won(game) && game.HasEmptyCell();
}

struct Stone {
    int cell;
    bool own;
};

std::vector<Stone> StonesOf(const Game& game) {
    std::vector<Stone> stones;
    for (int cell = 0; cell < game.CellCount(); ++cell)
        if (game.At(cell) != Engine::TCellCode::ccEmpty)
            stones.push_back({cell, game.At(cell) == Engine::TCellCode::ccComputer});
    return stones;
}

// The engine could not build a position: said on stderr, never on the protocol channel, and
// answered with an ERROR; the session keeps the game it had.
void EngineFailure(Session& session, std::ostream& out) {
    std::ostream& log = session.log != nullptr ? *session.log : std::cerr;
    log << "pbrain-pentix: internal error: the engine's line table is inconsistent\n" << std::flush;
    Error(out, "internal engine error");
}

// Replaces the session's game by one of that board and the session's rule holding exactly
// `stones`. On an engine failure the game stays as it was and the failure is answered.
bool SetPosition(Session& session, int width, int height, const std::vector<Stone>& stones,
                 std::ostream& out) {
    const auto rule = SupportedRule(session.rule) ? static_cast<Engine::TWinRule>(session.rule)
                                                  : Engine::wrFiveOrMore;
    std::unique_ptr<Game> game =
        session.makeGame(width, height, rule, session.ownIsBlack.value_or(false));
    if (!game) {
        EngineFailure(session, out);
        return false;
    }
    for (const Stone& s : stones) game->Place(s.cell, s.own);
    session.game = std::move(game);
    session.width = width;
    session.height = height;
    return true;
}

// Whether the game must be made again to play under the session's rule and colours.
bool Stale(const Session& session) {
    const Game& game = *session.game;
    return game.Rule() != session.rule ||
           (game.Rule() == Engine::wrRenju && game.OwnIsBlack() != session.ownIsBlack);
}

// The first stone of a game, on the empty board, tells who is black. False, with the colours
// as they were, on an engine failure (answered).
bool FirstStone(Session& session, bool own, std::ostream& out) {
    const std::optional<bool> black = session.ownIsBlack;
    session.ownIsBlack = own;
    if (!Stale(session) || SetPosition(session, session.width, session.height, {}, out))
        return true;
    session.ownIsBlack = black;
    return false;
}

// Before a move: the rule must be one the brain plays, and the game is brought to it.
bool ReadyToMove(Session& session, std::ostream& out) {
    if (!SupportedRule(session.rule)) {
        Error(out, "unsupported rule " + std::to_string(session.rule) +
                       ": only 0 (five or more), 1 (exactly five) and 4 (renju)");
        return false;
    }
    if (!Stale(session)) return true;
    return SetPosition(session, session.width, session.height, StonesOf(*session.game), out);
}

constexpr std::string_view kNoLegalMove = "no legal move: every empty cell is forbidden for black";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Under a skill: the game's search at that depth, or lower when the time is short. Depth d + 1
// is searched only when the last depth's time, times the measured growth from one depth to the
// next, fits what is left of the budget; the answer is the game's own move at the depth chosen.
Game::Reply SkillMove(Session& session, int empty, int& depth) {
    Game& game = *session.game;
    const int skill = ClampSkill(session.skill);
    const double budget = SkillBudget(session.limits, empty);
    depth = session.limits.turn == 0 ? kMinSkill : skill;
    if (depth == kMinSkill || budget == std::numeric_limits<double>::infinity())
        return game.Search(depth);
    // Until measured, a depth costs six times the one before.
    if (session.branching == 0) session.branching = 6;
    const Clock::time_point start = Clock::now();
    double last = 0;
    for (int d = kMinSkill;; ++d) {
        const Clock::time_point t = Clock::now();
        const Game::Reply reply = game.Search(d);
        const double took = Seconds(Clock::now() - t);
        // Searches shorter than 20 us tell more about the clock than about the search.
        if (last > 20e-6) {
            const double growth = took / last;
            session.branching =
                growth > session.branching ? growth : (session.branching * 3 + growth) / 4;
        }
        last = took;
        const double spent = Seconds(Clock::now() - start);
        if (d == skill || spent + took * session.branching > budget) {
            depth = d;
            return reply;
        }
        game.Remove(reply.cell, true);
    }
}

std::string Coordinates(const Game& game, int cell) {
    return std::to_string(cell % game.Width()) + ',' + std::to_string(cell / game.Width());
}

std::string ScoreText(int score) {
    if (Search::IsMate(score)) {
        const int plies = Search::MatePlies(score);
        return plies > 0 ? "win in " + std::to_string(plies) : "loss in " + std::to_string(-plies);
    }
    return std::to_string(score);
}

Search::TRule SearchRule(Engine::TWinRule rule) {
    if (rule == Engine::wrExactlyFive) return Search::TRule::ExactFive;
    if (rule == Engine::wrRenju) return Search::TRule::Renju;
    return Search::TRule::Freestyle;
}

// Makes the tournament search, its tables and its transposition table, before any clock runs.
void PrepareSearch(Session& session) {
    if (session.skill != kTournament) return;
    const std::size_t bytes = TableBytes(session.maxMemory);
    if (!session.search)
        session.search = std::make_unique<Search::TSearch>(bytes);
    else
        session.search->ResizeTable(bytes);
}

// The tournament search's move on the game's position, placed on the board.
int TournamentMove(Session& session, int empty, std::ostream& out) {
    const Clock::time_point asked = Clock::now();
    PrepareSearch(session);
    Game& game = *session.game;
    Search::TSearch& search = *session.search;
    // Colour 0 moves first; only renju tells the colours apart.
    const int own = game.Rule() == Engine::wrRenju && !game.OwnIsBlack() ? 1 : 0;
    // The position is laid anew each move: some microseconds.
    search.NewBoard(game.Width(), game.Height(), SearchRule(game.Rule()));
    for (int c = 0; c < game.CellCount(); ++c) {
        const Engine::TCellCode code = game.At(c);
        if (code == Engine::TCellCode::ccComputer)
            search.Place(c, own);
        else if (code == Engine::TCellCode::ccHuman)
            search.Place(c, 1 - own);
    }
    const MoveBudget budget = TournamentBudget(session.limits, empty);
    const auto at = [&](double seconds) {
        return asked +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    auto report = [&](const Search::TIteration& it) {
        if (!session.messages) return;
        out << "MESSAGE depth " << it.depth << " score " << ScoreText(it.score) << " nodes "
            << it.nodes << " nps "
            << static_cast<long long>(static_cast<double>(it.nodes) / std::max(it.seconds, 1e-6))
            << " pv";
        for (int cell : it.pv) out << ' ' << Coordinates(game, cell);
        out << '\n';
    };
    Search::TResult result = search.Think(own, {at(budget.soft), at(budget.hard)}, report);
    // The game's own judge of the cell has the last word.
    if (result.cell < 0 || !game.Legal(result.cell, true)) {
        result.cell = -1;
        for (int c = 0; c < game.CellCount() && result.cell < 0; ++c)
            if (game.Legal(c, true)) result.cell = c;
    }
    if (session.messages && result.forced)
        out << "MESSAGE at once: score " << ScoreText(result.score) << '\n';
    game.Place(result.cell, true);
    return result.cell;
}

// The brain's move on a playable position: the search of the mode while a line can still be won,
// else the empty cell the engine values most (the lowest of equal ones). Black under renju with
// every empty cell forbidden still answers, with the most valued of them, so that the manager
// judges the foul at once instead of waiting for a move that never comes.
void Move(Session& session, std::ostream& out) {
    Game& game = *session.game;
    int cell = -1, depth = 0;
    std::int32_t score = 0;
    const bool legal = game.HasLegalCell(true);
    if (legal && game.State() == Engine::TGameState::gsGoesOn) {
        int empty = 0;
        for (int c = 0; c < game.CellCount(); ++c)
            empty += game.At(c) == Engine::TCellCode::ccEmpty;
        if (session.skill == kTournament) {
            cell = TournamentMove(session, empty, out);
            out << cell % game.Width() << ',' << cell / game.Width() << '\n' << std::flush;
            return;
        }
        const Game::Reply reply = SkillMove(session, empty, depth);
        cell = reply.cell;
        score = reply.score;
    } else {
        for (int c = 0; c < game.CellCount(); ++c) {
            if (legal ? !game.Legal(c, true) : game.At(c) != Engine::TCellCode::ccEmpty) continue;
            const std::int32_t value = game.Value(c, true);
            if (cell < 0 || value > score) cell = c, score = value;
        }
        game.Place(cell, true);
    }
    if (!legal)
        out << "MESSAGE " << kNoLegalMove << '\n';
    else if (session.messages) {
        if (depth > 0)
            out << "MESSAGE depth " << depth << " score " << score << '\n';
        else
            out << "MESSAGE no line can be won: the most valued empty cell, " << score << '\n';
    }
    out << cell % game.Width() << ',' << cell / game.Width() << '\n' << std::flush;
}

bool NewGame(Session& session, int width, int height, std::ostream& out) {
    const std::optional<bool> black = session.ownIsBlack;
    session.ownIsBlack.reset();
    if (!SetPosition(session, width, height, {}, out)) {
        session.ownIsBlack = black;
        return false;
    }
    session.started = true;
    return true;
}

void StartWithSize(Session& session, std::optional<std::vector<long long>> size,
                   std::string_view command, std::ostream& out) {
    if (!size) return Error(out, "malformed " + std::string(command));
    for (long long side : *size)
        if (side < Engine::kMinBoardSide || side > Engine::kMaxBoardSide)
            return Error(out, "unsupported board size");
    const auto width = static_cast<int>(size->front()), height = static_cast<int>(size->back());
    // Renju's tables before the answer, while no clock runs: the rule comes only after START,
    // and a first move that made them would take some milliseconds.
    Renju::TRenjuBoard::Prepare();
    if (!NewGame(session, width, height, out)) return;
    PrepareSearch(session);
    Answer(out, "OK");
}

void HandleStart(Session& session, std::string_view args, std::ostream& out) {
    StartWithSize(session, ParseInts(args, 1), "START", out);
}

void HandleRectStart(Session& session, std::string_view args, std::ostream& out) {
    StartWithSize(session, ParseInts(args, 2), "RECTSTART", out);
}

void HandleRestart(Session& session, std::string_view, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    if (NewGame(session, session.width, session.height, out)) Answer(out, "OK");
}

void HandleBegin(Session& session, std::string_view, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    if (!ReadyToMove(session, out)) return;
    if (!StonesOf(*session.game).empty()) return Error(out, "BEGIN needs an empty board");
    if (!FirstStone(session, true, out)) return;
    Move(session, out);
}

void HandleTurn(Session& session, std::string_view args, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    const auto xy = ParseInts(args, 2);
    if (!xy) return Error(out, "malformed TURN: expected TURN x,y");
    const long long x = (*xy)[0], y = (*xy)[1];
    if (!OnBoard(session, x, y)) return Error(out, "coordinates off the board");
    if (!ReadyToMove(session, out)) return;
    if (!Playable(*session.game)) return Error(out, "the game is over");
    const int cell = CellOf(session, x, y);
    if (session.game->At(cell) != Engine::TCellCode::ccEmpty) return Error(out, "cell is occupied");
    const std::optional<bool> black = session.ownIsBlack;
    if (StonesOf(*session.game).empty() && !FirstStone(session, false, out)) return;
    Game& played = *session.game;
    played.Place(cell, false);
    // A five, or the last empty cell: the brain has no move, and the stone is taken back so
    // that an error leaves the position as it was.
    if (!Playable(played)) {
        played.Remove(cell, false);
        if (!black) session.ownIsBlack.reset();
        return Error(out, "that move ends the game");
    }
    Move(session, out);
}

void HandleTakeback(Session& session, std::string_view args, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    const auto xy = ParseInts(args, 2);
    if (!xy) return Error(out, "malformed TAKEBACK: expected TAKEBACK x,y");
    const long long x = (*xy)[0], y = (*xy)[1];
    if (!OnBoard(session, x, y)) return Error(out, "coordinates off the board");
    const int cell = CellOf(session, x, y);
    const Engine::TCellCode code = session.game->At(cell);
    if (code == Engine::TCellCode::ccEmpty) return Error(out, "no stone on that cell");
    session.game->Remove(cell, code == Engine::TCellCode::ccComputer);
    // Back to the empty board: the next first stone tells the colours again.
    if (StonesOf(*session.game).empty()) session.ownIsBlack.reset();
    Answer(out, "OK");
}

void OpenBlock(Session& session, std::string command) {
    session.readingBoard = true;
    session.blockCommand = std::move(command);
    session.boardLines.clear();
    session.boardBytes = 0;
    session.boardOverflow = false;
    session.boardLineTooLong = false;
}

void HandleBoard(Session& session, std::string_view, std::ostream&) {
    OpenBlock(session, "");
}

// Who is black after a BOARD block, which the brain is to answer: the brain when both sides
// have as many stones (none at all included), the opponent when it has one more. Only a count
// that fits neither leaves the order, in which managers list the stones as played.
bool BrainIsBlack(const std::vector<Stone>& stones) {
    const auto own =
        std::count_if(stones.begin(), stones.end(), [](const Stone& s) { return s.own; });
    const auto theirs = static_cast<std::ptrdiff_t>(stones.size()) - own;
    if (own == theirs) return true;
    if (theirs == own + 1) return false;
    return stones.front().own;
}

// DONE after BOARD: the lines replace the position as a whole, or not at all.
void FinishBoard(Session& session, std::ostream& out) {
    session.readingBoard = false;
    std::vector<std::string> lines;
    lines.swap(session.boardLines);
    if (!session.blockCommand.empty())
        return Answer(out, "UNKNOWN " + Printable(session.blockCommand));
    if (session.boardLineTooLong) return Error(out, "line too long");
    if (!session.started) return Error(out, "no board: send START first");
    if (session.boardOverflow) return Error(out, "too many BOARD lines");
    if (!ReadyToMove(session, out)) return;

    std::vector<Stone> stones;
    std::vector<bool> taken(static_cast<std::size_t>(session.width * session.height));
    for (const std::string& line : lines) {
        const auto fields = ParseInts(line, 3);
        if (!fields) return Error(out, "malformed BOARD line: expected x,y,who");
        const long long x = (*fields)[0], y = (*fields)[1], who = (*fields)[2];
        if (!OnBoard(session, x, y)) return Error(out, "coordinates off the board");
        if (who < 1 || who > 3) return Error(out, "malformed BOARD line: who must be 1, 2 or 3");
        if (who == 3) continue;
        const int cell = CellOf(session, x, y);
        if (taken[static_cast<std::size_t>(cell)]) return Error(out, "cell is occupied");
        taken[static_cast<std::size_t>(cell)] = true;
        stones.push_back({cell, who == 1});
    }

    // Try the new position; put the old one back if it cannot be played on.
    const std::vector<Stone> previous = StonesOf(*session.game);
    const std::optional<bool> previousBlack = session.ownIsBlack;
    session.ownIsBlack = BrainIsBlack(stones);
    if (!SetPosition(session, session.width, session.height, stones, out)) {
        session.ownIsBlack = previousBlack;
        return;
    }
    if (!Playable(*session.game)) {
        // The old position was built before, so building it again cannot fail.
        session.ownIsBlack = previousBlack;
        SetPosition(session, session.width, session.height, previous, out);
        return Error(out, "the game is over in that position");
    }
    Move(session, out);
}

void HandleDone(Session&, std::string_view, std::ostream& out) {
    Error(out, "DONE without BOARD");
}

void HandleInfo(Session& session, std::string_view args, std::ostream&) {
    // Managers read no answer to INFO, so nothing is written, not even for a bad value.
    args = Trim(args);
    const std::size_t space = args.find_first_of(" \t");
    if (space == std::string_view::npos) return;
    const std::string key = Upper(args.substr(0, space));
    const auto value = ParseInt(args.substr(space + 1));
    if (!value) return;
    if (key == "SKILL") session.skill = ClampSkill(*value);
    if (key == "RULE") session.rule = *value;
    if (*value < 0) return;  // no time is negative
    if (key == "TIMEOUT_TURN") session.limits.turn = *value;
    if (key == "TIMEOUT_MATCH") session.limits.match = *value;
    if (key == "TIME_LEFT") session.limits.left = *value;
    if (key == "MAX_MEMORY") {
        session.maxMemory = *value;
        if (session.search) PrepareSearch(session);
    }
}

void HandleAbout(Session& session, std::string_view, std::ostream& out) {
    const std::string mode = session.skill == kTournament
                                 ? std::string("tournament")
                                 : "skill " + std::to_string(ClampSkill(session.skill));
    Answer(out, "name=\"pentix\", version=\"" PENTIX_VERSION
                "\", author=\"the Pentix authors\", country=\"-\", mode=\"" +
                    mode + "\"");
}

void HandleEnd(Session& session, std::string_view, std::ostream&) {
    session.ended = true;
}

using Handler = void (*)(Session&, std::string_view, std::ostream&);

struct Command {
    std::string_view name;
    Handler handler;
    bool takesArguments;
};

constexpr Command kCommands[] = {
    {"START", HandleStart, true},      {"RECTSTART", HandleRectStart, true},
    {"RESTART", HandleRestart, false}, {"BEGIN", HandleBegin, false},
    {"TURN", HandleTurn, true},        {"TAKEBACK", HandleTakeback, true},
    {"BOARD", HandleBoard, false},     {"DONE", HandleDone, false},
    {"INFO", HandleInfo, true},        {"ABOUT", HandleAbout, false},
    {"END", HandleEnd, false},
};

}  // namespace

int ClampSkill(long long skill) {
    return static_cast<int>(std::clamp<long long>(skill, kMinSkill, kMaxSkill));
}

void HandleLine(Session& session, std::string_view line, std::ostream& out) {
    if (line.size() > kMaxLineBytes) {
        // Answered once: inside a block by the refusal at its DONE.
        if (session.readingBoard)
            session.boardLineTooLong = true;
        else
            Error(out, "line too long");
        return;
    }
    line = Trim(line);
    if (line.empty()) return;
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const std::string_view args =
        space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1));
    const std::string name = Upper(word);

    if (session.readingBoard) {
        if (name == "DONE" && args.empty()) return FinishBoard(session, out);
        if (name == "END" && args.empty()) return HandleEnd(session, args, out);
        if (!session.blockCommand.empty()) return;  // an unknown block is read, not kept
        session.boardBytes += line.size();
        if (session.boardLines.size() < kMaxBoardLines && session.boardBytes <= kMaxBoardBytes)
            session.boardLines.emplace_back(line);
        else
            session.boardOverflow = true;
        return;
    }
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        if (!command.takesArguments && !args.empty())
            return Error(out, "malformed " + name + ": no arguments expected");
        return command.handler(session, args, out);
    }
    for (std::string_view block : kBlockCommands)
        if (name == block) return OpenBlock(session, name);
    Answer(out, "UNKNOWN " + Printable(word));
}

bool ReadLine(std::istream& in, std::string& line, bool& skipLineFeed) {
    // Straight from the stream buffer: a manager may send a gigabyte, and get() per byte would
    // take a minute over it.
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = in.rdbuf();
    line.clear();
    if (buffer == nullptr) return false;
    Traits::int_type c = buffer->sbumpc();
    if (skipLineFeed && c == '\n') c = buffer->sbumpc();
    skipLineFeed = false;
    if (c == Traits::eof()) return false;
    while (c != Traits::eof()) {
        if (c == '\n') return true;
        if (c == '\r') {
            skipLineFeed = true;
            return true;
        }
        // One byte past the limit marks the line as too long; the rest is read and dropped.
        if (line.size() <= kMaxLineBytes) line.push_back(static_cast<char>(c));
        c = buffer->sbumpc();
    }
    return true;
}

int Run(std::istream& in, std::ostream& out, Session& session) {
    std::string line;
    bool skipLineFeed = false;
    while (!session.ended && ReadLine(in, line, skipLineFeed)) HandleLine(session, line, out);
    return 0;
}

double SkillBudget(const TimeLimits& limits, int emptyCells) {
    double budget = std::numeric_limits<double>::infinity();
    // A third of the turn: the manager counts its own overhead.
    if (limits.turn > 0) budget = static_cast<double>(limits.turn) / 3e3;
    if (limits.match > 0 && limits.left >= 0) {
        // An even share of what is left over the moves still to come, at least 15.
        const double moves = std::max(15, emptyCells / 8);
        budget = std::min(budget, static_cast<double>(limits.left) / 1e3 / moves);
    }
    return budget;
}

MoveBudget TournamentBudget(const TimeLimits& limits, int emptyCells) {
    const bool matchClock = limits.match > 0 && limits.left >= 0;
    if (limits.turn == 0) return {0, 0};
    double hard = std::numeric_limits<double>::infinity();
    // A margin under the turn for the pipes, the manager and a loaded machine.
    const auto underTurn = [](double ms) { return std::max(1.0, ms - 30 - ms * 0.05) / 1e3; };
    if (limits.turn > 0)
        hard = underTurn(static_cast<double>(limits.turn));
    else if (!matchClock)
        hard = underTurn(1000);
    if (matchClock) {
        // The stones still to come, about a third of the empty cells, from 12 to 40 moves.
        const double moves = std::clamp(emptyCells / 3, 12, 40);
        const double left = static_cast<double>(limits.left);
        const double share = std::max(0.0, left - 50) / moves;
        hard = std::min(hard, std::min(share * 2.5, std::max(0.0, left / 4 - 30)) / 1e3);
    }
    return {hard * 0.45, hard};
}

std::size_t TableBytes(long long maxMemory) {
    constexpr long long kMiB = 1 << 20;
    // What the process needs besides the table: code, stacks, the search's own arrays.
    constexpr long long kRest = 6 * kMiB;
    if (maxMemory <= 0) return 64 * kMiB;
    return static_cast<std::size_t>(std::clamp(maxMemory - kRest, 0LL, 1024 * kMiB));
}

}  // namespace Brain
