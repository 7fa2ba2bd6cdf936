// SPDX-License-Identifier: MIT
// What il registro shows of the games kept on this machine, kept current as answers arrive:
// for each child (their name folded) and each day, how many times each 5 × n was asked and
// how many were right. Small whatever the games: a child's day is ten pairs of counts.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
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

    // The day of a time (seconds since 1970), in this machine's time zone, as days since 1970.
    static long long dayOf(long long seconds);

    void add(std::string_view name, std::string_view login, long long started, int factor,
             bool right);
    void clear() { children_.clear(); }
    // Every child's counts for the days from fromDay to toDay, both included, children in the
    // order of their folded names, facts in order; a child with nothing asked then has no row.
    std::vector<Row> rows(long long fromDay, long long toDay) const;

private:
    struct Counts {
        long long asked = 0;
        long long right = 0;
    };
    struct Child {
        std::string name;
        std::set<std::string, std::less<>> logins;
        std::map<long long, std::array<Counts, 10>> days;
    };
    std::map<std::string, Child, std::less<>> children_;
};

} // namespace quinzetta
