#include "app/BoardAccess.h"

#include "app/BoardSpeech.h"
#include "controls/TrafLite.h"
#include "engine/Engine.h"
#include "widgets/Accessible.h"
#include "widgets/ExtCtrls.h"
#include "widgets/Forms.h"
#include "widgets/Keys.h"
#include "widgets/ScreenReader.h"
#include "widgets/StdCtrls.h"

namespace {
// Where a turn's announcement goes among what is said at once: after the moves.
constexpr int kTurnPlace = 1;
}  // namespace

bool TBoardCursor::Move(int key) {
    int row = cell_ / kBoardSide, column = cell_ % kBoardSide;
    switch (key) {
        case VK_LEFT:
            column = std::max(column - 1, 0);
            break;
        case VK_RIGHT:
            column = std::min(column + 1, kBoardSide - 1);
            break;
        case VK_UP:
            row = std::max(row - 1, 0);
            break;
        case VK_DOWN:
            row = std::min(row + 1, kBoardSide - 1);
            break;
        case VK_HOME:
            column = 0;
            break;
        case VK_END:
            column = kBoardSide - 1;
            break;
        case VK_PRIOR:
            row = 0;
            break;
        case VK_NEXT:
            row = kBoardSide - 1;
            break;
        default:
            return false;
    }
    cell_ = std::uint8_t(row * kBoardSide + column);
    return true;
}

std::string CellAccessibleName(std::uint8_t cell) {
    switch (Engine::Board[cell]) {
        case Engine::TCellCode::ccComputer:
            return CellName(cell) + ", computer's stone";
        case Engine::TCellCode::ccHuman:
            return CellName(cell) + ", your stone";
        default:
            return CellName(cell) + ", empty";
    }
}

std::string LightAccessibleName(int activeLight) {
    switch (activeLight) {
        case alGreen:
            return "Your move";
        case alRed:
            return "Computer is thinking";
        case alYellow:
            return "Game over";
        default:
            return "Not started";
    }
}

std::string GameEndAnnouncement(Engine::TGameState gameState) {
    switch (gameState) {
        case Engine::TGameState::gsHumanFive:
            return "Game over: you have five in a row";
        case Engine::TGameState::gsComputerFive:
            return "Game over: the computer has five in a row";
        default:
            return "Game over: equal game";
    }
}

