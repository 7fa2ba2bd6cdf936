// SPDX-License-Identifier: MIT
#include "registrorules/childweeks.h"

#include <algorithm>
#include <map>

namespace quinzetta {

// Groups games into weeks and orders facts by their median time. An ordered map keyed by Monday
// returns the weeks oldest first, whatever order the games come in, and a week without games gets
// no entry.
std::vector<ChildWeek> childWeeks(const std::vector<GameSummary::PlayedGame>& games) {
    std::map<long long, ChildWeek> weeks;
    for (const GameSummary::PlayedGame& game : games) {
        const long long day = GameSummary::dayOf(game.started);
        // Day 0 (1 January 1970) was a Thursday: a Monday is a day with (day + 3) % 7 == 0.
        const long long monday = day - (((day + 3) % 7) + 7) % 7;
        // Day 10 gives (13 % 7) = 6, so Monday 4. Before 1970 the remainder can be negative: day
        // -4 gives -1, which + 7 turns into 6, so Monday -10.
        ChildWeek& week = weeks[monday];
        week.monday = monday;
        week.games += 1;
        week.seconds += game.seconds;
        week.right += game.right;
        week.wrong += game.wrong;
        week.bestScore = std::max(week.bestScore, game.right);
    }
    std::vector<ChildWeek> found;
    for (const auto& [monday, week] : weeks)
        found.push_back(week);
    return found;
}

std::vector<GameSummary::FactTime> slowestFacts(std::vector<GameSummary::FactTime> times) {
    std::stable_sort(times.begin(), times.end(),
                     [](const GameSummary::FactTime& a, const GameSummary::FactTime& b) {
                         // Facts with equal medians keep the order they came in.
                         return a.medianMs > b.medianMs;
                     });
    return times;
}

} // namespace quinzetta
