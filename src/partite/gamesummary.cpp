// SPDX-License-Identifier: MIT
#include "partite/gamesummary.h"

#include "rules/namerule.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace quinzetta {

namespace {

// Games not ended are remembered up to this many; past it, those begun longest ago are taken
// as gone (their lines so far stay counted).
constexpr size_t kLiveGames = 1024;

} // namespace

// Finds the median from counts per time step and gives the middle of the step it falls in. The
// steps must be in ascending order. With one answer in step 2 and three in step 5, at 100 ms a
// step, the sum reaches half of 4 at step 5: 550 ms. Of two middle answers the lower counts, and
// no answers give 0 for both.
GameSummary::FactTime
GameSummary::factTime(int factor, const std::vector<std::pair<long long, long long>>& steps,
                      long long stepMs) {
    FactTime time{factor, 0, 0};
    for (const auto& [step, answers] : steps)
        time.answers += answers;
    long long seen = 0;
    for (const auto& [step, answers] : steps) {
        seen += answers;
        if (seen * 2 >= time.answers) {
            time.medianMs = step * stepMs + stepMs / 2;
            break;
        }
    }
    return time;
}

// Numbers the days by local time, so a game belongs to the day the clock on the wall showed. With
// an offset of 3600, second 82800 (23:00 UTC) is already day 1.
long long GameSummary::dayOf(long long seconds) {
    const std::time_t at = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&at, &local))
        return seconds / 86400;
    const long long shifted = seconds + local.tm_gmtoff;
    // Division rounds toward zero, which would put the last second before day 0 into day 0; the
    // shift by 86399 makes it day -1.
    return shifted >= 0 ? shifted / 86400 : (shifted - 86399) / 86400;
}

void GameSummary::clear() {
    children_.clear();
    live_.clear();
}

// Children are kept by folded name, so spellings that fold alike share one entry, shown under the
// name used last, with every login seen.
void GameSummary::begin(std::string_view id, std::string_view name, std::string_view login,
                        long long started) {
    if (live_.size() >= kLiveGames) {
        auto oldest = live_.begin();
        for (auto each = live_.begin(); each != live_.end(); ++each) {
            const Child& child = children_[each->second.folded];
            if (child.games[each->second.game].started <
                children_[oldest->second.folded].games[oldest->second.game].started)
                oldest = each;
        }
        // The game stays in its child's list with its counts; it just takes no more answers and no
        // end.
        live_.erase(oldest);
    }
    const std::string folded = foldedName(name);
    auto child = children_.find(folded);
    if (child == children_.end())
        child = children_.emplace(folded, Child{}).first;
    child->second.name = name;
    if (!login.empty() && !child->second.logins.contains(login))
        child->second.logins.emplace(login);
    PlayedGame game;
    game.started = started;
    child->second.games.push_back(game);
    // The game is found again by its position, since the list may move as it grows; games must
    // therefore not be removed from or reordered in it. The day is that of the start, so answers
    // after midnight count for the day before.
    live_[std::string(id)] = {folded, child->second.games.size() - 1, dayOf(started)};
}

// An answer for a game not live, whether unknown, ended or dropped, is ignored, as is a factor
// outside 0 to 9, which would fall outside the arrays.
void GameSummary::answer(std::string_view id, int factor, bool right, long long atMs,
                         long long answerMs) {
    const auto live = live_.find(id);
    if (live == live_.end() || factor < 0 || factor > 9)
        return;
    Child& child = children_[live->second.folded];
    PlayedGame& game = child.games[live->second.game];
    (right ? game.right : game.wrong) += 1;
    game.seconds = std::max(game.seconds, std::max(atMs, 0LL) / 1000);
    Day& day = child.days[live->second.day];
    day.counts[size_t(factor)].asked += 1;
    day.counts[size_t(factor)].right += right ? 1 : 0;
    // Times too long for the table go into its last step, and negative ones into the first.
    const size_t step =
        size_t(std::clamp(answerMs / kTimeStepMs, 0LL, static_cast<long long>(kTimeSteps - 1)));
    day.times[size_t(factor)][step] += 1;
}

void GameSummary::end(std::string_view id, long long ended, char how) {
    const auto live = live_.find(id);
    if (live == live_.end())
        return;
    PlayedGame& game = children_[live->second.folded].games[live->second.game];
    game.how = how;
    // An end earlier than the last answer does not shorten the game.
    game.seconds = std::max(game.seconds, ended - game.started);
    live_.erase(live);
}

std::vector<GameSummary::Row> GameSummary::rows(long long fromDay, long long toDay) const {
    return rows(fromDay, toDay, 0, children_.size());
}

// Both days are included. The page is counted in children, not in rows: one child gives up to ten
// rows, one for each factor asked, and none if nothing was asked in those days.
std::vector<GameSummary::Row> GameSummary::rows(long long fromDay, long long toDay,
                                                size_t firstChild, size_t children) const {
    std::vector<Row> found;
    auto first = children_.begin();
    // A firstChild past the end gives no rows instead of running off the map.
    std::advance(first, std::min(firstChild, children_.size()));
    for (auto each = first; each != children_.end() && children > 0; ++each, --children) {
        const auto& [folded, child] = *each;
        std::array<Counts, 10> sum{};
        for (auto day = child.days.lower_bound(fromDay);
             day != child.days.end() && day->first <= toDay; ++day) {
            for (size_t factor = 0; factor < sum.size(); ++factor) {
                sum[factor].asked += day->second.counts[factor].asked;
                sum[factor].right += day->second.counts[factor].right;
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

// Takes the name already folded; an unknown one gives an empty page. Games without an answer are
// left out.
GameSummary::ChildPage GameSummary::page(std::string_view folded, long long fromDay,
                                         long long toDay) const {
    ChildPage page;
    const auto child = children_.find(folded);
    if (child == children_.end())
        return page;
    for (const PlayedGame& game : child->second.games) {
        const long long day = dayOf(game.started);
        if (day >= fromDay && day <= toDay && game.right + game.wrong > 0)
            page.games.push_back(game);
    }
    std::stable_sort(
        page.games.begin(), page.games.end(),
        [](const PlayedGame& a, const PlayedGame& b) { return a.started < b.started; });
    // The counts of all the days are added up before the median is taken, because medians of
    // single days cannot be combined into one.
    std::array<std::array<std::uint64_t, kTimeSteps>, 10> times{};
    for (auto day = child->second.days.lower_bound(fromDay);
         day != child->second.days.end() && day->first <= toDay; ++day) {
        for (size_t factor = 0; factor < 10; ++factor)
            for (size_t step = 0; step < kTimeSteps; ++step)
                times[factor][step] += day->second.times[factor][step];
    }
    for (size_t factor = 0; factor < 10; ++factor) {
        std::vector<std::pair<long long, long long>> steps;
        for (size_t step = 0; step < kTimeSteps; ++step) {
            if (times[factor][step] > 0)
                steps.emplace_back(static_cast<long long>(step),
                                   static_cast<long long>(times[factor][step]));
        }
        const FactTime time = factTime(int(factor), steps, kTimeStepMs);
        if (time.answers > 0)
            page.times.push_back(time);
    }
    return page;
}

} // namespace quinzetta
