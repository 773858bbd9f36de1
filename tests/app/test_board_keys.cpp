// The board without a mouse: the cell cursor's moves and edges, Enter and Space against the
// controller's rules, the dotted mark's pixels, and what the board and the light tell screen
// readers.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <vector>

#include "app/BoardAccess.h"
#include "app/BoardSpeech.h"
#include "base/TestHooks.h"
#include "controls/TrafLite.h"
#include "engine/Engine.h"
#include "test_nrg1_support.h"
#include "widgets/Accessible.h"
#include "widgets/Menus.h"
#include "widgets/ScreenReader.h"

namespace {

// Cells are numbered row * 16 + column, so 119 is row 7, column 7. Home and End keep the row (112
// and 127), while Prior and Next keep the column (7 and 247).
TEST(BoardCursor, MovesStopAtTheEdges) {
    const struct {
        std::uint8_t from;
        int key;
        std::uint8_t to;
    } cases[] = {
        {119, VK_LEFT, 118}, {119, VK_RIGHT, 120}, {119, VK_UP, 103},   {119, VK_DOWN, 135},
        {0, VK_LEFT, 0},     {0, VK_UP, 0},        {15, VK_RIGHT, 15},  {255, VK_DOWN, 255},
        {240, VK_LEFT, 240}, {119, VK_HOME, 112},  {119, VK_END, 127},  {119, VK_PRIOR, 7},
        {119, VK_NEXT, 247}, {0, VK_HOME, 0},      {255, VK_NEXT, 255}, {16, VK_END, 31},
    };
    for (const auto& c : cases) {
        TBoardCursor cursor;
        cursor.SetCell(c.from);
        // Move returns true even where the cursor stays put, as for Left on cell 0: the result
        // says that the key is a cursor key, not that the cell changed.
        EXPECT_TRUE(cursor.Move(c.key));
        EXPECT_EQ(cursor.Cell(), c.to) << int(c.from) << " key " << c.key;
    }
    TBoardCursor cursor;
    EXPECT_EQ(cursor.Cell(), 119);  // H8
    for (int other : {VK_RETURN, VK_SPACE, VK_ESCAPE, int('A')}) EXPECT_FALSE(cursor.Move(other));
    EXPECT_EQ(cursor.Cell(), 119);
}

TEST(BoardAccessTexts, CellsAndLight) {
    // There is no fixture here, so the test clears the engine's shared board itself before it
    // places stones.
    Engine::ResetBoard();
    Engine::PlaceStone(119, false);
    Engine::PlaceStone(102, true);
    EXPECT_EQ(CellAccessibleName(119), "H8, your stone");
    // The letter comes from cell % 16 and the number from cell / 16 + 1: 102 is column 6, row 6,
    // hence G7.
    EXPECT_EQ(CellAccessibleName(102), "G7, computer's stone");
    EXPECT_EQ(CellAccessibleName(0), "A1, empty");
    EXPECT_EQ(LightAccessibleName(alGreen), "Your move");
    EXPECT_EQ(LightAccessibleName(alRed), "Computer is thinking");
    EXPECT_EQ(LightAccessibleName(alYellow), "Game over");
    EXPECT_EQ(LightAccessibleName(alNone), "Not started");
}

TEST(BoardAccessTexts, EachEndOfAGame) {
    EXPECT_EQ(GameEndAnnouncement(Engine::TGameState::gsHumanFive),
              "Game over: you have five in a row");
    EXPECT_EQ(GameEndAnnouncement(Engine::TGameState::gsComputerFive),
              "Game over: the computer has five in a row");
    EXPECT_EQ(GameEndAnnouncement(Engine::TGameState::gsAllLinesDead), "Game over: equal game");
}

// Sends keys straight to the board's widget and judges the result by the cursor, the history and
// snapshots of the window's surface.
class BoardKeys : public MainWindowTest {
  protected:
    void CreateFocused() {
        Create();
        // Qt gives a widget the keyboard focus only in the active window, so activation has to
        // come before SetFocus.
        QApplication::setActiveWindow(F().Window());
        F().BoardArea->SetFocus();
        ASSERT_TRUE(F().BoardArea->Focused());
    }
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers the event before it returns and does not take ownership, so the event
        // can live on the stack and a test can check the outcome straight after the call.
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QCoreApplication::sendEvent(F().BoardArea->Widget(), &press);
    }
    void Keys(const std::vector<int>& keys) {
        for (int k : keys) Key(k);
    }
    std::uint8_t Cursor() { return F().Access->Cursor().Cell(); }
    // A deep copy, so that later painting on the surface cannot alter a snapshot taken earlier.
    QImage Shot() { return F().Surface().copy(); }

