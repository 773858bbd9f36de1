#pragma once

// The kinds of lines a position keeps: a live line by the difference of its counts, dead lines,
// and the exact rule's lines that meet a stone of their own side past an end. Per kind and side
// the term each further line of that kind adds to an empty cell's value.

#include <cstdint>

#include "engine/EngineTypes.h"
#include "engine/LineTerm.h"

namespace Engine::detail {

inline constexpr int kHumanFiveKind = 0;
inline constexpr int kHumanFourKind = 1;
inline constexpr int kHumanOneKind = 4;
inline constexpr int kEmptyKind = 5;
inline constexpr int kCompOneKind = 6;
inline constexpr int kCompFourKind = 9;
inline constexpr int kCompFiveKind = 10;
// Neither side can win the line: stones of both, or (exact rule) a full line that is part of a
// longer row. Counters that valid play never produces count here too.
inline constexpr int kDeadKind = 11;
// Exact rule: live lines of one side's stones that meet a stone of that side past an end. They
// add nothing to values; a four of them dies with its fifth stone.
inline constexpr int kCompBlockedKind = 12;
inline constexpr int kHumanBlockedKind = 13;
inline constexpr int kCompBlockedFourKind = 14;
inline constexpr int kHumanBlockedFourKind = 15;
inline constexpr int kKinds = 16;
inline constexpr int kMaxLinesPerCell = kCellLineSlots;

inline constexpr int kComp = static_cast<int>(TSide::sdComputer);
inline constexpr int kHuman = static_cast<int>(TSide::sdHuman);

constexpr TSide SideAt(int side) {
    return static_cast<TSide>(side);
}

// `beyond`: the codes of the stones just past the line's ends, or'ed (bit 0 a computer stone,
// bit 1 a person's stone), for the sides whose longer rows win nothing.
constexpr int KindOf(int comp, int human, int beyond) {
    if (comp != 0 && human != 0) return kDeadKind;
    if (comp > 5 || human > 5) return kDeadKind;
    if (comp != 0 && (beyond & 1) != 0)
        return comp == 5 ? kDeadKind : comp == 4 ? kCompBlockedFourKind : kCompBlockedKind;
    if (human != 0 && (beyond & 2) != 0)
        return human == 5 ? kDeadKind : human == 4 ? kHumanBlockedFourKind : kHumanBlockedKind;
    return comp - human + kEmptyKind;
}

struct KindTables {
    std::uint8_t kind[4][6][6];  // [beyond][comp][human]
    // term[side][kind][n]: what the (n+1)-th line of that kind through a cell adds to the
    // cell's value for the side, modulo 65536 (the growing weights make it depend on n).
    std::uint16_t term[2][kKinds][kMaxLinesPerCell + 1];
};

constexpr KindTables BuildKindTables() {
    KindTables t{};
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c <= 5; ++c)
            for (int h = 0; h <= 5; ++h)
                t.kind[b][c][h] = static_cast<std::uint8_t>(KindOf(c, h, b));
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < kKinds; ++kind) {
            const int d = side == kComp ? kind - kEmptyKind : kEmptyKind - kind;
            std::uint32_t own3 = WeightOwn3, own2 = WeightOwn2, opp3 = WeightOpp3;
            for (int n = 0; n <= kMaxLinesPerCell; ++n) {
                const std::uint32_t term = kind < kDeadKind ? LineTerm(d, own3, own2, opp3) : 0;
                t.term[side][kind][n] = static_cast<std::uint16_t>(term);
            }
        }
    }
    return t;
}

inline constexpr KindTables kTables = BuildKindTables();

inline int FourKind(int side) {
    return side == kComp ? kCompFourKind : kHumanFourKind;
}

// How many of the empty cell's lines the side's stone would end as live lines: those that hold
// only the other side's stones, and (exact rule) the side's own blocked fours.
template <bool kExact>
inline int LinesKilled(const std::uint8_t* kinds, int side) {
    int n = side == kComp ? kinds[1] + kinds[2] + kinds[3] + kinds[4]
                          : kinds[6] + kinds[7] + kinds[8] + kinds[9];
    if constexpr (kExact)
        n += side == kComp ? kinds[kHumanBlockedKind] + kinds[kHumanBlockedFourKind] +
                                 kinds[kCompBlockedFourKind]
                           : kinds[kCompBlockedKind] + kinds[kCompBlockedFourKind] +
                                 kinds[kHumanBlockedFourKind];
    return n;
}

}  // namespace Engine::detail
