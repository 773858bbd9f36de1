#include "Game.h"

#include "Engine.h"

namespace Brain {

namespace {

// The window's engine: one module, 16 x 16, five or more.
class WindowEngineGame final : public Game {
  public:
    WindowEngineGame() { Engine::ResetBoard(); }

    int Width() const override { return 16; }
    int Height() const override { return 16; }
    Engine::TWinRule Rule() const override { return Engine::wrFiveOrMore; }
    bool OwnIsBlack() const override { return false; }
    std::uint8_t At(int cell) const override { return Engine::Board[Index(cell)]; }
    bool Legal(int cell, bool) const override { return Engine::IsEmptyCell(Index(cell)); }
    void Place(int cell, bool own) override { Engine::PlaceStone(Index(cell), own); }
    void Remove(int cell, bool own) override { Engine::RemoveStone(Index(cell), own); }
    std::uint8_t State() const override { return Engine::GameState(); }
    std::uint16_t Value(int cell, bool own) const override {
        return Engine::EvaluateCell(static_cast<std::uint16_t>(cell), own);
    }

    Reply Search(int depth) override {
        // ComputerMove, keeping the score: it plays the search's cell when that is empty.
        Engine::SearchDepth = static_cast<std::uint8_t>(depth);
        const Engine::TMoveScore result = Engine::SearchMove(Engine::SearchDepth, true);
        Reply reply{result.Cell, result.Score};
        if (Engine::IsEmptyCell(result.Cell))
            Engine::PlaceStone(result.Cell, true);
        else
            reply.cell = Engine::ComputerMove();
        return reply;
    }

  private:
    static std::uint8_t Index(int cell) { return static_cast<std::uint8_t>(cell); }
};

template <typename TCell>
class AnyBoardGame final : public Game {
  public:
    AnyBoardGame(int width, int height, Engine::TWinRule rule, bool ownIsBlack)
        : engine_(width, height, rule, ownIsBlack) {}

    int Width() const override { return engine_.Width(); }
    int Height() const override { return engine_.Height(); }
    Engine::TWinRule Rule() const override { return engine_.Rule(); }
    bool OwnIsBlack() const override { return engine_.ComputerIsBlack(); }
    std::uint8_t At(int cell) const override {
        return engine_.Board()[static_cast<std::size_t>(cell)];
    }
    bool Legal(int cell, bool own) const override { return engine_.IsLegalCell(Index(cell), own); }
    void Place(int cell, bool own) override { engine_.PlaceStone(Index(cell), own); }
    void Remove(int cell, bool own) override { engine_.RemoveStone(Index(cell), own); }
    std::uint8_t State() const override { return engine_.GameState(); }
    std::uint16_t Value(int cell, bool own) const override {
        return engine_.EvaluateCell(Index(cell), own);
    }

    Reply Search(int depth) override {
        engine_.SearchDepth = static_cast<std::uint8_t>(depth);
        const auto result = engine_.SearchMove(engine_.SearchDepth, true);
        Reply reply{result.Cell, result.Score};
        if (engine_.IsLegalCell(result.Cell, true))
            engine_.PlaceStone(result.Cell, true);
        else
            reply.cell = engine_.ComputerMove();
        return reply;
    }

  private:
    static TCell Index(int cell) { return static_cast<TCell>(cell); }
    Engine::TBoardEngine<TCell> engine_;
};

}  // namespace

bool Game::HasEmptyCell() const {
    for (int cell = 0; cell < CellCount(); ++cell)
        if (At(cell) == Engine::kEmptyCell) return true;
    return false;
}

bool Game::HasLegalCell(bool own) const {
    for (int cell = 0; cell < CellCount(); ++cell)
        if (Legal(cell, own)) return true;
    return false;
}

std::unique_ptr<Game> MakeGame(int width, int height, Engine::TWinRule rule, bool ownIsBlack) {
    if (width == 16 && height == 16 && rule == Engine::wrFiveOrMore)
        return std::make_unique<WindowEngineGame>();
    if (width * height <= 256)
        return std::make_unique<AnyBoardGame<std::uint8_t>>(width, height, rule, ownIsBlack);
    return std::make_unique<AnyBoardGame<std::uint16_t>>(width, height, rule, ownIsBlack);
}

}  // namespace Brain
