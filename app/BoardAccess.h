#pragma once
// The game without a mouse and with a screen reader: the keyboard's cell cursor on the board,
// its dotted focus rectangle, and what the board and the turn light tell assistive technologies.
// It plays through the board's own press handler, so a key obeys every rule a press obeys.
#include <cstdint>
#include <string>

#include "EngineTypes.h"
#include "Graphics.h"

class TForm1;

// Where the keyboard's cursor stands and how the navigation keys move it. It stops at the
// board's edges: Home and End go to the ends of its row, Page Up and Page Down to the ends of
// its column.
class TBoardCursor {
  public:
    static constexpr std::uint8_t kCentre = 7 * 16 + 7;  // H8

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

// Wires the main window's keyboard and accessibility: created by the window after its layout,
// told by the board view of every stone drawn and every full repaint.
class TBoardAccess {
  public:
    explicit TBoardAccess(TForm1& form);
    ~TBoardAccess();  // unhooks itself from the window's controls

    const TBoardCursor& Cursor() const { return cursor_; }
    // True while the dotted rectangle is on the board.
    bool Marked() const { return marked_; }

    // After the board's paint, with the paint's canvas: the rectangle again where it stood.
    void BoardPainted(TCanvas* canvas);
    // A stone was drawn in a cell as it was played: the cursor follows it, the cell's name
    // changes, and the computer's stone is announced.
    void StonePlaced(std::uint8_t cell, bool computer);
    // The board was drawn afresh from the engine (a new game, a take-back): every cell's name
    // again, the cursor on the last stone or, on an empty board, the centre.
    void BoardChanged();
    // The game is over; its end is announced.
    void GameEnded();

  private:
    void KeyDown(int& key);
    void Enter();
    void Exit();
    void MoveCursor(std::uint8_t cell);
    void ShowMark();
    void HideMark();
    // Inverts the dotted rectangle inside `cell` on the window's surface (drawing it twice
    // leaves every pixel as it was); `dc` is the paint's context, or nullptr for one of its own.
    void InvertMark(HDC dc, std::uint8_t cell);

    TForm1& form_;
    TBoardCursor cursor_;
    bool keyUsed_ = false;  // the rectangle shows only after the first key on the board
    bool marked_ = false;
    std::uint8_t markedCell_ = TBoardCursor::kCentre;
    TBitmap pattern_;  // white dots on black, XORed onto the cell
};
