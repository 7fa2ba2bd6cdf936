// SPDX-License-Identifier: MIT
// Whose a user ID is. Debian gives every user a range of subordinate IDs (/etc/subuid), which
// newuidmap lets them run processes under: a connection from one of those is its owner's, for
// the service's limits and in the record's history. An ID that is neither an account nor in
// anybody's range is nobody's, and all such IDs share one small allowance.
//
// Ranges come from /etc/subuid alone (Debian's, world-readable), re-read when it changes; a
// range that NSS serves (a "subid:" line in nsswitch.conf) is not seen. Accounts are looked up
// through NSS, so a directory's account without a range counts as itself.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quinzetta {

// The ranges of a subordinate ID file ("login-or-uid:first:count" a line), each with the ID
// of its owner as idOf gives it; lines it cannot read are left out.
struct OwnedRange {
    long long first = 0;
    long long count = 0;
    long long owner = 0;
};
std::vector<OwnedRange>
parseRanges(std::string_view text,
            const std::function<std::optional<long long>(std::string_view login)>& idOf);

class UserOwners {
public:
    // The one owner of every ID that nobody owns.
    static constexpr long long kNobody = -2;

    // Lookups of the system's accounts: whether an ID is an account, and the ID of a login.
    struct Accounts {
        std::function<bool(long long uid)> exists;
        std::function<std::optional<long long>(std::string_view login)> idOf;
        static Accounts system();
    };

    explicit UserOwners(std::string rangesFile = "/etc/subuid",
                        Accounts accounts = Accounts::system());

    // The account uid belongs to: itself when it is an account, else the owner of the range
    // it lies in, or kNobody.
    long long ownerOf(long long uid);
    // Reads the ranges again if their file changed since it was last read (it is looked at
    // no more than once a second, whatever the rate of calls).
    void refresh(long long nowMs);

private:
    void readRanges();

    std::string rangesFile_;
    Accounts accounts_;
    std::vector<OwnedRange> ranges_;
    std::map<long long, long long> known_; // owners already looked up
    std::string seen_;                     // what the file was when last read
    long long lastLookMs_ = -1;
};

} // namespace quinzetta
