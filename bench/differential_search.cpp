// The fast search against the literal one over many random positions: every depth 0-5, both
// sides, the full result and the position afterwards, on the window's engine and on every board
// shape under both rules. Too long for the test suite; built with the benchmarks and run by
// `make bench`. A first argument scales the number of positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "reference/EngineReference.h"
#include "reference/Positions.h"
#include "reference/Twin.h"

namespace {

int scale = 1;

struct Batch {
    int depth, positions;
    bool endgames;
};

// Some forty seconds at scale 1: the literal search costs some 30 ms a call at depth 4 and 70 ms
// at depth 5.
const Batch kBatches[] = {
    {0, 10000, false}, {1, 10000, false}, {2, 6000, false}, {3, 3000, false}, {4, 600, false},
    {5, 100, false},   {1, 5000, true},   {2, 3000, true},  {3, 1500, true},  {4, 300, true},
};

TEST(Differential, SearchOnRandomPositions) {
    std::uint32_t seed = 20000;
    long compared = 0;
    for (const Batch& b : kBatches) {
        for (const Positions::Position& p :
             Positions::RandomPositions(b.positions * scale, seed++, false, b.endgames)) {
            Positions::SetUpEngine(p.stones);
            Positions::SetUpReference(p.stones);
            for (bool computer : {true, false}) {
                const auto depth = static_cast<std::uint8_t>(b.depth);
                const Engine::TMoveScore fast = Engine::SearchMove(depth, computer);
                const Engine::TMoveScore literal = Reference::SearchMove(depth, computer);
                ASSERT_EQ(fast, literal)
                    << "depth " << b.depth << ", computer " << computer << ", seed " << seed - 1
                    << ", " << p.stones.size() << " stones";
                ASSERT_EQ(Engine::Board, Reference::Board());
                ASSERT_EQ(Engine::LineTable, Reference::LineTable());
                ++compared;
            }
        }
    }
    RecordProperty("searches_compared", static_cast<int>(compared));
    std::printf("%ld searches compared\n", compared);
}

// The test suite's comparison of every shape and rule, at fifteen times its size.
class EveryShape : public ::testing::TestWithParam<Twin::Shape> {};

TEST_P(EveryShape, EqualsTheLiteralEngine) {
    Twin::Differential(GetParam(), 15 * scale);
}

INSTANTIATE_TEST_SUITE_P(Differential, EveryShape, ::testing::ValuesIn(Twin::Shapes()),
                         [](const auto& shape) { return Twin::Name(shape.param); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) scale = std::max(1, std::atoi(argv[1]));
    return RUN_ALL_TESTS();
}
