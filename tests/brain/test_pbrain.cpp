// The real pbrain-pentix, driven through pipes as a tournament manager drives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brain/Protocol.h"
#include "reference/EngineReference.h"
#include "reference/Positions.h"
#include "support/ChildProcess.h"

namespace {

// The real brain, started with `args`, on pipes.
struct BrainProcess : testprocess::ChildProcess {
    explicit BrainProcess(std::vector<std::string> args = {})
        : ChildProcess(PBRAIN_PENTIX_PATH, std::move(args)) {}
};

// What the protocol handlers answer in memory to the same input.
std::string InMemory(const std::string& input, int skill) {
    ::Brain::Session session;
    session.skill = skill;
    std::istringstream in(input);
    std::ostringstream out;
    ::Brain::Run(in, out, session);
    return out.str();
}

std::string ReferenceReply(const std::vector<Positions::Stone>& stones, int skill) {
    Positions::SetUpReference(stones);
    Reference::SearchDepth = static_cast<std::uint8_t>(skill);
    const int cell = Reference::ComputerMove();
    Reference::SearchDepth = 1;
    return std::to_string(cell % 16) + "," + std::to_string(cell / 16);
}

std::string BoardCommand(const std::vector<Positions::Stone>& stones) {
    std::string s = "BOARD\n";
    for (const auto& st : stones)
        s += std::to_string(st.cell % 16) + "," + std::to_string(st.cell / 16) + "," +
             (st.computer ? "1" : "2") + "\n";
    return s + "DONE\n";
}

TEST(PbrainTest, AnswersEachLineAtOnce) {
    // Every answer is read before the next line is written: nothing waits for more input or for
    // a buffer to fill. A line ended by CR alone is answered without its LF ever coming.
    BrainProcess brain({"--skill", "2"});
    EXPECT_EQ(brain.Ask("ABOUT"), "name=\"pentix\", version=\"" PENTIX_VERSION
                                  "\", author=\"the Pentix authors\", country=\"-\", "
                                  "mode=\"skill 2\"");
    brain.Send("START 16\r");
    EXPECT_EQ(brain.Receive(), "OK");
    brain.Send("BEGIN\r\n");
    EXPECT_EQ(brain.Receive(), "7,4");
    brain.Send("\nINFO skill 1\n");
    EXPECT_EQ(brain.Ask("TURN 8,5"), ReferenceReply({{71, true}, {88, false}}, 1));
    EXPECT_EQ(brain.Ask("FOO"), "UNKNOWN FOO");
    EXPECT_EQ(brain.Ask("RESTART"), "OK");
    EXPECT_EQ(brain.Ask("BEGIN"), "7,4");
    brain.Send("END\n");
    const BrainProcess::Exit e = brain.Wait();
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.rest, "");
}

TEST(PbrainTest, TranscriptOfEveryCommandAndMisuse) {
    const std::string transcript =
        "ABOUT\nBEGIN\nTURN 1,1\nTAKEBACK 1,1\nRESTART\nBOARD\n1,1,1\nDONE\nDONE\n"
        "START 25\nRECTSTART 16,20\nSTART x\nSTART 16\nRECTSTART 16,16\n"
        "TURN\nTURN 7\nTURN a,b\nTURN 16,3\nTURN -1,3\nTURN 3,3,3\nBEGIN now\n"
        "BEGIN\nTURN 7,4\nBEGIN\nTAKEBACK 0,0\nTAKEBACK 7,4\nTAKEBACK 7,4\n"
        "BOARD\n1,1\nDONE\nBOARD\n1,1,5\nDONE\nBOARD\n2,2,1\n2,2,2\nDONE\nBOARD\n0,16,1\nDONE\n"
        "BOARD\n0,0,2\n0,1,2\n0,2,2\n0,3,2\n0,4,2\nDONE\n"
        "BOARD\n7,7,1\n8,8,2\n0,0,3\nDONE\nTURN 9,9\nTAKEBACK 9,9\n"
        "INFO skill 9\nINFO max_memory 0\nINFO skill\nINFO\nHELLO world\n\r\n\r"
        "RESTART\nBEGIN\nEND\nABOUT\n";
    BrainProcess brain({"--skill", "1"});
    brain.Send(transcript);
    brain.CloseInput();
    const BrainProcess::Exit e = brain.Wait();
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.errors, "");
    const std::string& output = e.rest;
    EXPECT_EQ(output, InMemory(transcript, 1));
    // Spot checks that the transcript did what it means to.
    EXPECT_NE(output.find("ERROR unsupported board size\n"), std::string::npos);
    EXPECT_NE(output.find("ERROR cell is occupied\n"), std::string::npos);
    EXPECT_NE(output.find("ERROR the game is over in that position\n"), std::string::npos);
    EXPECT_NE(output.find("UNKNOWN HELLO\n"), std::string::npos);
    EXPECT_EQ(output.substr(output.size() - 4), "7,4\n");  // nothing after END
}

