#include "Game.h"

namespace Brain {

namespace {

template <class TGeometry, Engine::TWinRule kRule>
class PositionGame final : public Game {
  public:
    using TPosition = Engine::TPosition<TGeometry, kRule>;
    using TIndex = typename TPosition::TIndex;

    explicit PositionGame(TGeometry geometry) : position_(geometry) {}

    bool Consistent() const { return position_.Consistent(); }
    int Width() const override { return position_.Width(); }
    int Height() const override { return position_.Height(); }
    Engine::TWinRule Rule() const override { return kRule; }
    Engine::TCellCode At(int cell) const override { return position_.Board()[Index(cell)]; }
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
    Reply Search(int depth) override {
        const auto played = position_.ComputerMove(depth);
        return {played.Cell, played.Score};
    }

  private:
    static TIndex Index(int cell) { return static_cast<TIndex>(cell); }
    TPosition position_;
};

template <class TGeometry, Engine::TWinRule kRule>
std::unique_ptr<Game> Make(TGeometry geometry) {
    auto game = std::make_unique<PositionGame<TGeometry, kRule>>(geometry);
    if (!game->Consistent()) return nullptr;
    return game;
}

template <class TGeometry>
std::unique_ptr<Game> Make(TGeometry geometry, Engine::TWinRule rule) {
    return rule == Engine::wrExactlyFive ? Make<TGeometry, Engine::wrExactlyFive>(geometry)
                                         : Make<TGeometry, Engine::wrFiveOrMore>(geometry);
}

}  // namespace

bool Game::HasEmptyCell() const {
    for (int cell = 0; cell < CellCount(); ++cell)
        if (At(cell) == Engine::kEmptyCell) return true;
    return false;
}

std::unique_ptr<Game> MakeGame(int width, int height, Engine::TWinRule rule) {
    // The window's board keeps its sizes known to the compiler; cells are bytes where they fit.
    if (width == 16 && height == 16) return Make(Engine::TSquare16{}, rule);
    if (width * height <= Engine::TSmallBoard::kMaxCells)
        return Make(Engine::TSmallBoard(width, height), rule);
    return Make(Engine::TAnyBoard(width, height), rule);
}

}  // namespace Brain
