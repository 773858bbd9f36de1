#pragma once

// Scans over a row of cell values, 16 at a time: the cells above a bar in ascending order, and
// the highest value. SSE2 where the target has it, plain loops elsewhere; both give the same.

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::detail {

// Bit i set when v[i] > bar, for 16 values starting at a 32-byte boundary.
inline unsigned AboveMask(const std::uint16_t* v, std::uint16_t bar) {
#if defined(__SSE2__)
    const __m128i b = _mm_set1_epi16(static_cast<short>(bar));
    const __m128i zero = _mm_setzero_si128();
    // The saturated difference is 0 exactly where v <= bar (SSE2 has no unsigned compare).
    const __m128i low = _mm_subs_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(v)), b);
    const __m128i high = _mm_subs_epu16(_mm_load_si128(reinterpret_cast<const __m128i*>(v + 8)), b);
    const __m128i atMost = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    return ~static_cast<unsigned>(_mm_movemask_epi8(atMost)) & 0xFFFFu;
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(v[i] > bar) << i;
    return mask;
#endif
}

// The highest of `count` (a multiple of 16) values of a 32-byte aligned array.
inline std::uint16_t MaxValue(const std::uint16_t* v, int count) {
#if defined(__SSE2__)
    // Signed maxima of values shifted by 0x8000 order them as unsigned.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i m0 = bias, m1 = bias;
    for (int cell = 0; cell < count; cell += 16) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(v + cell));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(v + cell + 8));
        m0 = _mm_max_epi16(m0, _mm_xor_si128(a, bias));
        m1 = _mm_max_epi16(m1, _mm_xor_si128(b, bias));
    }
    __m128i m = _mm_max_epi16(m0, m1);
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(m) ^ 0x8000);
#else
    std::uint16_t best = 0;
    for (int cell = 0; cell < count; ++cell) best = std::max(best, v[cell]);
    return best;
#endif
}

// Calls hit(cell) in ascending order for every cell from `from` below `count` (a multiple of
// 16) whose value is above `bar`, which hit may raise (so the compare mask of a block is only a
// superset, checked again).
template <typename Hit>
inline void ForEachAbove(const std::uint16_t* value, int from, int count, const std::int32_t& bar,
                         Hit hit) {
    constexpr int kBlock = 16;
    // The block holding `from` is scanned whole, its cells before `from` masked off.
    unsigned before = ~0u << (from % kBlock);
    for (int cell = from - from % kBlock; cell < count; cell += kBlock, before = ~0u) {
        for (unsigned mask = AboveMask(value + cell, static_cast<std::uint16_t>(bar)) & before;
             mask != 0; mask &= mask - 1) {
            const int i = std::countr_zero(mask);
            if (value[cell + i] > bar) hit(cell + i);
        }
    }
}

}  // namespace Engine::detail
