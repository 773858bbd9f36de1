#pragma once
// The main window: the board, the move list, the turn light, the two buttons and the menu; the
// game between the person and the computer; the drawing of the board.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/BoardGame.h"
#include "engine/EngineTypes.h"
#include "gdi/Cursors.h"
#include "widgets/Buttons.h"
#include "widgets/ExtCtrls.h"
#include "widgets/Forms.h"
#include "widgets/Menus.h"
#include "widgets/StdCtrls.h"

class TTrafficLight;
class TAccessibleArea;
class TBoardAccess;

class TForm1 : public TForm, public TBoardGame {
  public:
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;
    static constexpr int kClientWidth = 581, kClientHeight = 368;

    TPaintBox* PaintBox1;
    TImage* Image1;  // the computer's stone, never shown
    TImage* Image2;  // the person's stone, never shown
    TBevel* Bevel1;
    TTrafficLight* TL1;
    TMemo* Memo1;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TMainMenu* MainMenu1;
    TMenuItem* Game1;
    TMenuItem* New1;
    TMenuItem* Options1;
    TMenuItem* N1;
    TMenuItem* UnDo1;
    TMenuItem* N2;
    TMenuItem* Exit1;
    TMenuItem* About1;
    // Over the board and the light, drawing nothing: the board's place in the keyboard's cycle
    // and what both tell screen readers.
    TAccessibleArea* BoardArea;
    TAccessibleArea* LightArea;

    void PaintBox1Paint(TObject* Sender);
    // A left press plays the cell under it.
    void PaintBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormCreate(TObject* Sender);
    void New1Click(TObject* Sender);
    void Options1Click(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void Undo1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // Starts a game on an empty board; the computer opens on a random cell unless YourFirstMove.
    // Leaves Moves, MoveCount, the move list and UnDo1's enabled state as they are.
    void StartGame();

    // The game's one entry for the person's move, from a press or a key.
    void PlayCell(std::uint8_t cell) override;
    bool LastStone(std::uint8_t& cell) const override;
    bool GameUnderWay() const override;
    std::vector<std::uint8_t> History() const override;
    bool CanTakeBack() const override;

    HCURSOR WaitCursor = nullptr;
    HCURSOR SavedCursor = nullptr;
    // The stones of the game in the order placed, both sides: Moves[1..MoveCount] (element 0 is
    // unused, so the history counts from 1 as the move list does).
    std::array<std::uint8_t, 257> Moves{};
    // Wide enough for 256: the computer's reply may fill the last cell of a game the person
    // opened.
    std::uint16_t MoveCount = 0;
    int OpponentSkill = 1;
    int YourFirstMove = 1;
    // Set when a close could not save the options. Every close tries again; one that fails
    // after an earlier failure ends without saving (and says so), so a settings file that can
    // never be written does not keep the program from ending.
    bool SaveFailed = false;
    // Set while a close saves: a close asked for meanwhile (while the save waits for another
    // writer and the window repaints) is ignored.
    bool Saving = false;

    // The board view's geometry, relative to PaintBox1.
    TPoint StoneOrigin(std::uint8_t cell) const;
    std::uint8_t CellAt(int X, int Y) const;
    // Copies the side's stone bitmap to the cell, straight to the screen.
    void DrawStone(std::uint8_t cell, bool computer);

    // The keyboard's cursor and the accessibility of the board and the light.
    std::unique_ptr<TBoardAccess> Access;

  private:
    bool PaintingBoard = false;
    // While the end of a game is announced: the game it announces is not over yet, and nothing
    // may start, take back or play in it until the announcement has closed.
    bool Announcing = false;
    void FullRepaint();
    void ComputerReply();
    // For a GameState code that names an end: announces it (the message box for an equal game,
    // the status dialog of whoever has five) and ends the game. False, doing nothing, while the
    // game goes on.
    bool AnnounceEnd(Engine::TGameState state);
};

extern TForm1* Form1;

// The move-list line on which the next move pair is written; 1 at the start of a game.
extern std::uint8_t MoveNo;
// True while a game is under way: the board takes the person's moves and UnDo1 acts.
extern bool GameActive;
