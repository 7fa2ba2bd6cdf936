// SPDX-License-Identifier: MIT
// One child's page, as plain rules: their games week by week (Monday to Sunday), and their
// facts from the slowest.
#pragma once

#include "partite/gamesummary.h"

#include <vector>

namespace quinzetta {

struct ChildWeek {
    long long monday = 0; // the week's Monday, as days since 1970
    int games = 0;
    long long seconds = 0; // practised: first question to end, every game
    long long right = 0;
    long long wrong = 0;
    int bestScore = 0;
};

// The weeks with a game, oldest first.
std::vector<ChildWeek> childWeeks(const std::vector<GameSummary::PlayedGame>& games);
// The facts answered, the slowest first (by median time).
std::vector<GameSummary::FactTime> slowestFacts(std::vector<GameSummary::FactTime> times);

} // namespace quinzetta
