#include "app/Nrg1.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "app/BoardAccess.h"
#include "app/Unit3.h"
#include "base/Errors.h"
#include "controls/TrafLite.h"
#include "dialogs/Unit2.h"
#include "dialogs/Unit4.h"
#include "dialogs/Unit5.h"
#include "engine/Engine.h"
#include "resources/ResourcePaths.h"
#include "widgets/Accessible.h"
#include "widgets/FormLoader.h"

TForm1* Form1 = nullptr;
std::uint8_t MoveNo = 1;
bool GameActive = false;

static_assert(kBoardSide * kBoardSide == Engine::kCellCount);

namespace {

constexpr TColor kBoardColor = clSilver;
constexpr TColor kLabelColor = clPurple;

constexpr char kEqualGameText[] = "Congratulations! Equal game!!";
constexpr char kGameStatusCaption[] = "Game status";

// Reseeded from the clock at every start of a game.
std::mt19937 Random;

// The names the form data gives the window's components and handlers.
using F = TForm1;
const pfm::TFormClassRegistration kForm1Class({
    "TForm1",
    {
        pfm::Field("PaintBox1", &F::PaintBox1),
        pfm::Field("Image1", &F::Image1),
        pfm::Field("Image2", &F::Image2),
        pfm::Field("Bevel1", &F::Bevel1),
        pfm::Field("TL1", &F::TL1),
        pfm::Field("Memo1", &F::Memo1),
        pfm::Field("BitBtn1", &F::BitBtn1),
        pfm::Field("BitBtn2", &F::BitBtn2),
        pfm::Field("MainMenu1", &F::MainMenu1),
        pfm::Field("Game1", &F::Game1),
        pfm::Field("New1", &F::New1),
        pfm::Field("Options1", &F::Options1),
        pfm::Field("N1", &F::N1),
        pfm::Field("UnDo1", &F::UnDo1),
        pfm::Field("N2", &F::N2),
        pfm::Field("Exit1", &F::Exit1),
        pfm::Field("About1", &F::About1),
    },
    {
        pfm::Handler("PaintBox1Paint", &F::PaintBox1Paint),
        pfm::Handler("PaintBox1MouseDown", &F::PaintBox1MouseDown),
        pfm::Handler("FormCreate", &F::FormCreate),
        pfm::Handler("New1Click", &F::New1Click),
        pfm::Handler("Options1Click", &F::Options1Click),
        pfm::Handler("Exit1Click", &F::Exit1Click),
        pfm::Handler("About1Click", &F::About1Click),
        pfm::Handler("Undo1Click", &F::Undo1Click),
        pfm::Handler("BitBtn1Click", &F::BitBtn1Click),
        pfm::Handler("FormClose", &F::FormClose),
    },
});

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    pfm::ReadForm(*this, ResourcePaths::Form1);

    // Over the board and the light, in their places.
    BoardArea = new TAccessibleArea(this);
    BoardArea->SetName("BoardArea");
    BoardArea->SetParent(this);
    const TRect board = PaintBox1->BoundsRect();
    BoardArea->SetBounds(board.Left, board.Top, board.Width(), board.Height());
    BoardArea->SetTabStop(true);
    BoardArea->SetTabOrder(3);

    LightArea = new TAccessibleArea(this);
    LightArea->SetName("LightArea");
    LightArea->SetParent(this);
    const TRect light = TL1->BoundsRect();
    LightArea->SetBounds(light.Left, light.Top, light.Width(), light.Height());
    Access = std::make_unique<TBoardAccess>(
        TBoardWindow{this, PaintBox1, BoardArea, LightArea, TL1, Memo1}, *this);
    FinishCreate();
}

// Defined here, where TBoardAccess is a complete type, as unique_ptr needs. Access is destroyed
// before the TForm base part, so its destructor still has a form to unhook from.
TForm1::~TForm1() = default;

// --- Start-up and shutdown --------------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
    // Read first: StartGame copies the skill into the engine and looks at YourFirstMove.
    // WaitCursor can be loaded last, as it is used only in the reply to a press.
    ReadOptions(OpponentSkill, YourFirstMove);
    StartGame();
    WaitCursor = LoadCursor(nullptr, IDC_WAIT);
}

void TForm1::FormClose(TObject*, TCloseAction& Action) {
    if (Saving) {
        Action = caNone;
        return;
    }
    Saving = true;
    struct Done {
        bool& saving;
        ~Done() { saving = false; }
    } done{Saving};
    try {
        WriteOptions(OpponentSkill, YourFirstMove);
    } catch (const std::exception& e) {
        // The first failure is shown and keeps the window open; a second one ends the game.
        if (!SaveFailed) {
            SaveFailed = true;
            throw;
        }
        Application->ShowException(std::string(e.what()) +
                                   ". The game ends without saving the options");
    }
}

