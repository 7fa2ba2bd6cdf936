// SPDX-License-Identifier: MIT
#include "keeper/gamesummary.h"

#include "rules/namerule.h"

#include <ctime>

namespace quinzetta {

// Keeps running counts of answers per child, local day and factor, and sums them over a span of
// days on request. add() files an answer under the folded name and the day dayOf() gives; rows()
// reads the same maps, whose ordering gives its output order.
long long GameSummary::dayOf(long long seconds) {
    const std::time_t at = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&at, &local))
        return seconds / 86400;
    const long long shifted = seconds + local.tm_gmtoff;
    return shifted >= 0 ? shifted / 86400 : (shifted - 86399) / 86400;
}

void GameSummary::add(std::string_view name, std::string_view login, long long started, int factor,
                      bool right) {
    // The factor indexes an array of ten, so anything else is dropped before a child is created
    // for it.
    if (factor < 0 || factor > 9)
        return;
    const std::string folded = foldedName(name);
    auto child = children_.find(folded);
    if (child == children_.end())
        child = children_.emplace(folded, Child{}).first;
    // Overwritten at each answer, so the latest spelling wins while the folded key stays the same.
    child->second.name = name;
    if (!login.empty() && !child->second.logins.contains(login))
        child->second.logins.emplace(login);
    Counts& counts = child->second.days[dayOf(started)][size_t(factor)];
    counts.asked += 1;
    counts.right += right ? 1 : 0;
}

std::vector<GameSummary::Row> GameSummary::rows(long long fromDay, long long toDay) const {
    std::vector<Row> found;
    for (const auto& [folded, child] : children_) {
        std::array<Counts, 10> sum{};
        // Days are sorted, so the walk starts at the first one not before fromDay and stops after
        // toDay; a reversed span sums nothing.
        for (auto day = child.days.lower_bound(fromDay);
             day != child.days.end() && day->first <= toDay; ++day) {
            for (size_t factor = 0; factor < sum.size(); ++factor) {
                sum[factor].asked += day->second[factor].asked;
                sum[factor].right += day->second[factor].right;
            }
        }
        std::string logins;
        for (const std::string& login : child.logins)
            logins += (logins.empty() ? "" : ",") + login;
        for (size_t factor = 0; factor < sum.size(); ++factor) {
            if (sum[factor].asked > 0)
                found.push_back({folded, child.name, logins, int(factor), sum[factor].asked,
                                 sum[factor].right});
        }
    }
    return found;
}

} // namespace quinzetta
