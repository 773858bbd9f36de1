// The brain's protocol on any input. Every answer is a well-formed line; in the structured mode
// (first byte odd) the input is turned into commands whose effect a model of the board follows,
// and every move the brain answers must lie on the board, on a cell the model holds empty.
// In the raw mode the rest of the input is sent as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "brain/Protocol.h"

namespace {

// Aborts in every build, unlike assert, so a fuzzer sees a broken rule as a crash; the detail,
// often the offending answer, is printed first.
void Check(bool ok, const char* what, const std::string& detail = {}) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s: %s\n", what, detail.c_str());
        std::abort();
    }
}

// The whole line must match, with at most two digits a number and no leading zero, so "7,12"
// passes while "07,12" and "100,3" do not, and stoi cannot overflow. x and y are set only when the
// result is true.
bool IsMove(const std::string& line, int& x, int& y) {
    static const std::regex move("(0|[1-9][0-9]?),(0|[1-9][0-9]?)");
    std::smatch m;
    if (!std::regex_match(line, m, move)) return false;
    x = std::stoi(m[1]);
    y = std::stoi(m[2]);
    return true;
}

// The answer lines a brain may write.
void CheckWellFormed(const std::string& out) {
    static const std::regex line(
        "OK|(0|[1-9][0-9]?),(0|[1-9][0-9]?)|ERROR [ -~]+|UNKNOWN [ -~]*|MESSAGE [ -~]+|"
        "name=\"pentix\", version=\"[0-9.]+\", author=\"[^\"]+\", country=\"[^\"]+\", "
        "mode=\"(tournament|skill [1-5])\"");
    // Silence is allowed. For anything else this also makes the loop below sound: with a final
    // line feed, find succeeds for every line. An empty line fits none of the alternatives and
    // fails.
    Check(out.empty() || out.back() == '\n', "an answer without its line end", out);
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t lf = out.find('\n', pos);
        const std::string l = out.substr(pos, lf - pos);
        Check(std::regex_match(l, line), "a malformed answer", l);
        pos = lf + 1;
    }
}

// The answer without MESSAGE lines.
std::vector<std::string> Lines(const std::string& out) {
    // MESSAGE lines may accompany any answer, so they are dropped here and the callers can count
    // the answers proper.
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("MESSAGE ", 0) != 0) lines.push_back(l);
    return lines;
}

// What the brain's board should hold, as far as the checks need it: a cell is y * width + x, so
// 3,2 on a board 7 wide is 17. Colours are not kept, as only occupancy is tested.
struct Model {
    bool started = false;
    int width = 0, height = 0;
    std::set<int> stones;  // cells, either side
};

class Driver {
  public:
    Driver() { session_.skill = 1; }

    // Sends one line; returns the answer's lines, after checking their form.
    std::vector<std::string> Send(const std::string& line) {
        std::ostringstream out;
        Brain::HandleLine(session_, line, out);
        CheckWellFormed(out.str());
        return Lines(out.str());
    }

    // A move answered to a command: on the board and on an empty cell; recorded.
    void ExpectMoveOrError(const std::vector<std::string>& answer, bool& moved) {
        // The caller must already have entered the stones its command places, or an answer on top
        // of one of them would pass. An ERROR leaves the model alone, so the caller then takes its
        // own stones out again.
        moved = false;
        Check(answer.size() == 1, "not one answer to a move", std::to_string(answer.size()));
        int x, y;
        if (!IsMove(answer[0], x, y)) {
            Check(answer[0].rfind("ERROR ", 0) == 0, "neither a move nor an error", answer[0]);
            return;
        }
        Check(model_.started, "a move before START");
        Check(x < model_.width && y < model_.height, "a move off the board", answer[0]);
        const int cell = y * model_.width + x;
        Check(!model_.stones.count(cell), "a move on an occupied cell", answer[0]);
        model_.stones.insert(cell);
        moved = true;
    }

