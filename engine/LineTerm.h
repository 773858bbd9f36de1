#pragma once
// The weight one live line adds to a cell's value, shared by every implementation of the cell
// evaluation, so that all score a cell alike.
#include <cstdint>

#include "engine/EngineTypes.h"

namespace Engine {

// What one live line whose difference, from the evaluated side's point of view, is d adds to
// the value; the growing amounts (own threes, own twos, the opponent's threes) advance as they
// are used, and restart with every evaluated cell.
constexpr std::uint32_t LineTerm(int d, std::uint32_t& own3, std::uint32_t& own2,
                                 std::uint32_t& opp3) {
    std::uint32_t term = 0;
    switch (d) {
        case 4:
            return WeightOwn4;
        case 3:
            term = own3, own3 *= 2;
            return term;
        case 2:
            term = own2, own2 *= 2;
            return term;
        case 1:
            return WeightOwn1;
        case 0:
            return WeightEmpty;
        case -1:
            return WeightOpp1;
        case -2:
            return WeightOpp2;
        case -3:
            term = opp3, opp3 *= 3;
            return term;
        case -4:
            return WeightOpp4;
        default:
            return 0;  // only on an occupied cell
    }
}

}  // namespace Engine
