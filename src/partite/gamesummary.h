// SPDX-License-Identifier: MIT
// What il registro shows of the games kept on this machine, kept current as the games are
// told: for each child (their name folded), each day and each 5 × n, how many times it was
// asked, how many were right and how long the answers took; and each child's games, one line
// each. Small whatever the answers: a child's day is ten counts and ten histograms.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quinzetta {

class GameSummary {
public:
    // A child's counts for one fact over a period.
    struct Row {
        std::string folded; // the name as matched (foldedName)
        std::string name;   // as last typed
        std::string logins; // the logins that played it, comma separated
        int factor = 0;
        long long asked = 0;
        long long right = 0;
    };
    // One game of a child.
    struct PlayedGame {
        long long started = 0; // seconds since 1970
        long long seconds = 0; // from its first question to its end (its last answer if gone)
        char how = 'G';        // a GameEnd
        int right = 0;
        int wrong = 0;
    };
    // How long a child takes to answer a fact: the median, over how many answers.
    struct FactTime {
        int factor = 0;
        long long medianMs = 0;
        long long answers = 0;
    };
    struct ChildPage {
        std::vector<PlayedGame> games; // oldest first
        std::vector<FactTime> times;   // the facts answered, in order
    };

    // Answer times are counted in steps of this long, up to the last step (and longer).
    static constexpr long long kTimeStepMs = 250;
    static constexpr size_t kTimeSteps = 60;

    // A fact's answers counted in steps of stepMs, as (step, answers) in order of step: their
    // median, the step that holds the middle answer told as its middle, over how many.
    static FactTime factTime(int factor, const std::vector<std::pair<long long, long long>>& steps,
                             long long stepMs);

    // The day of a time (seconds since 1970), in this machine's time zone, as days since 1970.
    static long long dayOf(long long seconds);

    void begin(std::string_view id, std::string_view name, std::string_view login,
               long long started);
    void answer(std::string_view id, int factor, bool right, long long atMs, long long answerMs);
    void end(std::string_view id, long long ended, char how);
    void clear();

    // Every child's counts for the days from fromDay to toDay, both included, children in the
    // order of their folded names, facts in order; a child with nothing asked then has no row.
    std::vector<Row> rows(long long fromDay, long long toDay) const;
    // The same, of at most children children from the firstChild-th (in that order, counting
    // those with nothing asked too): a page costs its own children, however many there are.
    std::vector<Row> rows(long long fromDay, long long toDay, size_t firstChild,
                          size_t children) const;
    size_t childCount() const { return children_.size(); }
    // One child's games begun on those days, and their answers' times.
    ChildPage page(std::string_view folded, long long fromDay, long long toDay) const;

private:
    struct Counts {
        long long asked = 0;
        long long right = 0;
    };
    struct Day {
        std::array<Counts, 10> counts{};
        std::array<std::array<std::uint32_t, kTimeSteps>, 10> times{};
    };
    struct Child {
        std::string name;
        std::set<std::string, std::less<>> logins;
        std::map<long long, Day> days;
        std::vector<PlayedGame> games;
    };
    struct Live {
        std::string folded;
        size_t game = 0; // in its child's games
        long long day = 0;
    };
    std::map<std::string, Child, std::less<>> children_;
    std::map<std::string, Live, std::less<>> live_; // the games not ended yet, by id
};

} // namespace quinzetta
