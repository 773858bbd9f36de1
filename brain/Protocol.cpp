#include "Protocol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <istream>
#include <optional>
#include <ostream>

#include "Engine.h"

namespace Brain {

namespace {

constexpr int kBoardSize = 16;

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
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

bool OnBoard(long long x, long long y) {
    return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize;
}

std::uint8_t CellOf(long long x, long long y) {
    return static_cast<std::uint8_t>(y * kBoardSize + x);
}

void Answer(std::ostream& out, std::string_view text) {
    out << text << '\n' << std::flush;
}

void Error(std::ostream& out, std::string_view reason) {
    out << "ERROR " << reason << '\n' << std::flush;
}

void AnswerMove(std::ostream& out, std::uint8_t cell) {
    out << cell % kBoardSize << ',' << cell / kBoardSize << '\n' << std::flush;
}

bool GameOver() {
    return Engine::GameState() != Engine::kGameGoesOn;
}

// The brain's move on the engine's position, which must have the game going on.
void Move(Session& session, std::ostream& out) {
    Engine::SearchDepth = static_cast<std::uint8_t>(ClampSkill(session.skill));
    AnswerMove(out, Engine::ComputerMove());
}

void NewGame(Session& session) {
    Engine::ResetBoard();
    session.started = true;
}

void StartWithSize(Session& session, std::optional<std::vector<long long>> size,
                   std::string_view command, std::ostream& out) {
    if (!size) return Error(out, "malformed " + std::string(command));
    for (long long side : *size)
        if (side != kBoardSize) return Error(out, "unsupported board size");
    NewGame(session);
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
    NewGame(session);
    Answer(out, "OK");
}

void HandleBegin(Session& session, std::string_view, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    for (int cell = 0; cell < Engine::kCellCount; ++cell)
        if (!Engine::IsEmptyCell(static_cast<std::uint8_t>(cell)))
            return Error(out, "BEGIN needs an empty board");
    Move(session, out);
}

void HandleTurn(Session& session, std::string_view args, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    const auto xy = ParseInts(args, 2);
    if (!xy) return Error(out, "malformed TURN: expected TURN x,y");
    const long long x = (*xy)[0], y = (*xy)[1];
    if (!OnBoard(x, y)) return Error(out, "coordinates off the board");
    if (GameOver()) return Error(out, "the game is over");
    const std::uint8_t cell = CellOf(x, y);
    if (!Engine::IsEmptyCell(cell)) return Error(out, "cell is occupied");
    Engine::PlaceStone(cell, false);
    if (GameOver()) {
        // The brain has no move in a finished game; the stone is taken back so that an error
        // leaves the position as it was.
        Engine::RemoveStone(cell, false);
        return Error(out, "that move ends the game");
    }
    Move(session, out);
}

void HandleTakeback(Session& session, std::string_view args, std::ostream& out) {
    if (!session.started) return Error(out, "no board: send START first");
    const auto xy = ParseInts(args, 2);
    if (!xy) return Error(out, "malformed TAKEBACK: expected TAKEBACK x,y");
    const long long x = (*xy)[0], y = (*xy)[1];
    if (!OnBoard(x, y)) return Error(out, "coordinates off the board");
    const std::uint8_t cell = CellOf(x, y);
    if (Engine::IsEmptyCell(cell)) return Error(out, "no stone on that cell");
    Engine::RemoveStone(cell, Engine::Board[cell] == Engine::kComputerStone);
    Answer(out, "OK");
}

void HandleBoard(Session& session, std::string_view, std::ostream&) {
    session.readingBoard = true;
    session.boardLines.clear();
    session.boardOverflow = false;
}

// DONE after BOARD: the lines replace the position as a whole, or not at all.
void FinishBoard(Session& session, std::ostream& out) {
    session.readingBoard = false;
    std::vector<std::string> lines;
    lines.swap(session.boardLines);
    if (!session.started) return Error(out, "no board: send START first");
    if (session.boardOverflow) return Error(out, "too many BOARD lines");

    struct Stone {
        std::uint8_t cell;
        bool own;
    };
    std::vector<Stone> stones;
    bool taken[Engine::kCellCount] = {};
    for (const std::string& line : lines) {
        const auto fields = ParseInts(line, 3);
        if (!fields) return Error(out, "malformed BOARD line: expected x,y,who");
        const long long x = (*fields)[0], y = (*fields)[1], who = (*fields)[2];
        if (!OnBoard(x, y)) return Error(out, "coordinates off the board");
        if (who < 1 || who > 3) return Error(out, "malformed BOARD line: who must be 1, 2 or 3");
        if (who == 3) continue;
        const std::uint8_t cell = CellOf(x, y);
        if (taken[cell]) return Error(out, "cell is occupied");
        taken[cell] = true;
        stones.push_back({cell, who == 1});
    }

    // Try the new position; put the old one back if it cannot be played on.
    std::vector<Stone> previous;
    for (int cell = 0; cell < Engine::kCellCount; ++cell)
        if (!Engine::IsEmptyCell(static_cast<std::uint8_t>(cell)))
            previous.push_back(
                {static_cast<std::uint8_t>(cell), Engine::Board[cell] == Engine::kComputerStone});
    Engine::ResetBoard();
    for (const Stone& s : stones) Engine::PlaceStone(s.cell, s.own);
    if (GameOver()) {
        Engine::ResetBoard();
        for (const Stone& s : previous) Engine::PlaceStone(s.cell, s.own);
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
    if (Upper(args.substr(0, space)) != "SKILL") return;
    if (const auto skill = ParseInt(args.substr(space + 1))) session.skill = ClampSkill(*skill);
}

void HandleAbout(Session&, std::string_view, std::ostream& out) {
    Answer(out, R"(name="pentix", version="2.1", author="the Pentix authors", country="-")");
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
        if (session.boardLines.size() < kMaxBoardLines)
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
    out << "UNKNOWN " << word << '\n' << std::flush;
}

bool ReadLine(std::istream& in, std::string& line, bool& skipLineFeed) {
    line.clear();
    std::istream::int_type c = in.get();
    if (skipLineFeed && c == '\n') c = in.get();
    skipLineFeed = false;
    if (c == std::istream::traits_type::eof()) return false;
    while (c != std::istream::traits_type::eof()) {
        if (c == '\n') return true;
        if (c == '\r') {
            skipLineFeed = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = in.get();
    }
    return true;
}

int Run(std::istream& in, std::ostream& out, Session& session) {
    std::string line;
    bool skipLineFeed = false;
    while (!session.ended && ReadLine(in, line, skipLineFeed)) HandleLine(session, line, out);
    return 0;
}

}  // namespace Brain
