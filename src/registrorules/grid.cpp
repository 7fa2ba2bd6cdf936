// SPDX-License-Identifier: MIT
#include "registrorules/grid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace quinzetta {

// Turns rows of counts into a grid sorted by need, and merges the rows of two periods into one set
// that can be read the same way. The upper bound of the share right is the common measure: it
// sorts the children and the class's facts, and it settles the band of a cell with few asks.
// gridOf fills the cells first, then sums the totals from them, and sorts last, since the order
// depends on both.
double shareUpperBound(const GridCell& cell) {
    // Never missed: the bound is 1, exactly, so that such children tie and keep their order.
    if (cell.asked <= 0 || cell.right >= cell.asked)
        return 1;
    constexpr double z = 1.959964; // 95 %, both sides
    const double n = double(cell.asked);
    const double p = double(cell.right) / n;
    // For 0 of 2 the centre and the spread are both about 0.96, and their sum over 2.92 gives
    // 0.66. For 0 of 1 the same steps give 0.79: fewer asks leave a higher bound.
    const double centre = p + z * z / (2 * n);
    const double spread = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n));
    return std::min(1.0, (centre + spread) / (1 + z * z / n));
}

CellBand bandOf(const GridCell& cell) {
    if (cell.asked <= 0)
        return CellBand::None;
    // 0 of 2 (0.66) is already Practise, while 0 of 1 and 1 of 3 (both about 0.79) stay FewAsks. 1
    // of 4 comes to about 0.699, just under the limit, so it is Practise too.
    if (cell.asked < kFewAsks)
        return shareUpperBound(cell) < kPractiseBelow ? CellBand::Practise : CellBand::FewAsks;
    // Whole numbers, so that a share on the line falls on the side it reads.
    if (cell.right * 10 >= cell.asked * 9)
        return CellBand::Good;
    // 7 of 10 compares 70 with 70 and is Almost; 69 of 100 compares 690 with 700 and falls through
    // to Practise.
    if (cell.right * 10 >= cell.asked * 7)
        return CellBand::Almost;
    return CellBand::Practise;
}

// The minimum is taken over single facts, not the total, so one weak fact moves a child up even
// when the others are all right.
double needOf(const GridChild& child) {
    double need = 2;
    for (const GridCell& cell : child.cells) {
        if (cell.asked > 0)
            need = std::min(need, shareUpperBound(cell));
    }
    return need;
}

Grid gridOf(const std::vector<GameSummary::Row>& rows) {
    std::map<std::string, GridChild> children;
    Grid grid;
    for (const GameSummary::Row& row : rows) {
        // Skipped before the map is touched, so a child with only such rows gets no line. The
        // range check also keeps the factor a valid index into the ten cells.
        if (row.factor < 0 || row.factor > 9 || row.asked <= 0)
            continue;
        // A row read twice (the summary grew between two pages) counts once, as last read.
        GridChild& child = children[row.folded];
        child.folded = row.folded;
        child.name = row.name;
        child.logins = row.logins;
        // Assigned, not added, which is what makes a repeated row count once. The cap keeps right
        // from exceeding asked, so no share passes 100 %.
        child.cells[size_t(row.factor)] = {row.asked, std::min(row.right, row.asked)};
    }
    for (auto& [folded, child] : children) {
        // Summed only after every row is in: adding while reading would count a repeated row twice
        // in the totals.
        for (size_t factor = 0; factor < child.cells.size(); ++factor) {
            child.total.asked += child.cells[factor].asked;
            child.total.right += child.cells[factor].right;
            grid.classCells[factor].asked += child.cells[factor].asked;
            grid.classCells[factor].right += child.cells[factor].right;
        }
        grid.children.push_back(std::move(child));
    }
    // Children with the same weakest bound are ordered by their total's bound; if that ties too,
    // they stay in the map's order, by folded name.
    std::stable_sort(grid.children.begin(), grid.children.end(),
                     [](const GridChild& a, const GridChild& b) {
                         const double needA = needOf(a);
                         const double needB = needOf(b);
                         if (needA != needB)
                             return needA < needB;
                         return shareUpperBound(a.total) < shareUpperBound(b.total);
                     });
    for (int factor = 0; factor < 10; ++factor) {
        if (grid.classCells[size_t(factor)].asked > 0)
            grid.hardestFacts.push_back(factor);
    }
    // The factors were added in ascending order, so among equally hard facts the smaller factor
    // comes first.
    std::stable_sort(grid.hardestFacts.begin(), grid.hardestFacts.end(), [&grid](int a, int b) {
        return shareUpperBound(grid.classCells[size_t(a)]) <
               shareUpperBound(grid.classCells[size_t(b)]);
    });
    // Only the facts the class does get wrong: one always right is nobody's hardest.
    std::erase_if(grid.hardestFacts, [&grid](int factor) {
        const GridCell& cell = grid.classCells[size_t(factor)];
        return cell.right == cell.asked;
    });
    if (grid.hardestFacts.size() > 3)
        grid.hardestFacts.resize(3);
    return grid;
}

namespace {

// Two comma-separated lists of logins, each in order and without repeats, as one.
std::string joinedLogins(const std::string& one, const std::string& other) {
    // The set both sorts and removes repeats: "a,c" with "b,c" gives "a,b,c".
    std::set<std::string> logins;
    for (const std::string* list : {&one, &other}) {
        size_t start = 0;
        while (start < list->size()) {
            // After the last comma find returns npos, which is cut to the list's end; start then
            // moves past the end and the loop stops. Empty pieces, as in "a,,b", are dropped.
            const size_t end = std::min(list->find(',', start), list->size());
            if (end > start)
                logins.insert(list->substr(start, end - start));
            start = end + 1;
        }
    }
    std::string joined;
    for (const std::string& login : logins)
        joined += (joined.empty() ? "" : ",") + login;
    return joined;
}

} // namespace

std::vector<GameSummary::Row> joinedPeriods(const std::vector<GameSummary::Row>& earlier,
                                            const std::vector<GameSummary::Row>& later) {
    struct Child {
        std::string name;
        std::string logins;
        std::map<int, std::pair<long long, long long>> facts;
    };
    std::map<std::string, Child> children;
    for (const auto* rows : {&earlier, &later}) {
        for (const GameSummary::Row& row : *rows) {
            Child& child = children[row.folded];
            child.name = row.name; // the later period's, when it has the child
            child.logins = joinedLogins(child.logins, row.logins);
            // A fact seen for the first time starts from a pair of zeros, so one found in a single
            // period keeps its own counts.
            auto& [asked, right] = child.facts[row.factor];
            asked += row.asked;
            right += row.right;
        }
    }
    std::vector<GameSummary::Row> joined;
    // Both maps iterate in key order, so the rows come out by folded name and then by factor.
    for (const auto& [folded, child] : children) {
        for (const auto& [factor, counts] : child.facts)
            joined.push_back(
                {folded, child.name, child.logins, factor, counts.first, counts.second});
    }
    return joined;
}

} // namespace quinzetta