TBoardAccess::TBoardAccess(const TBoardWindow& window, TBoardGame& game)
    : form_(window), game_(game), pattern_(1, 1) {
    TAccessibleArea* board = form_.BoardArea;
    board->SetGrid(kBoardSide, kBoardSide);
    board->SetAccessibleName("Board");
    board->SetAccessibleDescription("16 by 16 cells; T tells whose turn it is, H lists the keys");
    board->OnKeyDown = [this](TObject*, int& key, TShiftState shift) {
        if (!(shift & ssCtrl)) KeyDown(key, shift & ssAlt);
    };
    board->OnEnter = [this](TObject*) { Enter(); };
    board->OnExit = [this](TObject*) { Exit(); };

    form_.LightArea->SetRole(QAccessible::StatusBar);
    form_.LightArea->SetAccessibleName(LightAccessibleName(form_.TL1->ActiveLight()));
    form_.TL1->OnChange = [this](TObject*) {
        form_.LightArea->SetAccessibleName(LightAccessibleName(form_.TL1->ActiveLight()));
        // The red light is up only while the search blocks the window, when nothing can be
        // heard; the end of a game is announced with its result.
        if (form_.TL1->ActiveLight() == alGreen)
            pfm::Announce(form_.Form, LightAccessibleName(alGreen), kTurnPlace);
    };
    pfm::ExposeAsMainWindow(form_.Form);
    pfm::SetAccessibleName(form_.Memo1, "Move list");

    // The classic focus rectangle's dots: every other pixel of the cell's inner ring.
    const int w = form_.PaintBox1->Width() / kBoardSide - 1,
              h = form_.PaintBox1->Height() / kBoardSide - 1;
    pattern_.SetSize(w, h);
    TCanvas* c = pattern_.Canvas();
    c->Brush.Color = clBlack;
    c->FillRect(Rect(0, 0, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && (x + y) % 2 == 0)
                c->SetPixel(x, y, clWhite);
    BoardChanged();
}

// The hooks hold this object's address, so a focus or light change after its end must not find
// them.
TBoardAccess::~TBoardAccess() {
    form_.BoardArea->OnKeyDown = nullptr;
    form_.BoardArea->OnEnter = nullptr;
    form_.BoardArea->OnExit = nullptr;
    form_.TL1->OnChange = nullptr;
}

void TBoardAccess::BoardPainted(TCanvas* canvas) {
    // The paint has wiped the rectangle, so one inversion restores it; marked_ stays true and a
    // later HideMark still removes it.
    if (marked_) InvertMark(canvas->Handle(), markedCell_);
}

void TBoardAccess::StonePlaced(std::uint8_t cell, bool computer) {
    if (noteCell_ == cell) noteCell_ = -1;
    form_.BoardArea->SetCellName(cell, CellAccessibleName(cell));
    // The announcement says where the cursor went; the cell's own reading would cut it off.
    MoveCursor(cell, false);
    if (!computer) {
        personSaid_ = "You " + CellName(cell);
        personCell_ = cell;
        pfm::Announce(form_.Form, personSaid_);
        return;
    }
    // The reply comes first, so that its cell is heard soonest; the person's stone, played in
    // the same turn, is confirmed after it.
    std::string said = "Computer " + CellName(cell);
    if (!personSaid_.empty() && pfm::Withdraw(form_.Form, personSaid_))
        said += ", after your " + CellName(personCell_);
    personSaid_.clear();
    pfm::Announce(form_.Form, said);
}

void TBoardAccess::BoardChanged() {
    noteCell_ = -1;
    for (int i = 0; i < Engine::kCellCount; ++i)
        form_.BoardArea->SetCellName(i, CellAccessibleName(std::uint8_t(i)));
    std::uint8_t last = TBoardCursor::kCentre;
    game_.LastStone(last);
    MoveCursor(last, false);
}

void TBoardAccess::GameStarted() {
    personSaid_.clear();
    pfm::Announce(form_.Form, "New game");
    pfm::Announce(form_.Form, LightAccessibleName(alGreen), kTurnPlace);
}

void TBoardAccess::TakenBack(std::uint8_t person, std::uint8_t computer) {
    pfm::Announce(form_.Form,
                  "Taken back: you " + CellName(person) + ", computer " + CellName(computer));
}

void TBoardAccess::NothingToTakeBack() {
    pfm::Announce(form_.Form, "Nothing to take back");
}

void TBoardAccess::GameEnded(Engine::TGameState gameState) {
    std::string five;
    if (gameState == Engine::TGameState::gsComputerFive)
        five = FiveReport(Engine::Board, Engine::TCellCode::ccComputer);
    if (gameState == Engine::TGameState::gsHumanFive)
        five = FiveReport(Engine::Board, Engine::TCellCode::ccHuman);
    if (five.empty()) return;
    // Still on the board: said now. Else with the cell read when the focus returns, which an
    // announcement would cut off or be cut off by.
    if (form_.BoardArea->Focused())
        pfm::Announce(form_.Form, five);
    else
        SetNote(five);
}

std::string TBoardAccess::TurnReport() const {
    const std::string report = game_.GameUnderWay() ? LightAccessibleName(form_.TL1->ActiveLight())
                                                    : GameEndAnnouncement(Engine::GameState());
    std::uint8_t last = 0;
    if (!game_.LastStone(last)) return report + ". The board is empty";
    return report + ". Last move: " +
           (Engine::Board[last] == Engine::TCellCode::ccComputer ? "computer " : "you ") +
           CellName(last);
}

// Why Enter did nothing, or an empty text when it plays.
std::string TBoardAccess::Refusal(std::uint8_t cell) const {
    if (!game_.GameUnderWay()) return "The game is over. F10 starts a new game";
    if (Engine::Board[cell] != Engine::TCellCode::ccEmpty) return CellName(cell) + " is taken";
    return std::string();
}

void TBoardAccess::KeyDown(int& key, bool alt) {
    if (alt) {
        // Alt+Backspace reaches the board only when the menu's take-back is disabled.
        if (key == VK_BACK && !game_.CanTakeBack()) {
            key = 0;
            NothingToTakeBack();
        }
        return;
    }
    if (goingTo_) {
        GoToKey(key);
        if (key == 0) return;
    }
    if (cursor_.Move(key)) {
        keyUsed_ = true;
        MoveCursor(cursor_.Cell());
        ShowMark();
        key = 0;
    } else if (BoardKey(key)) {
        key = 0;
    } else if (key == VK_RETURN || key == VK_SPACE) {
        keyUsed_ = true;
        ShowMark();
        key = 0;
        if (const std::string refusal = Refusal(cursor_.Cell()); !refusal.empty()) {
            pfm::Announce(form_.Form, refusal);
            return;
        }
        game_.PlayCell(cursor_.Cell());
    }
}

bool TBoardAccess::BoardKey(int key) {
    std::string said;
    switch (key) {
        case 'T':
            said = TurnReport();
            break;
        case 'R':
        case 'C':
        case 'D':
        case 'U': {
            const TBoardLine line = key == 'R'   ? blRow
                                    : key == 'C' ? blColumn
                                    : key == 'D' ? blDiagonalDown
                                                 : blDiagonalUp;
            said = LineReading(Engine::Board, line, cursor_.Cell());
            break;
        }
        case 'W':
            said = ThreatReport(Engine::Board);
            break;
        case 'L': {
            const std::vector<std::uint8_t> moves = game_.History();
            said = LastMovesReport(
                moves, !moves.empty() && Engine::Board[moves[0]] == Engine::TCellCode::ccComputer);
            break;
        }
        case 'H':
            said = BoardHelp();
            break;
        case 'G':
            goingTo_ = true;
            typed_.clear();
            said = "Go to";
            break;
        default:
            return false;
    }
    pfm::Announce(form_.Form, said);
    return true;
}

// After G: letters and digits name the cell (a letter is a column here, whatever else it does
// on the board), Enter goes there and never plays, Escape gives up. Any other key ends the
// typing and does what it always does.
void TBoardAccess::GoToKey(int& key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        if (typed_.size() < 4) typed_ += char(key);
        key = 0;
    } else if (key == VK_BACK) {
        if (!typed_.empty()) typed_.pop_back();
        key = 0;
    } else if (key == VK_SPACE) {
        key = 0;
    } else if (key == VK_ESCAPE) {
        goingTo_ = false;
        key = 0;
        pfm::Announce(form_.Form, "Go to cancelled");
    } else if (key == VK_RETURN) {
        goingTo_ = false;
        key = 0;
        std::uint8_t cell = 0;
        if (!ParseCellName(typed_, cell)) {
            pfm::Announce(form_.Form, typed_.empty() ? "No cell typed, nothing moved"
                                                     : "There is no cell " + typed_);
            return;
        }
        keyUsed_ = true;
        MoveCursor(cell);
        ShowMark();
    } else {
        goingTo_ = false;
    }
}