    // The surface `now` equals `before` except for the dotted ring inside `cell`, where every
    // other pixel is inverted.
    static void ExpectMarkOnly(const QImage& before, const QImage& now, int cell) {
        // The board starts at (32, 8) with cells 21 pixels apart, and the ring begins one pixel
        // inside its cell. For cell 119 that gives x0 = 32 + 147 + 1 = 180 and y0 = 8 + 147 + 1 =
        // 156.
        const int x0 = 32 + cell % 16 * 21 + 1, y0 = 8 + cell / 16 * 21 + 1;
        int differing = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const int dx = x - x0, dy = y - y0;
                const bool ring = dx >= 0 && dy >= 0 && dx < 20 && dy < 20 &&
                                  (dx == 0 || dy == 0 || dx == 19 || dy == 19);
                // The ring is the border of a 20 by 20 square, 76 pixels long; those with an even
                // dx + dy are the 38 dots.
                const bool dot = ring && (dx + dy) % 2 == 0;
                // The XOR inverts the colour and keeps the alpha. A second inversion would restore
                // the pixel, so a mark drawn twice fails here just like a missing one.
                const QRgb want = dot ? (before.pixel(x, y) ^ 0x00FFFFFF) : before.pixel(x, y);
                // The count rises only for a wrong pixel and covers the whole image, but just the
                // first five are reported by position.
                if (now.pixel(x, y) != want && ++differing <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        EXPECT_EQ(differing, 0);
    }
};

// The same person's cells, once by keys and once by presses, give the same game.
TEST_F(BoardKeys, AGameByKeysIsTheGameByPresses) {
    pfm::testing::ScopedModalHandler modal([](TForm& f) { f.SetModalResult(mrOk); });
    pfm::testing::ScopedMessageBoxHandler boxes([](const auto&) { return IDOK; });
    CreateFocused();
    Key(Qt::Key_Return);  // H8
    EXPECT_EQ(F().MoveCount, 2);
    EXPECT_EQ(Cursor(), F().Moves[2]) << "the cursor follows the computer's reply";
    EXPECT_EQ(F().BoardArea->CurrentCell(), Cursor());
    // Each sequence starts from wherever the last reply left the cursor, so the cells are not
    // fixed in advance; the test reads them from the history afterwards.
    const std::vector<std::vector<int>> moves = {
        {Qt::Key_Left, Qt::Key_Left, Qt::Key_Space},
        {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Return},
        {Qt::Key_Home, Qt::Key_Return},
        {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Return},
        {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return},
    };
    for (const auto& keys : moves) Keys(keys);
    const auto lines = F().Memo1->Lines()->ToVector();
    // The history is 1-based: Moves[1] is the first stone, so the copy starts one past begin().
    const std::vector<std::uint8_t> played(F().Moves.begin() + 1,
                                           F().Moves.begin() + 1 + F().MoveCount);
    // Eight stones are four pairs, enough for a real comparison even if some of the six attempts
    // hit an occupied cell.
    ASSERT_GE(played.size(), 8u);
    const auto board = Engine::Board;

    F().New1Click(nullptr);
    // Even indexes are the person's stones. The replies between them are not replayed: the engine
    // has to find the same ones again for the lists and boards to match. The press is relative to
    // the paint box, so it lacks the 32 and 8 offsets.
    for (std::size_t i = 0; i < played.size(); i += 2)
        F().PaintBox1MouseDown(F().PaintBox1, mbLeft, 0, played[i] % 16 * 21 + 3,
                               played[i] / 16 * 21 + 17);
    EXPECT_EQ(F().Memo1->Lines()->ToVector(), lines);
    EXPECT_EQ(Engine::Board, board);
    EXPECT_EQ(Cursor(), played.back()) << "presses move the cursor too";
    for (int cell : {int(played[0]), int(played[1]), 0})
        EXPECT_EQ(F().BoardArea->CellName(cell), CellAccessibleName(std::uint8_t(cell)));
}

// Enter obeys the press's rules and never reaches the window's buttons: "Close game" has the
// focus at start, and Enter on the board must not close the game.
TEST_F(BoardKeys, EnterIsIgnoredWhereAPressIs) {
    CreateFocused();
    Key(Qt::Key_Return);
    ASSERT_EQ(F().MoveCount, 2);
    // The cursor followed the reply, so it now stands on an occupied cell.
    Key(Qt::Key_Return);  // on the computer's stone
    Key(Qt::Key_Enter);
    EXPECT_EQ(F().MoveCount, 2);
    EXPECT_EQ(F().Memo1->Lines()->Count(), 1);
    EXPECT_TRUE(F().Showing());
    EXPECT_EQ(F().TL1->ActiveLight(), alGreen);

    Key(Qt::Key_Right, Qt::ControlModifier);  // not a board key
    EXPECT_EQ(Cursor(), F().Moves[2]);

    // Clearing the flag gives the state of a finished game without playing one out.
    GameActive = false;
    Key(Qt::Key_Left);
    Key(Qt::Key_Space);
    EXPECT_EQ(F().MoveCount, 2);
    EXPECT_TRUE(F().Showing());
}

// One notification for each key that changes the game or is refused, and the cursor's moves by
// the game itself are quiet (the notification says where it went).
TEST_F(BoardKeys, EveryMoveAndEveryRefusalIsAnnounced) {
    auto said = [this] {
        QCoreApplication::processEvents();
        return pfm::LastAnnouncement(&F());
    };
    CreateFocused();
    const QImage start = Shot();
    Key(Qt::Key_T);
    EXPECT_EQ(said(), "Your move. The board is empty.");
    EXPECT_EQ(Shot(), start) << "an announcement draws nothing";

    Key(Qt::Key_Return);  // H8
    ASSERT_EQ(F().MoveCount, 2);
    const std::string reply = CellName(F().Moves[2]);
    EXPECT_EQ(said(), "Computer " + reply + ", after your H8. Your move.");
    EXPECT_EQ(F().BoardArea->CurrentCell(), F().Moves[2]);
    Key(Qt::Key_Return);
    EXPECT_EQ(said(), reply + " is taken.");
    Key(Qt::Key_T);
    EXPECT_EQ(said(), "Your move. Last move: computer " + reply + ".");

    Key(Qt::Key_Left);
    if (F().Access->Cursor().Cell() != F().Moves[1]) {
        const std::string mine = CellName(F().Access->Cursor().Cell());
        Key(Qt::Key_Space);
        ASSERT_EQ(F().MoveCount, 4);
        const std::string second = CellName(F().Moves[4]);
        EXPECT_EQ(said(), "Computer " + second + ", after your " + mine + ". Your move.");
        F().Undo1Click(nullptr);
        EXPECT_EQ(said(), "Taken back: you " + mine + ", computer " + second + ".");
    }

    GameActive = false;
    Key(Qt::Key_Return);
    EXPECT_EQ(said(), "The game is over. F10 starts a new game.");
    F().TL1->SetActiveLight(alYellow);
    F().New1Click(nullptr);
    EXPECT_EQ(said(), "New game. Your move.");
    F().Undo1Click(nullptr);  // from the menu, still enabled after the new game
    EXPECT_EQ(said(), "Nothing to take back.");
}

TEST_F(BoardKeys, TheMarkComesWithTheFirstKeyAndGoesWithoutATrace) {
    Create();
    const QImage unfocused = Shot();
    QApplication::setActiveWindow(F().Window());
    F().BoardArea->SetFocus();
    EXPECT_EQ(Shot(), unfocused) << "no mark before a key on the board";
    EXPECT_FALSE(F().Access->Marked());

    Key(Qt::Key_Right);  // I8
    ExpectMarkOnly(unfocused, Shot(), 120);
    // Comparing with the same unfocused image also proves that the ring around I8 was erased when
    // the cursor left it.
    Key(Qt::Key_Left);  // H8
    ExpectMarkOnly(unfocused, Shot(), 119);

    // A repaint draws it again, once, where it stood.
    F().Repaint();
    ExpectMarkOnly(unfocused, Shot(), 119);

    // A stone played in the marked cell leaves the mark whole; the mark follows the reply.
    Key(Qt::Key_Return);
    ASSERT_EQ(F().MoveCount, 2);
    const int reply = F().Moves[2];
    // Moving the focus away takes the mark off, so the next snapshot holds the two stones alone
    // and can serve as the new baseline.
    F().BitBtn2->SetFocus();
    EXPECT_FALSE(F().Access->Marked());
    const QImage stones = Shot();
    F().Repaint();
    EXPECT_EQ(Shot(), stones) << "leaving the board restores every pixel";
    F().BoardArea->SetFocus();
    // Once a key has been used, the mark returns with the focus alone, unlike at the first focus
    // above.
    ExpectMarkOnly(stones, Shot(), reply);
    F().BitBtn2->SetFocus();
    EXPECT_EQ(Shot(), stones);
}

TEST_F(BoardKeys, TheBoardJoinsTheTabOrderAfterTheButtons) {
    Create();
    QApplication::setActiveWindow(F().Window());
    QWidget* first = F().Window()->focusWidget();
    EXPECT_EQ(first, F().BitBtn1->Widget()) << "the focus at start stays with Close game";
    std::vector<QWidget*> order;
    QWidget* w = first;
    // The focus chain is circular, so arriving back at the first button on the third step shows
    // that there are no other tab stops between these three.
    for (int i = 0; i < 3; ++i) {
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        order.push_back(w);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{F().BitBtn2->Widget(), F().BoardArea->Widget(),
                                            F().BitBtn1->Widget()}));
}

