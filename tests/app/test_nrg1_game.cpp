// The game controller: moves, the computer's reply, the move list, the ends of a game, taking
// back and new games, driven through the board's mouse-down event with the dialogs answered by
// the test hooks.
#include <functional>
#include <set>
#include <vector>

#include "app/Unit3.h"
#include "base/Errors.h"
#include "base/TestHooks.h"
#include "controls/TrafLite.h"
#include "dialogs/Unit4.h"
#include "dialogs/Unit5.h"
#include "engine/Engine.h"
#include "test_nrg1_support.h"

namespace {

using pfm::testing::MessageBoxCall;
using pfm::testing::ScopedMessageBoxHandler;
using pfm::testing::ScopedModalHandler;

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kTeal = RGB(0, 128, 128);

class Game : public MainWindowTest {
  protected:
    // Presses the board in the middle of the cell.
    void Press(int cell, TMouseButton button = mbLeft) {
        F().PaintBox1->MouseDown(button, 0, cell % 16 * 21 + 10, cell / 16 * 21 + 10);
    }
    // The colour of the disc's body of a stone in the cell (silver when there is none).
    COLORREF StoneAt(int cell) {
        const TPoint at = F().StoneOrigin(std::uint8_t(cell));
        return At(32 + at.X + 9, 8 + at.Y + 12);
    }
    int Stones() {
        int n = 0;
        for (auto code : Engine::Board) n += code != Engine::TCellCode::ccEmpty;
        return n;
    }
    std::vector<std::string> Lines() { return F().Memo1->Lines()->ToVector(); }
    // Puts a stone on the engine's board and records it in the history, as a game would have.
    void Put(int cell, bool computer) {
        Engine::PlaceStone(std::uint8_t(cell), computer);
        F().Moves[++F().MoveCount] = std::uint8_t(cell);
    }
    // Sets up a game the person opened whose pairs are (person, computer), then the person to
    // move on line pairs + 1 with UnDo1 enabled, as after a reply.
    void Pairs(const std::vector<std::pair<int, int>>& pairs) {
        for (auto [person, computer] : pairs) {
            Put(person, false);
            Put(computer, true);
            F().Memo1->Lines()->Add(std::to_string(MoveNo) + ". " + CellName(person) + "\t" +
                                    CellName(computer));
            ++MoveNo;
        }
        F().UnDo1->SetEnabled(true);
        ASSERT_EQ(Engine::GameState(), Engine::TGameState::gsGoesOn);
    }
};

// Records every announcement and answers it with OK. `onForm` runs while a modal form is up,
// `onBox` while a message box is.
struct Announcements {
    std::vector<MessageBoxCall> boxes;
    std::vector<TForm*> forms;
    std::function<void(TForm&)> onForm;
    std::function<void()> onBox;
    ScopedMessageBoxHandler boxHandler{[this](const MessageBoxCall& c) {
        boxes.push_back(c);
        if (onBox) onBox();
        return IDOK;
    }};
    ScopedModalHandler formHandler{[this](TForm& f) {
        forms.push_back(&f);
        if (onForm) onForm(f);
        if (f.ModalResult() == mrNone) f.SetModalResult(mrOk);
    }};
};

// Two colours without a five anywhere: along every row, column and diagonal each run of five
// cells holds both, so a full board of it has every line dead. The computer's cells:
bool PatternIsComputer(int cell) {
    return (cell % 16 + 2 * (cell / 16)) % 4 < 2;
}
// Row 0 reads computer, computer, person, person, computer, ...; cells 2 and 3 are the
// person's, cell 253 is the person's.

TEST_F(Game, PersonOpensThenTakesBack) {
    Create();
    Announcements seen;
    ASSERT_TRUE(GameActive);
    const HCURSOR before = GetCursor();
    Press(119);  // H8
    ASSERT_EQ(F().MoveCount, 2);
    const std::uint8_t reply = F().Moves[2];
    EXPECT_EQ(F().Moves[1], 119);
    EXPECT_EQ(Engine::Board[119], Engine::TCellCode::ccHuman);
    EXPECT_EQ(Engine::Board[reply], Engine::TCellCode::ccComputer);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1. H8\t" + CellName(reply)});
    EXPECT_EQ(MoveNo, 2);
    EXPECT_TRUE(F().UnDo1->Enabled());
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    EXPECT_EQ(GetCursor(), before);
    // Both stones were drawn singly, with no repaint in between.
    EXPECT_EQ(StoneAt(119), kTeal);
    EXPECT_EQ(StoneAt(reply), kBlack);

    F().Undo1Click(nullptr);
    EXPECT_EQ(Stones(), 0);
    EXPECT_EQ(F().MoveCount, 0);
    EXPECT_EQ(MoveNo, 1);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    EXPECT_EQ(StoneAt(119), kSilver);  // the full repaint
    EXPECT_EQ(StoneAt(reply), kSilver);
    // The entries above the count stay; taking back again does nothing.
    EXPECT_EQ(F().Moves[1], 119);
    F().Undo1Click(nullptr);
    EXPECT_EQ(F().MoveCount, 0);
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_TRUE(seen.forms.empty());
}

// Taking back with a move list that lost its lines fails before anything changed: the engine,
// the history, the counter and the board on screen still agree.
TEST_F(Game, TakingBackWithAnEmptiedListChangesNothing) {
    Create();
    Announcements seen;
    Press(119);
    ASSERT_EQ(F().MoveCount, 2);
    const std::uint8_t reply = F().Moves[2];
    const auto board = Engine::Board;
    F().Memo1->Lines()->Clear();
    try {
        F().Undo1Click(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const pfm::EPlatformError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(Engine::Board, board);
    EXPECT_EQ(F().MoveCount, 2);
    EXPECT_EQ(MoveNo, 2);
    EXPECT_TRUE(F().UnDo1->Enabled());
    EXPECT_TRUE(GameActive);
    EXPECT_EQ(StoneAt(119), kTeal);
    EXPECT_EQ(StoneAt(reply), kBlack);
    Press(119);  // still occupied: ignored
    EXPECT_EQ(F().MoveCount, 2);
}

TEST_F(Game, ComputerOpensThenTakesBack) {
    Create();
    Announcements seen;
    F().YourFirstMove = 0;
    F().New1Click(nullptr);
    ASSERT_EQ(F().MoveCount, 1);
    const std::uint8_t opening = F().Moves[1];
    EXPECT_EQ(Stones(), 1);
    EXPECT_EQ(Engine::Board[opening], Engine::TCellCode::ccComputer);
    EXPECT_EQ(StoneAt(opening), kBlack);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1. ... \t" + CellName(opening)});
    EXPECT_EQ(MoveNo, 2);
    EXPECT_FALSE(F().UnDo1->Enabled());

    const int cell = opening == 0 ? 1 : 0;
    Press(cell);
    ASSERT_EQ(F().MoveCount, 3);
    EXPECT_EQ(F().Moves[2], cell);
    EXPECT_TRUE(F().UnDo1->Enabled());
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1], "2. " + CellName(std::uint8_t(cell)) + "\t" + CellName(F().Moves[3]));

    F().Undo1Click(nullptr);
    EXPECT_EQ(F().MoveCount, 1);
    EXPECT_EQ(Stones(), 1);
    EXPECT_EQ(Engine::Board[opening], Engine::TCellCode::ccComputer);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1. ... \t" + CellName(opening)});
    EXPECT_EQ(MoveNo, 2);
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_EQ(StoneAt(opening), kBlack);  // drawn again by the full repaint
    F().Undo1Click(nullptr);              // the opening stone is never taken back
    EXPECT_EQ(F().MoveCount, 1);
    EXPECT_EQ(Stones(), 1);
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_TRUE(seen.forms.empty());
}

TEST_F(Game, IgnoredPresses) {
    Create();
    Announcements seen;
    Press(0);
    const auto moves = F().Moves;
    const auto board = Engine::Board;
    const auto lines = Lines();
    for (int cell : {0, int(F().Moves[2])}) Press(cell);  // occupied by either side
    int free = 100;
    while (Engine::Board[free] != Engine::TCellCode::ccEmpty) ++free;
    Press(free, mbRight);
    Press(free, mbMiddle);
    EXPECT_EQ(F().MoveCount, 2);
    EXPECT_EQ(F().Moves, moves);
    EXPECT_EQ(Engine::Board, board);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    EXPECT_EQ(StoneAt(free), kSilver);
    EXPECT_TRUE(seen.forms.empty());
}

TEST_F(Game, PersonCompletesFive) {
    Create();
    Pairs({{0, 100}, {1, 120}, {2, 140}, {3, 160}});  // A1-D1 against scattered stones
    const int components = F().ComponentCount();
    Announcements seen;
    seen.onForm = [&](TForm& f) {
        EXPECT_NE(dynamic_cast<TForm5*>(&f), nullptr);
        EXPECT_EQ(f.Owner(), &F());
        EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
        EXPECT_TRUE(GameActive);
    };
    Press(4);  // E1
    EXPECT_EQ(seen.forms.size(), 1u);
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(F().ComponentCount(), components);  // the dialog is destroyed
    EXPECT_EQ(F().MoveCount, 9);
    EXPECT_EQ(Lines().back(), "5. E1");
    EXPECT_FALSE(GameActive);
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_EQ(F().TL1->ActiveLight(), alYellow);

    // Game over: the board and taking back do nothing.
    Press(50);
    F().Undo1Click(nullptr);
    EXPECT_EQ(F().MoveCount, 9);
    EXPECT_EQ(Engine::Board[50], Engine::TCellCode::ccEmpty);
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_EQ(F().TL1->ActiveLight(), alYellow);
    EXPECT_EQ(seen.forms.size(), 1u);
}

// The light shows red on the window while TForm4 is up, turning yellow once it is closed.
TEST_F(Game, ComputerCompletesFive) {
    Create();
    Pairs({{0, 83}, {15, 84}, {240, 85}, {255, 86}});  // the computer's open four D6-G6
    const int components = F().ComponentCount();
    Announcements seen;
    seen.onForm = [&](TForm& f) {
        EXPECT_NE(dynamic_cast<TForm4*>(&f), nullptr);
        EXPECT_EQ(f.Owner(), &F());
        EXPECT_EQ(F().TL1->ActiveLight(), alRed);
        EXPECT_EQ(At(445 + 24, 216 + 10), RGB(255, 0, 0));
        EXPECT_EQ(At(445 + 24, 216 + 48), RGB(0, 64, 0));
    };
    Press(120);
    ASSERT_EQ(seen.forms.size(), 1u);
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(F().ComponentCount(), components);
    ASSERT_EQ(F().MoveCount, 10);
    const std::uint8_t reply = F().Moves[10];
    EXPECT_TRUE(reply == 82 || reply == 87) << int(reply);
    EXPECT_EQ(StoneAt(reply), kBlack);
    EXPECT_EQ(Lines().back(), "5. I8\t" + CellName(reply));
    EXPECT_FALSE(GameActive);
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_EQ(F().TL1->ActiveLight(), alYellow);
    EXPECT_EQ(At(445 + 24, 216 + 29), RGB(255, 255, 0));
}

// Every line dead right after the person's move: the equal-game box, and no reply.
// While the computer's five is announced, nothing acts on the game that is ending: a take-back
// would leave "Game over" with no five on the board, a new game one that cannot be played.
TEST_F(Game, NothingActsOnAGameWhileItsEndIsAnnounced) {
    Create();
    Pairs({{0, 83}, {15, 84}, {240, 85}, {255, 86}});
    Announcements seen;
    seen.onForm = [&](TForm&) {
        F().Undo1Click(nullptr);
        F().New1Click(nullptr);
        Press(50);
    };
    Press(120);
    ASSERT_EQ(seen.forms.size(), 1u);
    EXPECT_EQ(F().MoveCount, 10);
    EXPECT_EQ(Engine::GameState(), Engine::TGameState::gsComputerFive);
    EXPECT_EQ(Engine::Board[50], Engine::TCellCode::ccEmpty);
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_FALSE(GameActive);
    EXPECT_EQ(F().TL1->ActiveLight(), alYellow);
    F().New1Click(nullptr);  // once it has closed, a new game starts
    EXPECT_TRUE(GameActive);
    EXPECT_EQ(Stones(), 0);
}

TEST_F(Game, EqualRightAfterThePersonsMove) {
    Create();
    // A constructed position (only the engine's board matters): the pattern with cell 2 empty
    // and cell 3 the computer's, so row 0 starts with the computer's four around the gap.
    for (int cell = 0; cell < 256; ++cell)
        if (cell != 2) Put(cell, cell == 3 || PatternIsComputer(cell));
    MoveNo = 128;
    ASSERT_EQ(Engine::GameState(), Engine::TGameState::gsGoesOn);
    Announcements seen;
    seen.onBox = [&] {
        EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
        EXPECT_TRUE(GameActive);
    };
    Press(2);
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.boxes[0].text, "Congratulations! Equal game!!");
    EXPECT_EQ(seen.boxes[0].caption, "Game status");
    EXPECT_EQ(seen.boxes[0].flags, MB_OK);
    EXPECT_TRUE(seen.forms.empty());
    EXPECT_EQ(F().MoveCount, 256);
    EXPECT_EQ(Lines().back(), "128. C1");
    EXPECT_FALSE(GameActive);
    EXPECT_EQ(F().TL1->ActiveLight(), alYellow);
}

