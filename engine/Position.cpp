/*
 * Compiles TPosition once for each board and rule pair listed, so that units seeing the extern
 * template declarations link to these copies. The two functions ahead of them pass on the discount
 * arithmetic of Engine::detail.
 */
#include "engine/Position.h"

#include "engine/PositionImpl.h"

namespace Engine {

std::int32_t DiscountReply(std::int32_t Score, std::int64_t Factor) {
    return detail::DiscountExactly(Score, Factor);
}

std::int32_t LargestAnswerDiscountedAtMost(std::int64_t Limit, std::int64_t Factor) {
    return detail::AnswerBound(Limit, Factor);
}

// The window's 16 x 16 position of five or more is made in Engine.cpp.
template class TPosition<TSquare16, wrExactlyFive>;
template class TPosition<TSmallBoard, wrFiveOrMore>;
template class TPosition<TSmallBoard, wrExactlyFive>;
template class TPosition<TSmallBoard, wrRenju>;
template class TPosition<TAnyBoard, wrFiveOrMore>;
template class TPosition<TAnyBoard, wrExactlyFive>;
template class TPosition<TSquare16, wrRenju>;
template class TPosition<TAnyBoard, wrRenju>;

}  // namespace Engine
