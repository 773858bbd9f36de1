#pragma once

// The look-ahead: one level with its window, the proof that the window changes no result, the
// top call and the computer's move.

#include <algorithm>

#include "engine/Candidates.h"
#include "engine/Discount.h"
#include "engine/Position.h"
#include "engine/PositionState.h"

namespace Engine {

// Why the window changes no result. Below the top a level's score is read only by the level
// above, which compares the trial it belongs to with its best trial so far. F is a level's score
// as the literal search gives it, s_1, ..., s_n its trials' exact scores, R the discount and
// A(k) the largest a with R(a) <= k (R grows with its argument; A is kept to 32 bits, which no
// score leaves, so that clamping changes no comparison below). The contract is on Level's
// declaration.
//
// (claim 1) If the trial of one of a level's candidates ends the game, F is the value of the
//   first such candidate in slot order, whatever the other trials score. Whether a trial ends
//   the game needs no search (the kinds of the cell's lines tell), so a level asks this of every
//   candidate before it tries any.
// (claim 2) Otherwise F = max(-25000, s_1, ..., s_n), in which the order of the trials does not
//   matter.
//
// A level keeps a running best b, starting at b0 = max(-25000, low), raises it to every trial
// score above it and stops as soon as b > high. The trial of a candidate of value v, taken while
// the best is b, gives the answer's level the window (p, q] with q = A(v - b - 1) and
// p = A(v - high - 1), and scores t = v - R(r') from the answer's r'. With a the answer's exact
// score and s = v - R(a) the trial's exact score:
// (claim 3) p < a <= q: r' = a and t = s.
// (claim 4) a > q: r' > q, so R(r') >= v - b and R(a) >= v - b: both t and s are at most b, and
//   neither raises b. In particular s = b raises nothing, as in the literal search, where a
//   later trial must be strictly better and an earlier slot keeps a tie.
// (claim 5) a <= p: r' <= p, so R(r') <= R(p) <= v - high - 1: both t and s exceed high, b
//   becomes t and the level stops with b > high, and F >= s > high.
// (claim 6) By claims 3-5, b is max(b0, the exact scores of the trials so far) until the level
//   stops, which it does only with b > high and F > high.
// (claim 7) A level that runs through all its trials met no score above high, so F <= high
//   (unless -25000 > high, and then b0 > high returns before any trial), and ends with
//   b = max(-25000, low, s_1, ..., s_n) = max(low, F): F when F > low, low when F <= low. With
//   claims 1 and 6 the contract holds.
// (claim 8) The clip at -25000 is part of it: b never starts below -25000, and a trial whose q
//   lies below every score its answer can have is not played at all, as a > q is certain (a
//   Depth-0 answer is at least 0, a deeper one at least -25000).
// (claim 9) The top level is called with an open window, low below and high above every score.
//   Its cell must be the first slot in slot order whose trial reaches the best score (cell 0
//   when no trial beats -25000), yet it too tries the promising trials first: a trial of a slot
//   before the best one's wins a tie, so it is searched for a score of at least b,
//   q = A(v - b), and taken on a score equal to b; a trial of a later slot (or any trial while
//   none has beaten -25000) must beat b, as in claim 4. By claims 3-7 the top's score and cell
//   are exactly the literal ones.
template <class G, TWinRule R>
template <bool kTop>
typename TPosition<G, R>::TMove TPosition<G, R>::Level(int depth, int side, std::int32_t low,
                                                       std::int32_t high) {
    Candidates c;
    SelectCandidates(side, c);
    const std::uint16_t* value = cellValue_[side];
    // Promising trials first, so that later ones meet a narrower window (claim 2); equal values
    // keep slot order. A trial's key is its value, then the slot reversed, so keys differ.
    int keys[5];
    int count = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        if (c.score[slot] == kWorstScore) continue;
        const int cell = c.cell[slot];
        if (StoneEndsGame(cell, side))  // claim 1
            return {static_cast<TIndex>(cell), value[cell]};
        const int key = value[cell] << 3 | (7 - slot);
        int j = count++;
        for (; j > 0 && keys[j - 1] < key; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
    TMove best{0, kTop ? kWorstScore : std::max(kWorstScore, low)};
    if (best.Score > high) return best;  // claim 7
    int slots[5];
    for (int i = 0; i < count; ++i) slots[i] = 7 - (keys[i] & 7);
    constexpr int kNoSlot = 6;
    int bestSlot = kNoSlot;  // the slot of the top's best trial (claim 9)
    // A Depth-0 answer is a cell's value, at least 0, unless black under renju has no legal
    // cell left after the trial, which two cells that no white stone can make forbidden rule
    // out (claim 8).
    bool answerMayBeWorst = false;
    if constexpr (kRenju)
        answerMayBeWorst =
            depth == 1 && (side ^ 1) == static_cast<int>(black_) && !BlackKeepsALegalCell();
    const std::int32_t lowestAnswer = depth == 1 && !answerMayBeWorst ? 0 : kWorstScore;
    for (int i = 0; i < count; ++i) {
        const int cell = c.cell[slots[i]];
        const std::int32_t v = value[cell];
        const bool winsTie = kTop && bestSlot != kNoSlot && slots[i] < bestSlot;
        std::int32_t score = v;
        if (depth > 0) {
            const std::int32_t beats =
                detail::AnswerBoundFor(std::int64_t{v} - best.Score - (winsTie ? 0 : 1), side);
            if (beats < lowestAnswer) continue;  // claim 8
            std::int32_t answer;
            if (depth == 1) {
                answer = LeafAnswerAfter(cell, side);
            } else {
                const std::int32_t passes =
                    detail::AnswerBoundFor(std::int64_t{v} - high - 1, side);
                TrialUndo undo;
                PlaceTrial(cell, side, undo);
                answer = Level<false>(depth - 1, side ^ 1, passes, beats).Score;
                TakeBackTrial(undo);
            }
            score = v - detail::Discount(answer, side);
        }
        if (score > best.Score || (winsTie && score == best.Score)) {
            best = {static_cast<TIndex>(cell), score};
            bestSlot = slots[i];
            if (score > high) break;  // claim 5
        }
    }
    return best;
}

template <class G, TWinRule R>
typename TPosition<G, R>::TMove TPosition<G, R>::SearchMove(int depth, TSide side) {
    return Level<true>(depth, static_cast<int>(side), detail::kOpenLow, detail::kOpenHigh);
}

template <class G, TWinRule R>
typename TPosition<G, R>::TMove TPosition<G, R>::ComputerMove(int depth) {
    TMove result = SearchMove(depth, TSide::sdComputer);
    if (!IsLegalCell(result.Cell, TSide::sdComputer)) {
        Candidates c;
        SelectCandidates(detail::kComp, c);
        for (int slot = 1; slot <= 5; ++slot) {
            if (c.score[slot] != kWorstScore) {
                result.Cell = c.cell[slot];
                break;
            }
        }
    }
    PlaceStone(result.Cell, TSide::sdComputer);
    return result;
}

}  // namespace Engine
