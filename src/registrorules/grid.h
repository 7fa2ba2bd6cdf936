// SPDX-License-Identifier: MIT
// Il registro's grid, as plain rules: one row a child, one cell a fact 5 × 0 … 5 × 9 with how
// many times it was asked and how many were right, the children in the order of who most needs
// help, and the class's hardest facts.
#pragma once

#include "partite/gamesummary.h"

#include <array>
#include <string>
#include <vector>

namespace quinzetta {

struct GridCell {
    long long asked = 0;
    long long right = 0;
};

// How a cell reads, in words as in colour.
enum class CellBand {
    None,     // never asked
    FewAsks,  // asked fewer than kFewAsks times, and not plainly missed: too few to say
    Practise, // right less than 70 % of the times; or, asked fewer than kFewAsks times,
              // right less than 70 % even at the interval's upper bound (0 of 2, 3 or 4)
    Almost,   // right 70 % of the times or more
    Good,     // right 90 % of the times or more
};

struct GridChild {
    std::string folded; // the name as matched
    std::string name;   // as last typed
    std::string logins; // the logins it was played from
    std::array<GridCell, 10> cells{};
    GridCell total;
};

struct Grid {
    std::vector<GridChild> children; // who most needs help first
    std::array<GridCell, 10> classCells{};
    std::vector<int> hardestFacts; // the class's, hardest first (at most three)
};

// Below this many asks a share alone says too little: a fact is "da ripassare" only when the
// interval's upper bound is below kPractiseBelow, else "pochi dati".
constexpr long long kFewAsks = 5;
constexpr double kPractiseBelow = 0.7;

// The upper bound of the share right at 95 % confidence (Wilson's score interval): a fact
// asked a few times and missed does not look as weak as one missed again and again, and one
// missed every time in a few asks still looks weak (0 of 4: 0.49).
double shareUpperBound(const GridCell& cell);
CellBand bandOf(const GridCell& cell);
// The order's key of a child: the upper bound of their weakest fact among those asked, however
// few times; 2 (past any share) when none was.
double needOf(const GridChild& child);

Grid gridOf(const std::vector<GameSummary::Row>& rows);

// The rows of two periods, the one just before the other, as one period's: the counts added,
// a child named as in the later one (as they last typed it), their logins together. Both in
// the order of GameSummary::rows, and so is the result.
std::vector<GameSummary::Row> joinedPeriods(const std::vector<GameSummary::Row>& earlier,
                                            const std::vector<GameSummary::Row>& later);

} // namespace quinzetta