void TForm1::Exit1Click(TObject*) {
    Close();
}

void TForm1::BitBtn1Click(TObject*) {
    Close();
}

void TForm1::Options1Click(TObject*) {
    {
        auto dialog = std::make_unique<TForm3>(this, OpponentSkill, YourFirstMove);
        dialog->ShowModal();
    }
    Engine::SearchDepth = std::uint8_t(OpponentSkill);
}

void TForm1::About1Click(TObject*) {
    auto dialog = std::make_unique<TAboutBox>(this);
    dialog->ShowModal();
}

// --- The game ---------------------------------------------------------------------------------

void TForm1::StartGame() {
    Random.seed(
        std::uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    MoveNo = 1;
    // Emptied before FullRepaint, which paints whatever stones Engine::Board holds.
    Engine::ResetBoard();
    GameActive = true;
    Engine::SearchDepth = std::uint8_t(OpponentSkill);
    FullRepaint();
    TL1->SetActiveLight(alGreen);
    if (YourFirstMove) return;

    // 255 values: the bottom-right cell is never the opening.
    const auto cell = std::uint8_t(std::uniform_int_distribution<int>(0, 254)(Random));
    MoveCount = 1;
    Moves[1] = cell;
    Engine::PlaceStone(cell, true);
    MoveNo = 2;
    DrawStone(cell, true);
    Memo1->Lines()->Add("1. ... \t" + CellName(cell));
}

void TForm1::New1Click(TObject*) {
    if (Announcing) return;
    Memo1->Lines()->Clear();
    Moves.fill(0);
    MoveCount = 0;
    Access->GameStarted();
    StartGame();
}

void TForm1::PaintBox1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft) PlayCell(CellAt(X, Y));
}

void TForm1::PlayCell(std::uint8_t cell) {
    if (!GameActive || Announcing || Engine::Board[cell] != Engine::TCellCode::ccEmpty) return;

    ++MoveCount;
    Moves[MoveCount] = cell;
    Engine::PlaceStone(cell, false);
    DrawStone(cell, false);
    Memo1->Lines()->Add(std::to_string(MoveNo) + ". " + CellName(cell));

    if (!AnnounceEnd(Engine::GameState())) ComputerReply();
}

// Runs inside the person's click. Nothing is painted while the search runs, so the red light
// (whose setter paints at once) and the wait cursor go up before it starts.
void TForm1::ComputerReply() {
    TL1->SetActiveLight(alRed);
    SavedCursor = SetCursor(WaitCursor);
    const std::uint8_t cell = Engine::ComputerMove();
    ++MoveCount;
    Moves[MoveCount] = cell;
    UnDo1->SetEnabled(MoveCount > 1);
    DrawStone(cell, true);
    TStrings* lines = Memo1->Lines();
    const int last = lines->Count() - 1;
    lines->Set(last, lines->Get(last) + "\t" + CellName(cell));
    SetCursor(SavedCursor);

    if (AnnounceEnd(Engine::GameState())) return;
    ++MoveNo;
    // Line 128 complete: the game is equal. In a game the computer opened one cell is still
    // empty.
    if (MoveNo > 128)
        AnnounceEnd(Engine::TGameState::gsAllLinesDead);
    else
        TL1->SetActiveLight(alGreen);
}

bool TForm1::AnnounceEnd(Engine::TGameState state) {
    if (state == Engine::TGameState::gsGoesOn) return false;
    struct Announcement {
        bool& flag;
        ~Announcement() { flag = false; }
    } announcement{Announcing};
    Announcing = true;
    switch (state) {
        case Engine::TGameState::gsAllLinesDead:
            Application->MessageBox(kEqualGameText, kGameStatusCaption, MB_OK);
            break;
        case Engine::TGameState::gsComputerFive:
            std::make_unique<TForm4>(this)->ShowModal();
            break;
        case Engine::TGameState::gsHumanFive:
            std::make_unique<TForm5>(this)->ShowModal();
            break;
        default:
            assert(!"a GameState code");
            return false;
    }
    // After the announcement has closed; until then the light keeps its colour.
    GameActive = false;
    UnDo1->SetEnabled(false);
    TL1->SetActiveLight(alYellow);
    Access->GameEnded(state);
    return true;
}

bool TForm1::GameUnderWay() const {
    return GameActive;
}

bool TForm1::LastStone(std::uint8_t& cell) const {
    if (MoveCount == 0) return false;
    cell = Moves[MoveCount];
    return true;
}

std::vector<std::uint8_t> TForm1::History() const {
    return {Moves.begin() + 1, Moves.begin() + 1 + MoveCount};
}

bool TForm1::CanTakeBack() const {
    return GameActive && !Announcing && MoveCount > 1;
}