// A game the computer opened: the pair on line 128 places the 255th stone; the game is equal
// although the last cell is empty and a line is still open. The same pair on line 127 goes on.
TEST_F(Game, Line128EndsTheGameWithOneCellEmpty) {
    Create();
    for (int line : {127, 128}) {
        SCOPED_TRACE(line);
        F().New1Click(nullptr);
        for (int cell = 0; cell < 256; ++cell)
            if (cell != 2 && cell != 3 && cell != 253) Put(cell, PatternIsComputer(cell));
        MoveNo = std::uint8_t(line);
        F().UnDo1->SetEnabled(true);
        ASSERT_EQ(Engine::GameState(), Engine::TGameState::gsGoesOn);
        Announcements seen;
        seen.onBox = [&] { EXPECT_EQ(F().TL1->ActiveLight(), alRed); };
        Press(253);  // N16
        ASSERT_EQ(F().MoveCount, 255);
        const std::uint8_t reply = F().Moves[255];
        EXPECT_TRUE(reply == 2 || reply == 3);
        EXPECT_EQ(Lines().back(), std::to_string(line) + ". N16\t" + CellName(reply));
        EXPECT_EQ(Stones(), 255);
        EXPECT_EQ(Engine::GameState(), Engine::TGameState::gsGoesOn);
        EXPECT_EQ(MoveNo, line + 1);
        if (line == 127) {
            EXPECT_TRUE(seen.boxes.empty());
            EXPECT_TRUE(GameActive);
            EXPECT_TRUE(F().UnDo1->Enabled());
            EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
            continue;
        }
        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].text, "Congratulations! Equal game!!");
        EXPECT_EQ(seen.boxes[0].caption, "Game status");
        EXPECT_EQ(seen.boxes[0].flags, MB_OK);
        EXPECT_TRUE(seen.forms.empty());
        EXPECT_FALSE(GameActive);
        EXPECT_FALSE(F().UnDo1->Enabled());
        EXPECT_EQ(F().TL1->ActiveLight(), alYellow);
    }
}

