#pragma once

// The exact discount of an answer by a reply factor, and its inverse, which turns a score a
// trial must reach into the window of the answer's level.

#include <cstdint>
#include <limits>

#include "engine/EngineTypes.h"
#include "engine/LineKinds.h"

namespace Engine::detail {

// Window limits below and above every score (the window of TPosition::Level).
inline constexpr std::int32_t kOpenLow = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kOpenHigh = std::numeric_limits<std::int32_t>::max();

// The largest 32-bit answer A whose discount R(A) is at most k:
//   R(A) <= k  <=>  A * N + 2^39 < (k + 1) * 2^40  <=>  A * N <= (k + 1) * 2^40 - 2^39 - 1,
// so A = floor(((k + 1) * 2^40 - 2^39 - 1) / N), as R grows with A (N > 0). The search's limits
// stay well inside 2^22, where 64 bits suffice and a constant N becomes a multiplication.
[[gnu::always_inline]] inline std::int32_t AnswerBound(std::int64_t k, std::int64_t factor) {
    constexpr std::int64_t kNear = std::int64_t{1} << 22;
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (k > -kNear && k < kNear) {
        const std::int64_t bound = (k + 1) * (std::int64_t{1} << 40) - (std::int64_t{1} << 39) - 1;
        const std::int64_t a = bound / factor;
        return static_cast<std::int32_t>(bound % factor != 0 && bound < 0 ? a - 1 : a);
    }
    const __int128 bound =
        (static_cast<__int128>(k) + 1) * (__int128{1} << 40) - (__int128{1} << 39) - 1;
    __int128 a = bound / factor;
    if (bound % factor != 0 && bound < 0) --a;  // division rounds towards zero
    return a < kMin ? kMin : a > kMax ? kMax : static_cast<std::int32_t>(a);
}

inline std::int32_t AnswerBoundFor(std::int64_t k, int side) {
    return side == kComp ? AnswerBound(k, CompReplyFactor) : AnswerBound(k, HumanReplyFactor);
}

// Level scores need 57 bits for the product, any 32-bit score 72; >> on a negative value
// rounds towards minus infinity.
inline std::int32_t DiscountExactly(std::int32_t score, std::int64_t factor) {
    return static_cast<std::int32_t>(
        (static_cast<__int128>(score) * factor + (__int128{1} << 39)) >> 40);
}

inline std::int32_t Discount(std::int32_t answer, int side) {
    return DiscountExactly(answer, side == kComp ? CompReplyFactor : HumanReplyFactor);
}

}  // namespace Engine::detail
