#include "Position.h"

#include "PositionImpl.h"

namespace Engine {

std::int32_t DiscountReply(std::int32_t Score, std::int64_t Factor) {
    // Level scores need 57 bits for the product, any 32-bit score 72; >> on a negative value
    // rounds towards minus infinity.
    return static_cast<std::int32_t>(
        (static_cast<__int128>(Score) * Factor + (__int128{1} << 39)) >> 40);
}

std::int32_t LargestAnswerDiscountedAtMost(std::int64_t Limit, std::int64_t Factor) {
    return AnswerBound(Limit, Factor);
}

// The window's 16 x 16 position of five or more is made in Engine.cpp.
template class TPosition<TSquare16, wrExactlyFive>;
template class TPosition<TAnyBoard, wrFiveOrMore>;
template class TPosition<TAnyBoard, wrExactlyFive>;

}  // namespace Engine
