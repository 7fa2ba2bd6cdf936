// SPDX-License-Identifier: MIT
// The saves a keeper holds for the school's server while it cannot be reached, and the last
// record it had from it: small files in a folder of the keeper's own, each written whole or
// not at all (a new file, flushed, then renamed into place, and the folder flushed), so that a
// crash or a kill at any moment leaves every save either kept or not yet taken.
#pragma once

#include "records/fileops.h"
#include "records/storedpair.h"
#include "rules/recordproblem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

struct PendingSave {
    std::string id; // the save's own name, unique to this machine and time; the server's key
    std::string kind = "save"; // or "import": a machine's own record moved into the school's
    int score = 0;
    std::string name;
    long long user = -1;
    std::string login; // the user's login on this machine, when it has one
    long long elapsedMs = -1;
    long long playedAt = -1; // when the game ended, seconds since 1970; -1 for a save kept before
};

class PendingSaves {
public:
    // The folder, made (0700) when it is not there; check problem() before use.
    explicit PendingSaves(const std::string& folder, FileOps& ops = FileOps::system());
    ~PendingSaves();
    PendingSaves(const PendingSaves&) = delete;
    PendingSaves& operator=(const PendingSaves&) = delete;

    RecordError problem() const { return problem_; }
    // Keeps save, giving it its id first; an error when it could not be kept.
    RecordError add(PendingSave& save);

    // What a machine keeps is bounded, so that no user's saves make another's wait: one save a
    // user, their best (a newer one that is better replaces it; one that is not is not kept),
    // and kMostSaves of kMostBytes in all (past them the lowest goes for a better one, else the
    // new one is not kept).
    static constexpr size_t kMostSaves = 200;
    static constexpr size_t kMostBytes = 1 << 20;
    enum class Keeping { Kept, OwnIsBetter, NoRoom };
    struct Kept {
        Keeping how = Keeping::Kept;
        std::vector<std::string> replaced; // the ids of the saves it took the place of
        std::string own;                   // OwnIsBetter: the id of the user's save kept
        RecordError error;
    };
    Kept keep(PendingSave& save);
    // Every save kept, oldest first.
    std::vector<PendingSave> all() const;
    // The save delivered: forgotten.
    RecordError remove(const std::string& id);

    // The last record the server gave, kept beside the saves; nothing when none is known.
    std::optional<StoredPair> lastKnown() const;
    RecordError setLastKnown(const StoredPair& record);

    static std::string encode(const PendingSave& save);
    static std::optional<PendingSave> decode(std::string_view text);

private:
    // The kept saves' file names, in the order of their ids.
    std::vector<std::string> names() const;
    RecordError writeWhole(const std::string& name, std::string_view bytes);
    std::optional<std::string> readSmall(const std::string& name) const;

    int folderFd_ = -1;
    FileOps* ops_;
    RecordError problem_;
    unsigned long long added_ = 0;
};

} // namespace quinzetta
