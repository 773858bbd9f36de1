#pragma once
// The game without a mouse and with a screen reader: the keyboard's cell cursor on the board,
// its dotted focus rectangle, and what the board and the turn light tell assistive technologies.
// It plays through the game's controller, as a press on the board does.
#include <cstdint>
#include <string>

#include "app/BoardGame.h"
#include "engine/EngineTypes.h"
#include "gdi/Graphics.h"

class TAccessibleArea;
class TForm;
class TMemo;
class TPaintBox;
class TTrafficLight;

// Where the keyboard's cursor stands and how the navigation keys move it. It stops at the
// board's edges: Home and End go to the ends of its row, Page Up and Page Down to the ends of
// its column.
class TBoardCursor {
  public:
    static constexpr std::uint8_t kCentre = 7 * kBoardSide + 7;  // H8

    std::uint8_t Cell() const { return cell_; }
    void SetCell(std::uint8_t cell) { cell_ = cell; }
    // Moves for a navigation key (VK_LEFT …); false for any other key.
    bool Move(int key);

  private:
    std::uint8_t cell_ = kCentre;
};

// What a screen reader says of a cell: "H8, empty", "H8, your stone", "G7, computer's stone".
std::string CellAccessibleName(std::uint8_t cell);
// What the turn light says for its lamps (the values of TActiveLight).
std::string LightAccessibleName(int activeLight);
// What is announced when a game ends, by the engine's game state at that moment (0 after the
// move-count rule, 1 the computer's five, 2 the person's five, 255 no line left).
std::string GameEndAnnouncement(Engine::TGameState gameState);

// The parts of the main window that the board's keyboard and accessibility work on.
struct TBoardWindow {
    TForm* Form;
    TPaintBox* PaintBox1;  // the board
    TAccessibleArea* BoardArea;
    TAccessibleArea* LightArea;
    TTrafficLight* TL1;
    TMemo* Memo1;  // the move list
};

// Wires the main window's keyboard and accessibility: created by the window after its layout,
// told by the board view of every stone drawn and every full repaint.
class TBoardAccess {
  public:
    TBoardAccess(const TBoardWindow& window, TBoardGame& game);
    ~TBoardAccess();  // unhooks itself from the window's controls

    const TBoardCursor& Cursor() const { return cursor_; }
    // True while the dotted rectangle is on the board.
    bool Marked() const { return marked_; }

    // After the board's paint, with the paint's canvas: the rectangle again where it stood.
    void BoardPainted(TCanvas* canvas);
    // A stone was drawn in a cell as it was played: the cursor follows it, the cell's name
    // changes, and the stone is announced ("You H8", "Computer G7").
    void StonePlaced(std::uint8_t cell, bool computer);
    // The board was drawn afresh from the engine (a new game, a take-back): every cell's name
    // again, the cursor on the last stone or, on an empty board, the centre.
    void BoardChanged();
    // A new game starts, a move pair was taken back: each is announced. (The end of a game is
    // told by its status dialog or message box, which screen readers read.)
    void GameStarted();
    void TakenBack(std::uint8_t person, std::uint8_t computer);
    // A take-back was asked for with no pair to take back.
    void NothingToTakeBack();
    // After the end of a game has been announced: where a five lies is said with the cursor's
    // cell when the board reads it next (the focus comes back to it from the closed dialog).
    void GameEnded(Engine::TGameState gameState);
    // Whose turn it is and the last move, as the T key on the board announces it.
    std::string TurnReport() const;

  private:
    void KeyDown(int& key, bool alt);
    bool BoardKey(int key);  // the keys that read the board; false for any other
    void GoToKey(int& key);
    void Enter();
    void Exit();
    // `spoken`: screen readers hear the new cell at once (a move of the cursor by a key).
    void MoveCursor(std::uint8_t cell, bool spoken = true);
    std::string Refusal(std::uint8_t cell) const;
    // Words read after the cursor's cell's name until the cursor leaves it or the board loses
    // the focus ("H8, empty. H for help").
    void SetNote(const std::string& note);
    void ClearNote();
    void ShowMark();
    void HideMark();
    // Inverts the dotted rectangle inside `cell` on the window's surface (drawing it twice
    // leaves every pixel as it was); `dc` is the paint's context, or nullptr for one of its own.
    void InvertMark(HDC dc, std::uint8_t cell);

    const TBoardWindow form_;
    TBoardGame& game_;
    TBoardCursor cursor_;
    bool keyUsed_ = false;  // the rectangle shows only after the first key on the board
    bool marked_ = false;
    bool entered_ = false;  // the board has had the focus once in this session
    bool goingTo_ = false;
    std::string typed_;       // the cell's name typed after G
    int focusedCell_ = -1;    // the cell screen readers last heard of as focused
    int noteCell_ = -1;       // the cell whose name carries the note, if any
    std::string personSaid_;  // the person's stone as announced in this turn
    std::uint8_t personCell_ = 0;
    std::uint8_t markedCell_ = TBoardCursor::kCentre;
    TBitmap pattern_;  // white dots on black, XORed onto the cell
};