void TForm1::Undo1Click(TObject*) {
    if (!GameActive || Announcing) return;
    if (MoveCount <= 1) Access->NothingToTakeBack();
    if (MoveCount > 1) {
        // The one step that can fail (a list without lines) goes first, so that a failure leaves
        // the engine, the history and the list as they were.
        Memo1->Lines()->Delete(Memo1->Lines()->Count() - 1);
        Access->TakenBack(Moves[MoveCount - 1], Moves[MoveCount]);
        Engine::RemoveStone(Moves[MoveCount], true);
        --MoveCount;
        Engine::RemoveStone(Moves[MoveCount], false);
        --MoveCount;
        --MoveNo;
        FullRepaint();
    }
    UnDo1->SetEnabled(MoveCount > 1);
}

// --- The board view ---------------------------------------------------------------------------

void TForm1::PaintBox1Paint(TObject*) {
    const int L = PaintBox1->Left(), T = PaintBox1->Top();
    const int W = PaintBox1->Width(), H = PaintBox1->Height();
    TCanvas* canvas = Canvas();
    struct Painting {
        bool& flag;
        ~Painting() { flag = false; }
    } painting{PaintingBoard};
    PaintingBoard = true;

    canvas->Brush.Color = kBoardColor;
    canvas->FillRect(Rect(L, T, L + W, T + H));

    canvas->Pen.Color = clBlack;
    for (int i = 0; i <= kBoardSide; ++i) {
        canvas->MoveTo(L + i * W / kBoardSide, T);
        canvas->LineTo(L + i * W / kBoardSide, T + H);
    }
    for (int i = 0; i <= kBoardSide; ++i) {
        canvas->MoveTo(L, T + i * H / kBoardSide);
        canvas->LineTo(L + W, T + i * H / kBoardSide);
    }

    // The raised frame: white above and to the left, black below and to the right.
    canvas->Pen.Color = clWhite;
    canvas->MoveTo(L - 3, T + H + 2);
    canvas->LineTo(L - 3, T - 3);
    canvas->LineTo(L + W + 2, T - 3);
    canvas->Pen.Color = clBlack;
    canvas->MoveTo(L - 2, T + H + 3);
    canvas->LineTo(L + W + 3, T + H + 3);
    canvas->LineTo(L + W + 3, T - 2);

    // Labels are opaque on the board's silver, which is still the brush.
    canvas->Font.Assign(*Font());
    canvas->Font.SetColor(kLabelColor);
    for (int c = 0; c < kBoardSide; ++c)
        canvas->TextOut(L + c * W / kBoardSide + W / 48, T + H + 5, std::string(1, char('A' + c)));
    for (int r = 0; r < kBoardSide; ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d", r + 1);
        canvas->TextOut(L - 25, T + r * H / kBoardSide, number);
    }

    for (int i = 0; i < Engine::kCellCount; ++i) {
        const Engine::TCellCode code = Engine::Board[i];
        if (code == Engine::TCellCode::ccComputer || code == Engine::TCellCode::ccHuman)
            DrawStone(std::uint8_t(i), code == Engine::TCellCode::ccComputer);
    }
    Access->BoardPainted(canvas);
}

TPoint TForm1::StoneOrigin(std::uint8_t cell) const {
    const int pitchX = PaintBox1->Width() / kBoardSide, pitchY = PaintBox1->Height() / kBoardSide;
    const int w = Image1->Picture()->Width(), h = Image1->Picture()->Height();
    return {(pitchX - w) / 2 + cell % kBoardSide * pitchX + 1,
            (pitchY - h) / 2 + cell / kBoardSide * pitchY + 1};
}

// A press on a grid line belongs to the cell right of or below it; presses past the last
// line are kept in the last row and column.
std::uint8_t TForm1::CellAt(int X, int Y) const {
    auto row = std::uint8_t(Y * kBoardSide / PaintBox1->Height() + 1);
    auto column = std::uint8_t(X * kBoardSide / PaintBox1->Width() + 1);
    if (row > kBoardSide) row = kBoardSide;
    if (column > kBoardSide) column = kBoardSide;
    return std::uint8_t((row - 1) * kBoardSide + (column - 1));
}

void TForm1::DrawStone(std::uint8_t cell, bool computer) {
    TBitmap* stone = computer ? Image1->Picture() : Image2->Picture();
    const TPoint at = StoneOrigin(cell);
    // StoneOrigin is relative to PaintBox1, so its own canvas is used here and not the form's,
    // where Left and Top would have to be added.
    PaintBox1->Canvas()->Draw(at.X, at.Y, *stone);
    // Drawn as it is played, not as part of the board's paint.
    if (!PaintingBoard) Access->StonePlaced(cell, computer);
}

// Paints the whole window before returning: the board is drawn again from the engine's board.
void TForm1::FullRepaint() {
    // During this call BoardPainted puts the rectangle back in its old cell; BoardChanged then
    // moves it along with the cursor.
    Repaint();
    Access->BoardChanged();
}
