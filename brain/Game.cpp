/*
 * Puts one run-time interface over engine positions whose geometry and win rule are template
 * parameters. MakeGame picks the geometry from the size, one Make turns the rule into a template
 * argument, and the other builds the object and checks it before handing it out. After that, calls
 * go through virtual methods to the single position the object holds, with own and opponent mapped
 * to the engine's sides.
 */
#include "brain/Game.h"

namespace Brain {

namespace {

template <class TGeometry, Engine::TWinRule kRule>
class PositionGame final : public Game {
  public:
    using TPosition = Engine::TPosition<TGeometry, kRule>;
    using TIndex = typename TPosition::TIndex;

    PositionGame(TGeometry geometry, bool ownIsBlack)
        : position_(geometry, Engine::SideOf(ownIsBlack)) {}

    bool Consistent() const { return position_.Consistent(); }
    int Width() const override { return position_.Width(); }
    int Height() const override { return position_.Height(); }
    Engine::TWinRule Rule() const override { return kRule; }
    bool OwnIsBlack() const override { return position_.Black() == Engine::TSide::sdComputer; }
    Engine::TCellCode At(int cell) const override { return position_.Board()[Index(cell)]; }
    bool Legal(int cell, bool own) const override {
        return position_.IsLegalCell(cell, Engine::SideOf(own));
    }
    void Place(int cell, bool own) override {
        position_.PlaceStone(Index(cell), Engine::SideOf(own));
    }
    void Remove(int cell, bool own) override {
        position_.RemoveStone(Index(cell), Engine::SideOf(own));
    }
    Engine::TGameState State() const override { return position_.GameState(); }
    std::uint16_t Value(int cell, bool own) const override {
        return position_.EvaluateCell(cell, Engine::SideOf(own));
    }
    // ComputerMove leaves its stone on the board, so a caller that searches again, as SkillMove
    // does one depth deeper, must first Remove the returned cell.
    Reply Search(int depth) override {
        const auto played = position_.ComputerMove(depth);
        return {played.Cell, played.Score};
    }

  private:
    // Narrows without a range check, so the cell must already be on the board.
    static TIndex Index(int cell) { return static_cast<TIndex>(cell); }
    TPosition position_;
};

template <class TGeometry, Engine::TWinRule kRule>
std::unique_ptr<Game> Make(TGeometry geometry, bool ownIsBlack) {
    auto game = std::make_unique<PositionGame<TGeometry, kRule>>(geometry, ownIsBlack);
    // The failed game is destroyed here, and SetPosition then keeps the session's old one.
    if (!game->Consistent()) return nullptr;
    return game;
}

template <class TGeometry>
std::unique_ptr<Game> Make(TGeometry geometry, Engine::TWinRule rule, bool ownIsBlack) {
    switch (rule) {
        case Engine::wrExactlyFive:
            return Make<TGeometry, Engine::wrExactlyFive>(geometry, ownIsBlack);
        case Engine::wrRenju:
            return Make<TGeometry, Engine::wrRenju>(geometry, ownIsBlack);
        // Any value not named above plays as five or more, so a new rule needs its own case.
        default:
            return Make<TGeometry, Engine::wrFiveOrMore>(geometry, ownIsBlack);
    }
}

}  // namespace

// Looks at emptiness alone: under renju, black may have empty cells and still no legal one.
bool Game::HasEmptyCell() const {
    for (int cell = 0; cell < CellCount(); ++cell)
        if (At(cell) == Engine::TCellCode::ccEmpty) return true;
    return false;
}

bool Game::HasLegalCell(bool own) const {
    for (int cell = 0; cell < CellCount(); ++cell)
        if (Legal(cell, own)) return true;
    return false;
}

std::unique_ptr<Game> MakeGame(int width, int height, Engine::TWinRule rule, bool ownIsBlack) {
    // The window's board keeps its sizes known to the compiler; cells are bytes where they fit.
    if (width == 16 && height == 16) return Make(Engine::TSquare16{}, rule, ownIsBlack);
    // The area decides, not the sides: 10 by 20 is tested as 200 cells.
    if (width * height <= Engine::TSmallBoard::kMaxCells)
        return Make(Engine::TSmallBoard(width, height), rule, ownIsBlack);
    return Make(Engine::TAnyBoard(width, height), rule, ownIsBlack);
}

}  // namespace Brain
