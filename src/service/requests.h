// SPDX-License-Identifier: MIT
// The keeper's answers to its requests: what it knows of the game it serves (its session),
// what it takes from it and what it refuses, whichever store holds the record.
#pragma once

#include "protocol/protocol.h"
#include "rules/limits.h"
#include "service/servicestore.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace quinzetta::keeper {

// How often the games' answers are flushed to the disk at most: a power loss loses at most
// this much of them.
constexpr long long kFlushPeriodMs = 1000;

// The fastest a child answers right, one question after another: read "5 X 9", type two
// digits, Enter, Enter again for the next; four keys at a fast typist's 100 ms each.
constexpr long long kFastestRightAnswerMs = 400;
// The time a game's answers can take: its clock, and a little more for the last answer.
constexpr long long kLongestGameMs = (kGameMinutes * 60 + 5) * 1000LL;
// The most right answers a game can have after this long on its clock, a right answer taking
// at least fastestMs (a test's keeper may take them faster; none at all below 1 ms).
constexpr int mostRightAnswers(long long elapsedMs, long long fastestMs = kFastestRightAnswerMs) {
    if (fastestMs < 1)
        return std::numeric_limits<int>::max();
    return int(std::min(std::max(elapsedMs, 0LL), kLongestGameMs) / fastestMs);
}

// What the keeper knows of the game it serves: when its clock started, whether it saved,
// whose game it is, and how fast it takes right answers to come.
struct Session {
    long long clockStartMs = -1; // none yet
    bool saved = false;
    long long user = -1;
    long long fastestRightAnswerMs = kFastestRightAnswerMs;
    int gamesPerUserHour = GameLog::kGamesPerUserHour;
    // The game being kept: begun with its clock, written from its first answer, over once
    // it has ended.
    std::string gameId;
    long long gameStarted = 0; // seconds since 1970
    std::string login;
    std::string name;
    int rightAnswers = 0;
    int wrongAnswers = 0;
    bool gameWritten = false;
    bool gameOver = true;
    long long lastAnswerAt = 0; // seconds since 1970
    int readsRegistro = -1;     // whether the user may read il registro: unknown yet, no, yes
};
// Answers one request made at nowMs (a monotonic clock) through reply, once, at once or later
// from the service's loop; false for a request that needs no answer. A request it does not
// take is refused as a bad one; refusal, when given, then says why, for the service's log.
using Replied = std::function<void(std::string reply)>;
bool respond(ServiceStore& records, Session& session, std::string_view request, long long nowMs,
             const Replied& reply, std::string* refusal = nullptr);
// The game being kept went away without a word (its connection closed, or a new game began
// before it ended): it is kept as gone, ended at its last answer, so that nobody takes it for
// a game still being played.
void keepGameGone(ServiceStore& records, Session& session);
// The same for the record files, which answer at once: the answer, or empty for none.
std::string respond(RecordFiles& files, Session& session, std::string_view request, long long nowMs,
                    std::string* refusal = nullptr);

} // namespace quinzetta::keeper
