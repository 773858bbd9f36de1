#pragma once

// The definitions of TPosition, included where positions are instantiated: Position.cpp for the
// brain's, Engine.cpp for the window's, so that its module calls inline.
//
// Besides the board and the line table a position keeps, up to date with every stone, what the
// search reads all the time: each line's kind (dead, or the difference of its counts), how many
// lines of each kind there are, and for every empty cell how many of its lines are of each kind
// and its value for both sides. A stone changes only the lines through it (and, under the exact
// rule, those it lies just past), so only the empty cells on those lines are touched. Every
// result stays exactly what the plain algorithm computes from the board and the line table; the
// search skips only work whose outcome cannot change a result (the claims in Search.h).
//
// One concern a file, helpers in Engine::detail:
//   LineKinds.h      the kinds of lines and each kind's term in a cell's value
//   Scans.h          cells above a bar and the highest value, 16 values at a time
//   Discount.h       the exact discount of an answer and its inverse
//   PositionState.h  building the table, a stone's incremental update, a trial and its undo
//   Candidates.h     the five candidates, game-ending trials, the Depth-0 answer's shortcut
//   Legality.h       renju legality of black's cells inside the position
//   Search.h         a level with its window, and the proof that the window changes nothing
//   Invariants.h     the recount of everything kept, naming what differs

#include "engine/Candidates.h"
#include "engine/Discount.h"
#include "engine/Invariants.h"
#include "engine/Legality.h"
#include "engine/LineKinds.h"
#include "engine/PositionState.h"
#include "engine/Scans.h"
#include "engine/Search.h"