// The computer's reply fills the last cell: the history holds all 256 stones.
TEST_F(Game, TheReplyCanBeThe256thStone) {
    Create();
    for (int cell = 0; cell < 256; ++cell)
        if (cell != 2 && cell != 253) Put(cell, cell == 3 || PatternIsComputer(cell));
    MoveNo = 128;
    ASSERT_EQ(F().MoveCount, 254);
    Announcements seen;
    Press(253);
    ASSERT_EQ(F().MoveCount, 256);
    EXPECT_EQ(F().Moves[255], 253);
    EXPECT_EQ(F().Moves[256], 2);
    ASSERT_EQ(seen.forms.size(), 1u);  // the computer's five C1 in row 0
    EXPECT_FALSE(GameActive);
}

TEST_F(Game, NewGameDuringAGame) {
    Create();
    Announcements seen;
    Press(0);
    Press(200);
    ASSERT_EQ(F().MoveCount, 4);
    const std::uint8_t reply = F().Moves[4];

    F().New1Click(nullptr);
    EXPECT_EQ(Stones(), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(F().MoveCount, 0);
    for (int n = 1; n <= 256; ++n) ASSERT_EQ(F().Moves[n], 0) << n;
    EXPECT_EQ(MoveNo, 1);
    EXPECT_TRUE(GameActive);
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    for (int cell : {0, 200, int(reply)}) EXPECT_EQ(StoneAt(cell), kSilver);
    // UnDo1 keeps its state; choosing it takes nothing back and disables it.
    EXPECT_TRUE(F().UnDo1->Enabled());
    F().Undo1Click(nullptr);
    EXPECT_FALSE(F().UnDo1->Enabled());
    EXPECT_EQ(F().MoveCount, 0);

    // Also after a finished game; now the computer opens.
    F().YourFirstMove = 0;
    GameActive = false;
    F().TL1->SetActiveLight(alYellow);
    F().New1Click(nullptr);
    EXPECT_TRUE(GameActive);
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);
    ASSERT_EQ(F().MoveCount, 1);
    EXPECT_EQ(Stones(), 1);
    EXPECT_EQ(StoneAt(F().Moves[1]), kBlack);
    EXPECT_EQ(Lines(), std::vector<std::string>{"1. ... \t" + CellName(F().Moves[1])});
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_TRUE(seen.forms.empty());
}

