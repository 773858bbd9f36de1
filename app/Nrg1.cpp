#include "Nrg1.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "Accessible.h"
#include "BoardAccess.h"
#include "Engine.h"
#include "Errors.h"
#include "ResourcePaths.h"
#include "TrafLite.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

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

void LoadStone(TImage* image, const char* path) {
    if (!image->LoadPicture(QString::fromLatin1(path)))
        throw pfm::EPlatformError(std::string("Cannot load the picture ") + path);
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    SetName("Form1");
    SetCaption("Pentix");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(poScreenCenter);
    SetScaled(false);
    SetColor(clBtnFace);
    Font()->SetName("Arial");
    Font()->SetHeight(17);
    Font()->SetStyle(fsBold);
    Font()->SetColor(clBlack);
    SetIcon(QIcon(QString::fromLatin1(ResourcePaths::Icon)));

    PaintBox1 = NewControl<TPaintBox>("PaintBox1", this, 32, 8, 336, 336);
    PaintBox1->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) { PaintBox1MouseDown(Sender, Button, Shift, X, Y); };

    Image1 = NewControl<TImage>("Image1", this, 64, 16, 18, 18);
    Image1->SetAutoSize(true);
    Image1->SetVisible(false);
    LoadStone(Image1, ResourcePaths::StoneComputer);

    Image2 = NewControl<TImage>("Image2", this, 88, 16, 18, 18);
    Image2->SetAutoSize(true);
    Image2->SetVisible(false);
    LoadStone(Image2, ResourcePaths::StonePerson);

    Bevel1 = NewControl<TBevel>("Bevel1", this, 384, 0, 9, 369);
    Bevel1->SetShape(bsLeftLine);
    Bevel1->SetStyle(bsRaised);

    TL1 = NewControl<TTrafficLight>("TL1", this, 445, 216, 49, 57);
    TL1->SetActiveLight(alGreen);
    TL1->SetCaseColor(49344);  // RGB(192, 192, 0)

    Memo1 = NewControl<TMemo>("Memo1", this, 400, 8, 169, 201);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetWordWrap(true);
    Memo1->SetSunken(true);
    Memo1->SetTabStop(false);
    Memo1->SetTabOrder(0);

    BitBtn1 = NewControl<TBitBtn>("BitBtn1", this, 400, 328, 169, 33);
    BitBtn1->SetKind(bkClose);
    BitBtn1->SetCaption("Close game");
    BitBtn1->SetTabOrder(1);
    BitBtn1->OnClick = [this](TObject* Sender) { BitBtn1Click(Sender); };

    BitBtn2 = NewControl<TBitBtn>("BitBtn2", this, 400, 280, 169, 33);
    BitBtn2->SetKind(bkRetry);
    BitBtn2->SetCaption("New game");
    BitBtn2->SetTabOrder(2);
    BitBtn2->OnClick = [this](TObject* Sender) { New1Click(Sender); };

    MainMenu1 = NewComponent<TMainMenu>("MainMenu1");
    auto item = [this](const char* name, const char* caption, TShortCut shortCut) {
        auto* menuItem = NewComponent<TMenuItem>(name);
        menuItem->SetCaption(caption);
        menuItem->SetShortCut(shortCut);
        return menuItem;
    };
    Game1 = item("Game1", "&Game", scNone);
    New1 = item("New1", "&New", VK_F10);
    Options1 = item("Options1", "&Options", scNone);
    N1 = item("N1", "-", scNone);
    UnDo1 = item("UnDo1", "&UnDo", scAlt | VK_BACK);
    N2 = item("N2", "-", scNone);
    Exit1 = item("Exit1", "E&xit", scNone);
    About1 = item("About1", "&About", scNone);
    UnDo1->SetEnabled(false);
    New1->OnClick = [this](TObject* Sender) { New1Click(Sender); };
    Options1->OnClick = [this](TObject* Sender) { Options1Click(Sender); };
    UnDo1->OnClick = [this](TObject* Sender) { Undo1Click(Sender); };
    Exit1->OnClick = [this](TObject* Sender) { Exit1Click(Sender); };
    About1->OnClick = [this](TObject* Sender) { About1Click(Sender); };
    for (TMenuItem* child : {New1, Options1, N1, UnDo1, N2, Exit1}) Game1->Add(child);
    MainMenu1->Items()->Add(Game1);
    MainMenu1->Items()->Add(About1);
    SetMenu(MainMenu1);
    SetClientSize(kClientWidth, kClientHeight);

    BoardArea = new TAccessibleArea(this);
    BoardArea->SetName("BoardArea");
    BoardArea->SetParent(this);
    BoardArea->SetBounds(32, 8, 336, 336);
    BoardArea->SetTabStop(true);
    BoardArea->SetTabOrder(3);

    LightArea = new TAccessibleArea(this);
    LightArea->SetName("LightArea");
    LightArea->SetParent(this);
    LightArea->SetBounds(445, 216, 49, 57);
    Access = std::make_unique<TBoardAccess>(
        TBoardWindow{this, PaintBox1, BoardArea, LightArea, TL1, Memo1}, *this);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnPaint = [this](TObject* Sender) { PaintBox1Paint(Sender); };
    FinishCreate();
}

TForm1::~TForm1() = default;

// --- Start-up and shutdown --------------------------------------------------------------------

void TForm1::FormCreate(TObject*) {
    ReadOptions(OpponentSkill, YourFirstMove);
    StartGame();
    WaitCursor = LoadCursor(nullptr, IDC_WAIT);
}

void TForm1::FormClose(TObject*, TCloseAction&) {
    // The first failure is shown and keeps the window open; after that the user has been told.
    if (SaveFailed) return;
    try {
        WriteOptions(OpponentSkill, YourFirstMove);
    } catch (...) {
        SaveFailed = true;
        throw;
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
    if (!GameActive || Announcing || Engine::Board[cell] != Engine::kEmptyCell) return;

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
        AnnounceEnd(Engine::kAllLinesDead);
    else
        TL1->SetActiveLight(alGreen);
}

bool TForm1::AnnounceEnd(Engine::TGameState state) {
    if (state == Engine::kGameGoesOn) return false;
    struct Announcement {
        bool& flag;
        ~Announcement() { flag = false; }
    } announcement{Announcing};
    Announcing = true;
    switch (state) {
        case Engine::kAllLinesDead:
            Application->MessageBox(kEqualGameText, kGameStatusCaption, MB_OK);
            break;
        case Engine::kComputerFive:
            std::make_unique<TForm4>(this)->ShowModal();
            break;
        case Engine::kHumanFive:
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

void TForm1::Undo1Click(TObject*) {
    if (!GameActive || Announcing) return;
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
        if (code == Engine::kComputerStone || code == Engine::kHumanStone)
            DrawStone(std::uint8_t(i), code == Engine::kComputerStone);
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
    PaintBox1->Canvas()->Draw(at.X, at.Y, *stone);
    // Drawn as it is played, not as part of the board's paint.
    if (!PaintingBoard) Access->StonePlaced(cell, computer);
}

// Paints the whole window before returning: the board is drawn again from the engine's board.
void TForm1::FullRepaint() {
    Repaint();
    Access->BoardChanged();
}
