// Whole transcripts through the protocol handlers: every command, every kind of misuse, and
// games whose every reply is checked against the literal engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "brain/Protocol.h"
#include "engine/Engine.h"
#include "engine/Renju.h"
#include "reference/EngineReference.h"

namespace {

struct Stone {
    int x, y;
    bool own;  // the brain's stone
};

std::string Converse(const std::string& input) {
    Brain::Session session;
    session.skill = 1;
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(Brain::Run(in, out, session), 0);
    return out.str();
}

// The reply the literal engine gives on that position at that skill, as "x,y".
std::string ReferenceReply(const std::vector<Stone>& stones, int skill) {
    Reference::ResetBoard();
    for (const Stone& s : stones)
        Reference::PlaceStone(static_cast<std::uint8_t>(s.y * 16 + s.x), s.own);
    Reference::SearchDepth = static_cast<std::uint8_t>(skill);
    const int cell = Reference::ComputerMove();
    Reference::SearchDepth = 1;
    return std::to_string(cell % 16) + "," + std::to_string(cell / 16);
}

std::string BoardCommand(const std::vector<Stone>& stones) {
    std::string s = "BOARD\n";
    for (const Stone& st : stones)
        s += std::to_string(st.x) + "," + std::to_string(st.y) + "," + (st.own ? "1" : "2") + "\n";
    return s + "DONE\n";
}

// ABOUT at skill 1, the skill of these transcripts.
const char kAbout[] = "name=\"pentix\", version=\"" PENTIX_VERSION
                      "\", author=\"the Pentix authors\", country=\"-\", mode=\"skill 1\""
                      "\n";
const char kNoBoard[] = "ERROR no board: send START first\n";

TEST(ProtocolTest, Transcripts) {
    struct Case {
        const char* name;
        std::string input, output;
    };
    const Case cases[] = {
        {"about", "ABOUT\n", kAbout},
        {"moves before START", "BEGIN\nTURN 1,1\nTAKEBACK 1,1\nRESTART\nBOARD\n1,1,1\nDONE\n",
         std::string(kNoBoard) + kNoBoard + kNoBoard + kNoBoard + kNoBoard},
        {"board sizes",
         "START 4\nSTART 23\nSTART abc\nSTART\nSTART 16,16\nRECTSTART 16,4\nRECTSTART 16\n"
         "RECTSTART 16,16\nSTART 16\n",
         "ERROR unsupported board size\nERROR unsupported board size\nERROR malformed START\n"
         "ERROR malformed START\nERROR malformed START\nERROR unsupported board size\n"
         "ERROR malformed RECTSTART\nOK\nOK\n"},
        {"failed START keeps no game", "START 23\nBEGIN\n",
         std::string("ERROR unsupported board size\n") + kNoBoard},
        {"the brain opens", "START 16\nBEGIN\n", "OK\n7,4\n"},
        {"CR LF, CR and LF line ends, blank lines, any case",
         "start 16\r\n\r\n  \nBegin\rRESTART\n\nbegin\r\n", "OK\n7,4\nOK\n7,4\n"},
        {"malformed and off-board TURNs leave the board empty",
         "START 16\nTURN\nTURN 1\nTURN a,b\nTURN 1,2,3\nTURN 1,\nTURN 16,0\nTURN 0,16\n"
         "TURN -1,0\nTURN 99999999999999999999,1\nBEGIN\n",
         "OK\nERROR malformed TURN: expected TURN x,y\nERROR malformed TURN: expected TURN x,y\n"
         "ERROR malformed TURN: expected TURN x,y\nERROR malformed TURN: expected TURN x,y\n"
         "ERROR malformed TURN: expected TURN x,y\nERROR coordinates off the board\n"
         "ERROR coordinates off the board\nERROR coordinates off the board\n"
         "ERROR malformed TURN: expected TURN x,y\n7,4\n"},
        {"occupied cells", "START 16\nBEGIN\nTURN 7,4\nBEGIN\nTAKEBACK 7,4\nBEGIN\n",
         "OK\n7,4\nERROR cell is occupied\nERROR BEGIN needs an empty board\nOK\n7,4\n"},
        {"bad TAKEBACKs", "START 16\nTAKEBACK 3,3\nTAKEBACK 3\nTAKEBACK 3,16\nBEGIN\n",
         "OK\nERROR no stone on that cell\nERROR malformed TAKEBACK: expected TAKEBACK x,y\n"
         "ERROR coordinates off the board\n7,4\n"},
        {"TAKEBACK of either side's stone", "START 16\nTURN 0,0\nTAKEBACK 0,0\nTAKEBACK 0,0\n",
         "OK\n" + ReferenceReply({{0, 0, false}}, 1) + "\nOK\nERROR no stone on that cell\n"},
        {"commands without arguments take none",
         "START 16\nBEGIN now\nRESTART 16\nABOUT me\nBOARD 3\nEND 0\nDONE\n",
         "OK\nERROR malformed BEGIN: no arguments expected\n"
         "ERROR malformed RESTART: no arguments expected\n"
         "ERROR malformed ABOUT: no arguments expected\n"
         "ERROR malformed BOARD: no arguments expected\n"
         "ERROR malformed END: no arguments expected\nERROR DONE without BOARD\n"},
        {"unknown commands", "HELLO\nPLAY 1,1\nSWAP2BOARD\nDONE\n",
         "UNKNOWN HELLO\nUNKNOWN PLAY\nUNKNOWN SWAP2BOARD\n"},
        {"INFO is never answered",
         "INFO skill 3\nINFO timeout_turn 1000\nINFO skill abc\nINFO\nINFO rule 1\nABOUT\n",
         "name=\"pentix\", version=\"" PENTIX_VERSION
         "\", author=\"the Pentix authors\", country=\"-\", mode=\"skill 3\"\n"},
        {"END stops reading", "ABOUT\nEND\nABOUT\n", kAbout},
        {"END inside BOARD", "START 16\nBOARD\n1,1,1\nEND\nABOUT\n", "OK\n"},
        {"empty BOARD is an opening", "START 16\nBOARD\nDONE\n", "OK\n7,4\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Converse(c.input), c.output) << c.name;
}

TEST(ProtocolTest, BadBoardsLeaveThePositionAsItWas) {
    // Before each bad BOARD the position holds the brain's opening stone at 7,4; afterwards it
    // still does, and nothing else: taking it back works, and BEGIN then opens again.
    const std::string bad[] = {
        "BOARD\n1,1\nDONE\n",
        "BOARD\n1,1,0\nDONE\n",
        "BOARD\n1,1,4\nDONE\n",
        "BOARD\n1,1,1\n1,1,2\nDONE\n",
        "BOARD\n16,1,1\nDONE\n",
        "BOARD\nx,y,1\nDONE\n",
        "BOARD\nTURN 1,1\nDONE\n",
        // A five of the opponent: the game is over in that position.
        "BOARD\n0,0,2\n1,0,2\n2,0,2\n3,0,2\n4,0,2\n5,5,1\nDONE\n",
    };
    const char* reasons[] = {
        "ERROR malformed BOARD line: expected x,y,who\n",
        "ERROR malformed BOARD line: who must be 1, 2 or 3\n",
        "ERROR malformed BOARD line: who must be 1, 2 or 3\n",
        "ERROR cell is occupied\n",
        "ERROR coordinates off the board\n",
        "ERROR malformed BOARD line: expected x,y,who\n",
        "ERROR malformed BOARD line: expected x,y,who\n",
        "ERROR the game is over in that position\n",
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(Converse("START 16\nBEGIN\n" + bad[i] + "TURN 7,4\nTAKEBACK 7,4\nBEGIN\n"),
                  std::string("OK\n7,4\n") + reasons[i] + "ERROR cell is occupied\nOK\n7,4\n")
            << bad[i];
    }
}

TEST(ProtocolTest, AnOverlongBoardBlockIsRefusedAndNotKept) {
    std::string input = "START 16\nTURN 7,7\nBOARD\n";
    for (std::size_t i = 0; i <= Brain::kMaxBoardLines; ++i) input += "0,0,3\n";
    input += "DONE\nTAKEBACK 7,7\nEND\n";
    const std::string out = Converse(input);
    // START, the reply to TURN, the refused block, and the take-back on the old position.
    EXPECT_NE(out.find("ERROR too many BOARD lines\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with("OK\n")) << out;
}

TEST(ProtocolTest, BoardRepliesAsTheEngineOnThatPosition) {
    const std::vector<Stone> position = {{7, 7, true},  {8, 8, false}, {8, 7, true},
                                         {9, 7, false}, {6, 6, false}, {7, 6, true}};
    for (int skill = 1; skill <= 5; ++skill) {
        // Stones marked 3 are not stones at all.
        const std::string input = "START 16\nINFO skill " + std::to_string(skill) + "\n" +
                                  BoardCommand(position).insert(6, "0,0,3\n");
        EXPECT_EQ(Converse(input), "OK\n" + ReferenceReply(position, skill) + "\n")
            << "skill " << skill;
    }
}

TEST(ProtocolTest, SkillIsClampedAndApplied) {
    struct Case {
        const char* info;
        int skill;
    };
    const Case cases[] = {{"INFO skill 0", 1}, {"INFO skill -7", 1}, {"INFO skill 3", 3},
                          {"INFO skill 6", 5}, {"INFO SKILL 2", 2},  {"INFO skill 4x", 2},
                          {"INFO skill", 2}};
    Brain::Session session;
    std::ostringstream out;
    for (const Case& c : cases) {
        Brain::HandleLine(session, c.info, out);
        EXPECT_EQ(session.skill, c.skill) << c.info;
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Brain::ClampSkill(-1000000000000LL), 1);
    EXPECT_EQ(Brain::ClampSkill(1000000000000LL), 5);
    EXPECT_EQ(Brain::Session{}.skill, Brain::kTournament);
}

TEST(ProtocolTest, FinishedGames) {
    // The brain completes its own five; after that no TURN is played.
    const std::vector<Stone> four = {{0, 0, true},  {1, 0, true},  {2, 0, true}, {3, 0, true},
                                     {7, 7, false}, {8, 7, false}, {9, 7, false}};
    EXPECT_EQ(Converse("START 16\n" + BoardCommand(four) + "TURN 10,10\n"),
              "OK\n4,0\nERROR the game is over\n");
    // Two fours of the opponent, each open at one end only: the brain blocks at most one, and
    // the opponent's five is answered with an error, its stone not kept.
    std::vector<Stone> twoFours = {{9, 9, true}, {10, 10, true}, {12, 12, true}};
    for (int x = 0; x < 4; ++x)
        twoFours.push_back({x, 5, false}), twoFours.push_back({x, 10, false});
    const std::string reply = ReferenceReply(twoFours, 1);
    const std::string five = reply == "4,5" ? "4,10" : "4,5";
    EXPECT_EQ(
        Converse("START 16\n" + BoardCommand(twoFours) + "TURN " + five + "\nTAKEBACK " + five +
                 "\nTAKEBACK " + reply + "\n"),
        "OK\n" + reply + "\nERROR that move ends the game\nERROR no stone on that cell\nOK\n");
}

TEST(ProtocolTest, NeverPlaysAnOccupiedCell) {
    // The opponent completes three fours on each of two cells; the search finds no trial above
    // -25000 and names cell 0,0, which holds the opponent's stone.
    std::vector<Stone> hopeless = {{8, 3, true},  {3, 8, true}, {8, 8, true}, {8, 12, true},
                                   {13, 7, true}, {8, 7, true}, {0, 0, false}};
    for (int x = 4; x <= 7; ++x) hopeless.push_back({x, 3, false});
    for (int y = 4; y <= 7; ++y) hopeless.push_back({3, y, false});
    for (int i = 4; i <= 7; ++i) hopeless.push_back({i, i, false});
    for (int x = 9; x <= 12; ++x) hopeless.push_back({x, 12, false});
    for (int y = 8; y <= 11; ++y) hopeless.push_back({13, y, false});
    for (int i = 0; i < 4; ++i) hopeless.push_back({9 + i, 8 + i, false});
    for (int skill = 1; skill <= 3; ++skill) {
        const std::string reply = Converse("START 16\nINFO skill " + std::to_string(skill) + "\n" +
                                           BoardCommand(hopeless));
        EXPECT_EQ(reply, "OK\n4,5\n") << "skill " << skill;
        EXPECT_EQ(reply, "OK\n" + ReferenceReply(hopeless, skill) + "\n");
    }
}

TEST(ProtocolTest, WholeGamesMatchTheLiteralEngine) {
    // An opponent that plays near the last stones; every brain reply must be the literal
    // engine's move on the same position, on an empty cell.
    std::mt19937 rng(2024);
    int replies = 0;
    for (int game = 0; game < 24; ++game) {
        const int skill = 1 + game % 3;
        Brain::Session session;
        session.skill = skill;
        std::ostringstream out;
        std::vector<Stone> stones;
        auto send = [&](const std::string& line) {
            out.str("");
            Brain::HandleLine(session, line, out);
            return out.str();
        };
        ASSERT_EQ(send("START 16"), "OK\n");
        if (game % 2 == 0) {
            ASSERT_EQ(send("BEGIN"), "7,4\n");
            stones.push_back({7, 4, true});
        }
        for (int move = 0; move < 40; ++move) {
            int x, y;
            bool taken;
            do {
                const Stone& near =
                    stones.empty() ? Stone{7, 7, true} : stones[rng() % stones.size()];
                x = std::clamp(near.x + static_cast<int>(rng() % 5) - 2, 0, 15);
                y = std::clamp(near.y + static_cast<int>(rng() % 5) - 2, 0, 15);
                taken = std::any_of(stones.begin(), stones.end(),
                                    [&](const Stone& s) { return s.x == x && s.y == y; });
            } while (taken);
            const std::string answer = send("TURN " + std::to_string(x) + "," + std::to_string(y));
            if (answer.rfind("ERROR", 0) == 0) {
                // The opponent's stone ended the game.
                ASSERT_EQ(answer, "ERROR that move ends the game\n");
                break;
            }
            stones.push_back({x, y, false});
            const std::string expected = ReferenceReply(stones, skill);
            ASSERT_EQ(answer, expected + "\n") << "game " << game << ", move " << move;
            const int bx = std::stoi(expected),
                      by = std::stoi(expected.substr(expected.find(',') + 1));
            stones.push_back({bx, by, true});
            ++replies;
            if (Reference::GameState() != Engine::TGameState::gsGoesOn) break;
        }
    }
    EXPECT_GT(replies, 120);
}

// An engine that cannot build its line table: the failure goes to the log (standard error in
// the program), never to the protocol channel, the command gets one ERROR line, and the session
// plays on with the game it had once the engine works again.
std::unique_ptr<Brain::Game> BrokenEngine(int, int, Engine::TWinRule, bool) {
    return nullptr;
}

TEST(ProtocolTest, AnEngineFailureIsAnErrorAnswerAndALogLine) {
    Brain::Session session;
    session.skill = 1;
    std::ostringstream log;
    session.log = &log;
    std::ostringstream out;
    auto send = [&](const std::string& line) {
        out.str("");
        Brain::HandleLine(session, line, out);
        return out.str();
    };
    auto logLines = [&log] {
        const std::string text = log.str();
        return std::count(text.begin(), text.end(), '\n');
    };
    const std::string failure = "ERROR internal engine error\n";

    session.makeGame = BrokenEngine;
    EXPECT_EQ(send("START 15"), failure);
    EXPECT_NE(log.str().find("internal error"), std::string::npos);
    EXPECT_EQ(logLines(), 1);
    EXPECT_EQ(send("BEGIN"), "ERROR no board: send START first\n");

    session.makeGame = Brain::MakeGame;
    EXPECT_EQ(send("START 15"), "OK\n");
    EXPECT_EQ(send("TURN 7,7"), "6,6\n");

    // A rule change needs a new position: refused, and the old one stays.
    session.makeGame = BrokenEngine;
    send("INFO rule 1");
    EXPECT_EQ(send("TURN 8,8"), failure);
    EXPECT_EQ(send("RESTART"), failure);
    EXPECT_EQ(send("BOARD"), "");
    EXPECT_EQ(send("7,7,2"), "");
    EXPECT_EQ(send("DONE"), failure);
    EXPECT_EQ(session.game->Rule(), Engine::wrFiveOrMore);
    EXPECT_EQ(session.game->At(7 * 15 + 7), Engine::TCellCode::ccHuman);
    EXPECT_EQ(session.game->At(6 * 15 + 6), Engine::TCellCode::ccComputer);

    session.makeGame = Brain::MakeGame;
    const std::string reply = send("TURN 8,8");
    EXPECT_EQ(reply.rfind("ERROR", 0), std::string::npos) << reply;
    EXPECT_EQ(session.game->Rule(), Engine::wrExactlyFive);
    EXPECT_EQ(session.game->At(7 * 15 + 7), Engine::TCellCode::ccHuman);
    EXPECT_EQ(logLines(), 4);
}

}  // namespace

namespace {

TEST(ProtocolTest, RenjuColoursFollowTheFirstStoneOfEachGame) {
    // Who is black after each line: the brain's first move on an empty board, the opponent's
    // first TURN, after a BOARD block the side the counts give (the brain with as many stones
    // as the opponent, whatever the order); an emptied board forgets it.
    struct Step {
        const char* line;
        int black;  // 0 not known, 1 the brain, 2 the opponent
    };
    const Step steps[] = {
        {"START 15", 0}, {"INFO rule 4", 0},  {"BEGIN", 1},   {"TURN 0,0", 1}, {"RESTART", 0},
        {"TURN 7,7", 2}, {"TAKEBACK 7,7", 2}, {"BOARD", 2},   {"4,4,2", 2},    {"3,3,1", 2},
        {"DONE", 1},     {"RESTART", 0},      {"BOARD", 0},   {"9,9,2", 0},    {"DONE", 2},
        {"BOARD", 2},    {"DONE", 1},         {"START 9", 0}, {"TURN 4,4", 2}, {"INFO rule 0", 2},
        {"TURN 0,0", 2},
    };
    Brain::Session session;
    session.skill = 1;
    std::ostringstream out;
    for (const Step& s : steps) {
        Brain::HandleLine(session, s.line, out);
        const int black = !session.ownIsBlack ? 0 : *session.ownIsBlack ? 1 : 2;
        EXPECT_EQ(black, s.black) << s.line << "\n" << out.str();
    }
}

TEST(ProtocolTest, RenjuTakebackToTheEmptyBoardForgetsTheColours) {
    Brain::Session session;
    session.skill = 1;
    std::ostringstream out;
    for (const char* line : {"START 15", "INFO rule 4", "TURN 7,7"})
        Brain::HandleLine(session, line, out);
    std::istringstream reply(out.str());
    std::string ok, move;
    reply >> ok >> move;
    ASSERT_EQ(ok, "OK");
    Brain::HandleLine(session, "TAKEBACK " + move, out);
    ASSERT_TRUE(session.ownIsBlack.has_value());
    Brain::HandleLine(session, "TAKEBACK 7,7", out);
    EXPECT_FALSE(session.ownIsBlack.has_value());
    Brain::HandleLine(session, "BEGIN", out);
    EXPECT_EQ(session.ownIsBlack, true);
}

}  // namespace

namespace {

TEST(ProtocolTest, StartMakesTheRenjuTablesBeforeItsAnswer) {
    // The rule comes after START, so the tables cannot wait for a renju game: a first renju move
    // that made them would spend milliseconds of its turn on it. (Run alone, as ctest runs each
    // test, nothing has made them before.)
    Brain::Session session;
    std::ostringstream out;
    Brain::HandleLine(session, "START 15", out);
    EXPECT_EQ(out.str(), "OK\n");
    EXPECT_TRUE(Renju::TRenjuBoard::Prepared());
}

}  // namespace