TEST_F(BoardKeys, TheLightAndTheEndOfAGameAreNamed) {
    pfm::testing::ScopedModalHandler modal([](TForm& f) { f.SetModalResult(mrOk); });
    Create();
    EXPECT_EQ(F().LightArea->AccessibleName(), "Your move");
    EXPECT_EQ(F().LightArea->Role(), QAccessible::StatusBar);
    // A canvas with the table interface: a table's role makes screen readers read whole rows.
    EXPECT_EQ(F().BoardArea->Role(), QAccessible::Canvas);
    EXPECT_EQ(F().BoardArea->Rows(), 16);
    EXPECT_EQ(F().BoardArea->Columns(), 16);
    // Four in a row on the top line against scattered stones; the fifth ends the game.
    for (auto [person, computer] : {std::pair{0, 100}, {1, 120}, {2, 140}, {3, 160}}) {
        Engine::PlaceStone(std::uint8_t(person), false);
        Engine::PlaceStone(std::uint8_t(computer), true);
        F().Moves[++F().MoveCount] = std::uint8_t(person);
        F().Moves[++F().MoveCount] = std::uint8_t(computer);
    }
    F().PaintBox1MouseDown(F().PaintBox1, mbLeft, 0, 4 * 21 + 5, 5);
    EXPECT_FALSE(GameActive);
    EXPECT_EQ(F().LightArea->AccessibleName(), "Game over");
    EXPECT_EQ(F().Access->TurnReport(), "Game over: you have five in a row. Last move: you E1");
    // Away from the board (the dialog had the focus), the five is read with the cursor's cell
    // when the board has the focus again, until the cursor leaves it.
    EXPECT_EQ(F().BoardArea->CellName(4), "E1, your stone. Five from A1 to E1");
    QApplication::setActiveWindow(F().Window());
    F().BoardArea->SetFocus();
    Key(Qt::Key_Right);
    EXPECT_EQ(F().BoardArea->CellName(4), "E1, your stone");
}