    void Structured(const std::uint8_t* data, std::size_t size) {
        std::size_t i = 0;
        // Once the bytes run out this yields 0, so a command begun near the end still gets all its
        // arguments; the loop then stops before another step.
        auto next = [&]() -> unsigned { return i < size ? data[i++] : 0; };
        for (int step = 0; step < 48 && i < size; ++step) {
            const unsigned op = next() % 8;
            // The first step lands here whatever its byte, so the later branches have a board and
            // never take a remainder by a zero width or height.
            if (op == 0 || !model_.started) {
                // Sides run from 5 to 22. Bytes 0, 10, 1, 2 give op 0, w = 15, an odd draw and h =
                // 7, hence "RECTSTART 15,7"; an even third byte makes the board square without
                // drawing a fourth.
                const int w = 5 + int(next() % 18), h = next() % 2 ? 5 + int(next() % 18) : w;
                const auto answer =
                    Send(w == h ? "START " + std::to_string(w)
                                : "RECTSTART " + std::to_string(w) + "," + std::to_string(h));
                Check(answer == std::vector<std::string>{"OK"}, "START refused");
                model_ = {true, w, h, {}};
            } else if (op <= 3) {
                const int x = int(next() % unsigned(model_.width)),
                          y = int(next() % unsigned(model_.height));
                const int cell = y * model_.width + x;
                const bool occupied = model_.stones.count(cell) != 0;
                const auto answer = Send("TURN " + std::to_string(x) + "," + std::to_string(y));
                if (occupied) {
                    Check(answer.size() == 1 && answer[0].rfind("ERROR ", 0) == 0,
                          "TURN on a stone accepted");
                    continue;
                }
                // Entered before the answer is checked, so that a reply on this very cell counts
                // as occupied.
                model_.stones.insert(cell);
                bool moved;
                ExpectMoveOrError(answer, moved);
                if (!moved) model_.stones.erase(cell);  // refused: the position is as it was
            } else if (op == 4) {
                // Read before the call below, which adds the brain's own move to the set.
                const bool empty = model_.stones.empty();
                const auto answer = Send("BEGIN");
                bool moved;
                ExpectMoveOrError(answer, moved);
                Check(empty || !moved, "BEGIN answered on a board with stones");
            } else if (op == 5) {
                const int x = int(next() % unsigned(model_.width)),
                          y = int(next() % unsigned(model_.height));
                const int cell = y * model_.width + x;
                const auto answer = Send("TAKEBACK " + std::to_string(x) + "," + std::to_string(y));
                Check(answer.size() == 1, "not one answer to TAKEBACK");
                // Holds both ways: OK for a stone of either side, and some other answer for an
                // empty cell, where the erase below does nothing.
                Check((answer[0] == "OK") == (model_.stones.count(cell) != 0),
                      "TAKEBACK answered against the board", answer[0]);
                model_.stones.erase(cell);
            } else if (op == 6) {
                // A whole position: distinct cells, either side, maybe a "3" (no stone) line.
                Check(Send("BOARD").empty(), "BOARD answered before DONE");
                std::set<int> cells;
                const unsigned count = next() % 24;
                for (unsigned k = 0; k < count; ++k) {
                    const int x = int(next() % unsigned(model_.width)),
                              y = int(next() % unsigned(model_.height));
                    const unsigned who = 1 + next() % 3;
                    const int cell = y * model_.width + x;
                    // A "3" line skips the insert, so it is sent even for a cell already used and
                    // does not reserve it. A repeated stone is not sent at all: with the data used
                    // up, every draw is cell 0 with who = 1, sent at most once.
                    if (who != 3 && !cells.insert(cell).second) continue;  // keep it valid
                    Check(Send(std::to_string(x) + "," + std::to_string(y) + "," +
                               std::to_string(who))
                              .empty(),
                          "a BOARD line answered");
                }
                // The new position must be in the model while the reply to DONE is checked against
                // it; on an error the old one comes back.
                const std::set<int> previous = model_.stones;
                model_.stones = cells;
                bool moved;
                ExpectMoveOrError(Send("DONE"), moved);
                if (!moved) model_.stones = previous;
            } else {
                const unsigned which = next() % 4;
                if (which == 0) {
                    Check(Send("RESTART") == std::vector<std::string>{"OK"}, "RESTART refused");
                    // The stones go but the size stays, as RESTART names none.
                    model_.stones.clear();
                } else if (which == 1) {
                    Check(Send("INFO rule " + std::to_string(next() % 2)).empty(), "INFO answered");
                } else if (which == 2) {
                    Check(Send("ABOUT").size() == 1, "not one answer to ABOUT");
                } else {
                    Check(Send("INFO timeout_turn " + std::to_string(next() * 10)).empty(),
                          "INFO answered");
                }
            }
        }
    }

    // Only the form of the answers is checked here, inside Send; the model is not used. At most
    // 256 lines are read, and none after the session has ended.
    void Raw(const std::uint8_t* data, std::size_t size) {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::string line;
        bool skipLineFeed = false;
        for (int lines = 0; lines < 256 && !session_.ended; ++lines) {
            if (!Brain::ReadLine(in, line, skipLineFeed)) break;
            Send(line);
            // Deep searches on big boards take seconds; the protocol is the same at depth 2.
            if (session_.skill > 2) session_.skill = 2;
        }
    }

  private:
    Brain::Session session_;
    Model model_;
};

}  // namespace

// A new Driver for each input keeps session and model from carrying over, so a failing input fails
// again on its own. The first byte only picks the mode: 0x31 is odd and goes to Structured, 0x30
// to Raw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Driver driver;
    if (data[0] & 1)
        driver.Structured(data + 1, size - 1);
    else
        driver.Raw(data + 1, size - 1);
    return 0;
}
