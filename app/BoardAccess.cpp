/*
 * Keeps a cell cursor in step with the game and shows it as an inverted rectangle on the form.
 * Keys arrive at KeyDown through hooks on BoardArea; it moves the cursor or hands the form a left
 * press in the cursor's cell. In the other direction the form reports stones, repaints and the end
 * of a game. Cell names are read from Engine::Board, so the engine must be changed before those
 * calls. marked_ and markedCell_ record what is on the screen, which can briefly differ from the
 * cursor.
 */
#include "BoardAccess.h"

#include "Accessible.h"
#include "Engine.h"
#include "Menus.h"
#include "Nrg1.h"
#include "TrafLite.h"

namespace {
constexpr int kSide = 16;
}

bool TBoardCursor::Move(int key) {
    int row = cell_ / kSide, column = cell_ % kSide;
    switch (key) {
        case VK_LEFT:
            column = std::max(column - 1, 0);
            break;
        case VK_RIGHT:
            column = std::min(column + 1, kSide - 1);
            break;
        case VK_UP:
            row = std::max(row - 1, 0);
            break;
        case VK_DOWN:
            row = std::min(row + 1, kSide - 1);
            break;
        case VK_HOME:
            column = 0;
            break;
        case VK_END:
            column = kSide - 1;
            break;
        case VK_PRIOR:
            row = 0;
            break;
        case VK_NEXT:
            row = kSide - 1;
            break;
        default:
            return false;
    }
    // VK_DOWN on H8, cell 119, goes from row 7, column 7 to row 8: 8 * 16 + 7 = 135, which is H9.
    // At an edge the cell stays the same but the result is still true, so KeyDown uses up the key.
    cell_ = std::uint8_t(row * kSide + column);
    return true;
}

std::string CellAccessibleName(std::uint8_t cell) {
    switch (Engine::Board[cell]) {
        case Engine::kComputerStone:
            return CellName(cell) + ", computer's stone";
        case Engine::kHumanStone:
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
        case Engine::kHumanFive:
            return "Game over: you have five in a row";
        case Engine::kComputerFive:
            return "Game over: the computer has five in a row";
        default:
            return "Game over: equal game";
    }
}

TBoardAccess::TBoardAccess(TForm1& form) : form_(form), pattern_(1, 1) {
    TAccessibleArea* board = form_.BoardArea;
    board->SetGrid(kSide, kSide);
    board->SetAccessibleName("Board");
    board->OnKeyDown = [this](TObject*, int& key, TShiftState shift) {
        if (!(shift & (ssCtrl | ssAlt))) KeyDown(key);
    };
    board->OnEnter = [this](TObject*) { Enter(); };
    board->OnExit = [this](TObject*) { Exit(); };

    form_.LightArea->SetRole(QAccessible::StatusBar);
    form_.LightArea->SetAccessibleName(LightAccessibleName(form_.TL1->ActiveLight()));
    form_.TL1->OnChange = [this](TObject*) {
        form_.LightArea->SetAccessibleName(LightAccessibleName(form_.TL1->ActiveLight()));
    };
    pfm::SetAccessibleName(form_.Memo1, "Move list");

    // The classic focus rectangle's dots: every other pixel of the cell's inner ring.
    const int w = form_.PaintBox1->Width() / kSide - 1, h = form_.PaintBox1->Height() / kSide - 1;
    // With a board of 336 pixels this is 336 / 16 - 1 = 20 a side: the pitch of 21 less the grid
    // line.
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
    form_.BoardArea->SetCellName(cell, CellAccessibleName(cell));
    MoveCursor(cell);
    if (computer) form_.BoardArea->Announce("Computer " + CellName(cell));
}

void TBoardAccess::BoardChanged() {
    for (int i = 0; i < Engine::kCellCount; ++i)
        form_.BoardArea->SetCellName(i, CellAccessibleName(std::uint8_t(i)));
    MoveCursor(form_.MoveCount > 0 ? form_.Moves[form_.MoveCount] : TBoardCursor::kCentre);
}

void TBoardAccess::GameEnded() {
    form_.BoardArea->Announce(GameEndAnnouncement(Engine::GameState()));
}

void TBoardAccess::KeyDown(int& key) {
    // Move has changed the cursor already, yet markedCell_ still holds the old cell, which is how
    // MoveCursor knows to shift the rectangle. ShowMark then serves the first key, when nothing is
    // marked.
    if (cursor_.Move(key)) {
        keyUsed_ = true;
        MoveCursor(cursor_.Cell());
        ShowMark();
        key = 0;
    } else if (key == VK_RETURN || key == VK_SPACE) {
        keyUsed_ = true;
        ShowMark();
        key = 0;
        // The centre of the cursor's cell, where a press maps back to the same cell.
        const int pitchX = form_.PaintBox1->Width() / kSide;
        const int pitchY = form_.PaintBox1->Height() / kSide;
        const std::uint8_t cell = cursor_.Cell();
        // For H8 both coordinates are 7 * 21 + 10 = 157, and CellAt gets 157 * 16 / 336 = 7 back.
        // By the time this returns, StonePlaced may have moved the cursor on to the computer's
        // reply.
        form_.PaintBox1MouseDown(form_.PaintBox1, mbLeft, 0, cell % kSide * pitchX + pitchX / 2,
                                 cell / kSide * pitchY + pitchY / 2);
    }
}

// The area tells screen readers of its current cell itself once it has the focus.
void TBoardAccess::Enter() {
    ShowMark();
}

void TBoardAccess::Exit() {
    // keyUsed_ stays set, so the rectangle returns as soon as the board has the focus again.
    HideMark();
}

void TBoardAccess::MoveCursor(std::uint8_t cell) {
    // Set before ShowMark, which marks the cursor's cell; HideMark goes by markedCell_ and so
    // still clears the old one.
    cursor_.SetCell(cell);
    if (marked_ && markedCell_ != cell) {
        HideMark();
        ShowMark();
    }
    form_.BoardArea->SetCurrentCell(cell);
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
    const int pitchX = form_.PaintBox1->Width() / kSide;
    const int pitchY = form_.PaintBox1->Height() / kSide;
    // The 1 steps over the grid line: for H8, x is 32 + 7 * 21 + 1 = 180 and y is 8 + 7 * 21 + 1 =
    // 156.
    const int x = form_.PaintBox1->Left() + cell % kSide * pitchX + 1;
    const int y = form_.PaintBox1->Top() + cell / kSide * pitchY + 1;
    HDC source = pattern_.Canvas()->Handle();
    if (dc) {
        BitBlt(dc, x, y, pattern_.Width(), pattern_.Height(), source, 0, 0, SRCINVERT);
        return;
    }
    DCHandle own = GetDC(&form_);
    BitBlt(own, x, y, pattern_.Width(), pattern_.Height(), source, 0, 0, SRCINVERT);
    ReleaseDC(&form_, own);
}