TEST(PbrainTest, EndOfInputEndsTheBrain) {
    BrainProcess brain;
    brain.Send("START 16\nBOARD\n1,1,1\n");  // closed in the middle of a BOARD
    brain.CloseInput();
    const BrainProcess::Exit e = brain.Wait();
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.rest, "OK\n");
}

TEST(PbrainTest, GarbageIsAnsweredNotObeyed) {
    // Random bytes, NULs, a very long line: the brain answers and stays up, and the position is
    // untouched by it.
    std::mt19937 rng(99);
    std::string junk;
    for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>(rng() % 256));
    junk += "\n" + std::string(100000, 'x') + "\nTURN " + std::string(5000, '9') + ",1\n";
    BrainProcess brain({"--skill", "1"});
    EXPECT_EQ(brain.Ask("START 16"), "OK");
    // The answers to the junk outgrow the pipe before the junk is all written; Send reads them
    // meanwhile.
    ASSERT_TRUE(brain.Send(junk + "\nBEGIN\n"));
    std::optional<std::string> line;
    do line = brain.Receive();
    while (line && (line->rfind("UNKNOWN", 0) == 0 || line->rfind("ERROR", 0) == 0));
    EXPECT_EQ(line, "7,4");  // the board was still empty
    brain.Send("END\n");
    EXPECT_EQ(brain.Wait().code, 0);
}

TEST(PbrainTest, SkillOption) {
    // An opening where the weakest and the strongest search disagree.
    const auto stones = Positions::Parse("g10 H6 i7 J7 j8 F11 f6");
    const std::string weak = ReferenceReply(stones, 1), strong = ReferenceReply(stones, 5);
    ASSERT_NE(weak, strong);
    struct Case {
        std::vector<std::string> args;
        std::string reply;
    };
    const Case cases[] = {
        {{"--skill", "1"}, weak},   {{"--skill=1"}, weak},       {{"--skill", "-3"}, weak},
        {{"--skill", "5"}, strong}, {{"--skill", "77"}, strong},
    };
    for (const Case& c : cases) {
        BrainProcess brain(c.args);
        EXPECT_EQ(brain.Ask("START 16"), "OK");
        brain.Send(BoardCommand(stones));
        EXPECT_EQ(brain.Receive(), c.reply) << (c.args.empty() ? "" : c.args.back());
    }
    // INFO skill overrides the option.
    BrainProcess brain({"--skill", "5"});
    brain.Send("START 16\nINFO skill 1\n" + BoardCommand(stones));
    EXPECT_EQ(brain.Receive(), "OK");
    EXPECT_EQ(brain.Receive(), weak);
}

TEST(PbrainTest, BadCommandLineIsRefused) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--skill"},
                                          {"--skill", "high"},
                                          {"--skill="},
                                          {"--skill", "3x"},
                                          {"--level", "3"}}) {
        BrainProcess brain(args);
        brain.CloseInput();
        const BrainProcess::Exit e = brain.Wait();
        EXPECT_EQ(e.code, 2) << args[0];
        EXPECT_EQ(e.rest, "");
        EXPECT_NE(e.errors.find("usage:"), std::string::npos);
    }
}

TEST(PbrainTest, WholeGameAtEverySkill) {
    // The brain against a scripted opponent, every reply the literal engine's move.
    for (int skill = 1; skill <= 5; ++skill) {
        BrainProcess brain({"--skill", std::to_string(skill)});
        ASSERT_EQ(brain.Ask("START 16"), "OK");
        std::vector<Positions::Stone> stones;
        std::mt19937 rng(static_cast<unsigned>(skill));
        for (int move = 0; move < (skill >= 4 ? 6 : 15); ++move) {
            int cell;
            do {
                const int base = stones.empty() ? 119 : stones.back().cell;
                cell = std::clamp(base / 16 + static_cast<int>(rng() % 5) - 2, 0, 15) * 16 +
                       std::clamp(base % 16 + static_cast<int>(rng() % 5) - 2, 0, 15);
            } while (std::any_of(stones.begin(), stones.end(),
                                 [cell](const auto& s) { return s.cell == cell; }));
            const std::string answer =
                brain.Ask("TURN " + std::to_string(cell % 16) + "," + std::to_string(cell / 16))
                    .value_or("<no answer>");
            if (answer == "ERROR that move ends the game") break;
            stones.push_back({static_cast<std::uint8_t>(cell), false});
            const std::string expected = ReferenceReply(stones, skill);
            ASSERT_EQ(answer, expected) << "skill " << skill << ", move " << move;
            const int x = std::stoi(expected),
                      y = std::stoi(expected.substr(expected.find(',') + 1));
            stones.push_back({static_cast<std::uint8_t>(y * 16 + x), true});
            if (Reference::GameState() != Engine::TGameState::gsGoesOn) break;
        }
        brain.Send("END\n");
        EXPECT_EQ(brain.Wait().code, 0);
    }
}

}  // namespace