// 2000 openings: never P16, and spread over the other cells.
TEST_F(Game, TheOpeningIsNeverTheLastCell) {
    Create();
    F().YourFirstMove = 0;
    std::set<int> openings;
    for (int i = 0; i < 2000; ++i) {
        F().New1Click(nullptr);
        ASSERT_EQ(F().MoveCount, 1);
        ASSERT_NE(F().Moves[1], 255);
        ASSERT_EQ(Engine::Board[F().Moves[1]], Engine::TCellCode::ccComputer);
        openings.insert(F().Moves[1]);
    }
    EXPECT_GT(openings.size(), 200u);
}

// OK in the options dialog sets the depth of the very next reply, in the game under way; Cancel
// sets it again from the unchanged skill.
TEST_F(Game, ChangedSkillChangesTheNextReply) {
    Create();
    ASSERT_EQ(F().OpponentSkill, 1);
    // F1 is a first move the computer answers differently at depths 1 and 4.
    Engine::PlaceStone(5, false);
    const std::uint8_t atDepth1 = Engine::SearchMove(1, true).Cell;
    const std::uint8_t atDepth4 = Engine::SearchMove(4, true).Cell;
    Engine::RemoveStone(5, false);
    ASSERT_NE(atDepth1, atDepth4);

    Announcements seen;
    seen.onForm = [](TForm& f) {
        auto& options = dynamic_cast<TForm3&>(f);
        options.ScrollBar1->SetPosition(4);
        options.RadioButton2->SetChecked(true);
        options.BitBtn1->Click();
    };
    F().Options1Click(nullptr);
    ASSERT_EQ(seen.forms.size(), 1u);
    EXPECT_EQ(F().OpponentSkill, 4);
    EXPECT_EQ(F().YourFirstMove, 0);
    EXPECT_EQ(Engine::SearchDepth, 4);
    EXPECT_EQ(Stones(), 0);  // the opener applies from the next game
    Press(5);
    ASSERT_EQ(F().MoveCount, 2);
    EXPECT_EQ(F().Moves[2], atDepth4);

    Engine::SearchDepth = 2;
    seen.onForm = [](TForm& f) {
        auto& options = dynamic_cast<TForm3&>(f);
        options.ScrollBar1->SetPosition(1);
        options.BitBtn2->Click();
    };
    F().Options1Click(nullptr);
    EXPECT_EQ(F().OpponentSkill, 4);
    EXPECT_EQ(Engine::SearchDepth, 4);
}

}  // namespace