// The area tells screen readers of its current cell itself once it has the focus.
void TBoardAccess::Enter() {
    focusedCell_ = cursor_.Cell();
    if (!entered_) {
        entered_ = true;
        SetNote("H for help");
    }
    ShowMark();
}

void TBoardAccess::Exit() {
    focusedCell_ = -1;
    goingTo_ = false;
    ClearNote();
    HideMark();
}

void TBoardAccess::MoveCursor(std::uint8_t cell, bool spoken) {
    cursor_.SetCell(cell);
    if (marked_ && markedCell_ != cell) {
        HideMark();
        ShowMark();
    }
    TAccessibleArea* board = form_.BoardArea;
    if (!spoken) {
        board->MoveCurrentCellQuietly(cell);
    } else if (board->Focused() && cell == focusedCell_) {
        // Screen readers say nothing of a focus on the cell they are already on (a key at the
        // board's edge, a cell gone to by name): the cell is announced instead.
        board->MoveCurrentCellQuietly(cell);
        pfm::Announce(form_.Form, board->CellName(cell));
    } else {
        board->SetCurrentCell(cell);
        if (board->Focused()) focusedCell_ = cell;
    }
    // After the focus has moved on, so that the old cell's new name is not read.
    if (noteCell_ >= 0 && noteCell_ != cell) ClearNote();
}

void TBoardAccess::SetNote(const std::string& note) {
    ClearNote();
    noteCell_ = cursor_.Cell();
    form_.BoardArea->SetCellName(noteCell_,
                                 CellAccessibleName(std::uint8_t(noteCell_)) + ". " + note);
}

void TBoardAccess::ClearNote() {
    if (noteCell_ < 0) return;
    const int cell = noteCell_;
    noteCell_ = -1;
    form_.BoardArea->SetCellName(cell, CellAccessibleName(std::uint8_t(cell)));
}

void TBoardAccess::ShowMark() {
    if (marked_ || !keyUsed_ || !form_.BoardArea->Focused()) return;
    InvertMark(nullptr, cursor_.Cell());
    markedCell_ = cursor_.Cell();
    marked_ = true;
}

void TBoardAccess::HideMark() {
    if (!marked_) return;
    InvertMark(nullptr, markedCell_);
    marked_ = false;
}

void TBoardAccess::InvertMark(HDC dc, std::uint8_t cell) {
    const int pitchX = form_.PaintBox1->Width() / kBoardSide;
    const int pitchY = form_.PaintBox1->Height() / kBoardSide;
    const int x = form_.PaintBox1->Left() + cell % kBoardSide * pitchX + 1;
    const int y = form_.PaintBox1->Top() + cell / kBoardSide * pitchY + 1;
    HDC source = pattern_.Canvas()->Handle();
    if (dc) {
        BitBlt(dc, x, y, pattern_.Width(), pattern_.Height(), source, 0, 0, SRCINVERT);
        return;
    }
    DCHandle own = GetDC(form_.Form);
    BitBlt(own, x, y, pattern_.Width(), pattern_.Height(), source, 0, 0, SRCINVERT);
    ReleaseDC(form_.Form, own);
}
