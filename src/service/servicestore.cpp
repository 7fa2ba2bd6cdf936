// SPDX-License-Identifier: MIT
#include "service/servicestore.h"

#include "partite/gamelog.h"
#include "records/history.h"
#include "rules/namerule.h"

#include <cstdio>
#include <ctime>

namespace quinzetta {

bool FileStore::forgetChild(std::string_view folded, size_t& forgotten) {
    forgotten = 0;
    if (!games_)
        return false;
    // A game under way is written first, so that it goes with the others.
    games_->flush(std::time(nullptr));
    const auto matches = [folded](std::string_view name) { return foldedName(name) == folded; };
    if (games_->forget([&matches](const KeptGame& begun) { return matches(begun.name); },
                       forgotten))
        return false;
    size_t lines = 0;
    const RecordError history = files_.forgetName(matches, lines);
    // A count, never the name.
    std::fprintf(stderr, "quinzetta-keeper: forgotten with the child: %zu lines of the history%s\n",
                 lines, history ? " (the history could not be changed)" : "");
    return true;
}

} // namespace quinzetta