// Each reading key answers with one announcement that draws nothing; G moves the cursor to a
// cell typed by name, whatever else its letters do on the board.
TEST_F(BoardKeys, TheReadingKeysAnswerInOneAnnouncementEach) {
    auto said = [this] {
        QCoreApplication::processEvents();
        return pfm::LastAnnouncement(&F());
    };
    pfm::testing::ScopedModalHandler modal([](TForm& f) { f.SetModalResult(mrOk); });
    CreateFocused();
    EXPECT_EQ(F().BoardArea->CellName(119), "H8, empty. H for help")
        << "the first focus of the session ends with the hint";
    Key(Qt::Key_L);
    EXPECT_EQ(said(), "No moves yet.");
    Key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(said(), "Nothing to take back.");
    Key(Qt::Key_Return);  // H8
    ASSERT_EQ(F().MoveCount, 2);
    said();
    const std::uint8_t reply = F().Moves[2];
    EXPECT_EQ(F().BoardArea->CellName(119), "H8, your stone");
    const QImage before = Shot();

    const struct {
        int key;
        std::string expected;
    } reads[] = {
        {Qt::Key_R, LineReading(Engine::Board, blRow, reply)},
        {Qt::Key_C, LineReading(Engine::Board, blColumn, reply)},
        {Qt::Key_D, LineReading(Engine::Board, blDiagonalDown, reply)},
        {Qt::Key_U, LineReading(Engine::Board, blDiagonalUp, reply)},
        {Qt::Key_W, ThreatReport(Engine::Board)},
        {Qt::Key_L, "Move 1: you H8, computer " + CellName(reply)},
        {Qt::Key_H, BoardHelp()},
    };
    for (const auto& r : reads) {
        Key(r.key);
        EXPECT_EQ(said(), r.expected + ".") << r.key;
        EXPECT_EQ(Shot(), before) << r.key;
    }
    EXPECT_EQ(Cursor(), reply);

    // G, then "r3" and Enter: R3 is no cell; "b12" is one.
    Key(Qt::Key_G);
    EXPECT_EQ(said(), "Go to.");
    Keys({Qt::Key_R, Qt::Key_3, Qt::Key_Return});
    EXPECT_EQ(said(), "There is no cell R3.");
    EXPECT_EQ(Cursor(), reply);
    Keys(
        {Qt::Key_G, Qt::Key_B, Qt::Key_1, Qt::Key_3, Qt::Key_Backspace, Qt::Key_2, Qt::Key_Return});
    said();
    EXPECT_EQ(Cursor(), 11 * 16 + 1);
    EXPECT_EQ(F().BoardArea->CurrentCell(), Cursor());
    EXPECT_EQ(F().MoveCount, 2) << "Enter after a cell's name never plays";
    EXPECT_TRUE(F().Access->Marked());
    Keys({Qt::Key_G, Qt::Key_T, Qt::Key_Escape});
    EXPECT_EQ(said(), "Go to. Go to cancelled.");
    EXPECT_EQ(Cursor(), 11 * 16 + 1);
    // A key on the cell screen readers are already on: they would say nothing of its focus.
    Keys({Qt::Key_G, Qt::Key_B, Qt::Key_1, Qt::Key_2, Qt::Key_Return});
    EXPECT_EQ(said(), "Go to. B12, empty.");
    Keys({Qt::Key_Home, Qt::Key_Left});
    EXPECT_EQ(said(), "A12, empty.");
    // Only the mark moved.
    F().BitBtn2->SetFocus();
    const QImage unmarked = Shot();
    F().BoardArea->SetFocus();
    ExpectMarkOnly(unmarked, Shot(), 11 * 16);

    // After the end of a game nothing can be taken back, and the last line has one stone.
    F().New1Click(nullptr);
    said();
    for (auto [person, computer] : {std::pair{16, 100}, {17, 120}, {18, 140}, {19, 160}}) {
        Engine::PlaceStone(std::uint8_t(person), false);
        Engine::PlaceStone(std::uint8_t(computer), true);
        F().Moves[++F().MoveCount] = std::uint8_t(person);
        F().Moves[++F().MoveCount] = std::uint8_t(computer);
    }
    F().PlayCell(20);
    ASSERT_FALSE(GameActive);
    said();
    QApplication::setActiveWindow(F().Window());
    F().BoardArea->SetFocus();
    Key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(said(), "Nothing to take back.");
    Key(Qt::Key_L);
    EXPECT_EQ(said(), "Move 5: you E2. Move 4: you D2, computer A11. Move 3: you C2, computer M9.");
}

}  // namespace
