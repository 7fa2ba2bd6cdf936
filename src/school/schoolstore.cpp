// SPDX-License-Identifier: MIT
#include "school/schoolstore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace quinzetta {

namespace {

// The loop's wake-up of the store a SIGHUP is for, and whether one came.
std::atomic<int> hangUpWake{-1};
// Set before the descriptor is written, so that the loop the write wakes finds it in dispatch(),
// which clears it. A handler may do very little: it sets this flag and writes eight bytes, and the
// message and the retry are left to the loop.
volatile std::sig_atomic_t hungUp = 0;

void onHangUp(int) {
    hungUp = 1;
    const std::uint64_t one = 1;
    if (const int fd = hangUpWake.load(); fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
        // The counter is full: the loop is already woken.
    }
}

} // namespace

// Hands over to the other constructor with a real PostgresServer, the monotonic clock and the
// system's file operations; that one does all the setting up.
SchoolStore::SchoolStore(SchoolConnection connection, const std::string& folder,
                         const std::string& recordsFolder)
    : SchoolStore(std::make_unique<PostgresServer>(std::move(connection)), folder,
                  &monotonicMilliseconds, FileOps::system(), recordsFolder) {
}

// The thread is started last, because work() uses the descriptor, the kept saves and the game logs
// from its first round. The callbacks, known_, reads_, saves_ and followers_ belong to the loop's
// side; found_, gone_ and the wanted flags cross between the two threads and are touched under
// mutex_.
SchoolStore::SchoolStore(std::unique_ptr<SchoolServer> server, const std::string& folder,
                         Clock clock, FileOps& ops, const std::string& recordsFolder)
    : kept_(folder, ops)
    , server_(std::move(server))
    , clock_(clock)
    , wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Read once and used twice: known_ is what a reader is told while the server does not answer,
    // and the copy given to work() tells it what the disk already holds, so that an unchanged
    // record is not written again. With nothing on disk, known_ starts as an empty pair.
    const std::optional<StoredPair> onDisk = kept_.lastKnown();
    known_ = onDisk.value_or(StoredPair{});
    if (kept_.problem())
        std::fprintf(stderr,
                     "quinzetta-keeper: saves for the school's server cannot be kept on "
                     "this machine (problem %d, error %d)\n",
                     int(kept_.problem().problem), kept_.problem().error);
    if (!recordsFolder.empty()) {
        games_ = std::make_unique<GameLog>(recordsFolder, false, ops);
        delivered_ = std::make_unique<GameLog>(recordsFolder, false, ops);
        if (RecordError problem = games_->problem()) {
            std::fprintf(stderr,
                         "quinzetta-keeper: the games played cannot be kept for the school "
                         "(problem %d, error %d)\n",
                         int(problem.problem), problem.error);
            // Without a usable log both pointers are empty, and deliverGames() then returns at
            // once: the record is still kept and delivered, only the games are not.
            games_.reset();
            delivered_.reset();
        }
    }
    saveWanted_ = true; // saves an earlier run kept are offered at once
    thread_ = std::thread([this, onDisk] { work(onDisk); });
}

// The order matters. SIGHUP is ignored first, and only if it was pointed at this store, so that
// the handler has no closed descriptor to write to. The thread is joined before wake_ is closed
// because post() writes to it. The join lasts as long as the server call in progress; callbacks
// still waiting are not called, and their saves stay kept for the next run.
SchoolStore::~SchoolStore() {
    if (hangUpWake.load() == wake_) {
        std::signal(SIGHUP, SIG_IGN);
        hangUpWake = -1;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    thread_.join();
    if (wake_ >= 0)
        close(wake_);
}

void SchoolStore::retryNow() {
    {
        const std::lock_guard lock(mutex_);
        retryWanted_ = true;
    }
    wanted_.notify_all();
}

// The descriptor is stored before the handler is installed, so that the first signal already finds
// it. There is one hangUpWake for the process: the last store to call this is the one woken.
void SchoolStore::retryOnHangUp() {
    hangUpWake = wake_;
    struct sigaction action {};
    action.sa_handler = onHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

void SchoolStore::read(ReadDone done) {
    // Filed under a number of its own with its deadline, so dispatch() can answer it as
    // unreachable if the thread is still waiting for the server by then.
    reads_[nextRead_++] = {std::move(done), clock_() + kAnswerWaitMs};
    {
        const std::lock_guard lock(mutex_);
        readWanted_ = true;
    }
    wanted_.notify_all();
}

void SchoolStore::save(int score, std::string_view name, const Saver& saver, SaveDone done) {
    PendingSave save;
    save.score = score;
    save.name = name;
    save.user = saver.user;
    save.login = saver.login;
    save.elapsedMs = saver.elapsedMs;
    save.playedAt = std::time(nullptr);
    // The save is put on disk before the server is asked, so that one accepted here outlives a
    // restart or a server that is away. What follows depends on how it was kept: beside the
    // others, in place of worse ones, behind a better one, or not at all.
    const PendingSaves::Kept kept = kept_.keep(save);
    if (kept.error) {
        done({SaveOutcome::Failed, kept.error, {}}); // not kept: nothing will be delivered
        return;
    }
    if (kept.how == PendingSaves::Keeping::OwnIsBetter) {
        // The user's own better save is kept already: it stands for this one, which is
        // answered as it is, or now as waiting when it waits already.
        if (saves_.contains(kept.own))
            followers_[kept.own].push_back(std::move(done));
        else
            done({SaveOutcome::Pending, {}, {}});
        return;
    }
    if (kept.how == PendingSaves::Keeping::NoRoom) {
        std::fputs("quinzetta-keeper: no room for another kept save: as many wait as are kept, "
                   "each better\n",
                   stderr);
        done({SaveOutcome::Failed, {RecordProblem::DiskFull, ENOSPC}, {}});
        return;
    }
    // A save it replaced still waiting for its answer is answered with this one's; one
    // answered already waits in this one.
    std::vector<SaveDone> following;
    // For example, save A waits with B following it, and C replaces A: A's and B's callbacks both
    // move to C's followers. When C is saved, C hears Saved and the other two hear NotBetter, so
    // each caller gets one answer.
    for (const std::string& id : kept.replaced) {
        if (const auto waiting = saves_.find(id); waiting != saves_.end()) {
            following.push_back(std::move(waiting->second.done));
            saves_.erase(waiting);
        }
        if (const auto theirs = followers_.find(id); theirs != followers_.end()) {
            for (SaveDone& each : theirs->second)
                following.push_back(std::move(each));
            followers_.erase(theirs);
        }
    }
    if (!following.empty())
        followers_[save.id] = std::move(following);
    saves_[save.id] = {std::move(done), clock_() + kAnswerWaitMs};
    {
        const std::lock_guard lock(mutex_);
        saveWanted_ = true;
    }
    wanted_.notify_all();
}

// The thread's loop. Each round waits for a request or for the time to try again, offers the kept
// saves, then the games, then reads if asked, and posts what it found. A round that merely timed
// out does the same work, which is how saves kept during an outage are delivered later.
void SchoolStore::work(std::optional<StoredPair> written) {
    for (;;) {
        bool readWanted = false;
        {
            std::unique_lock lock(mutex_);
            // The wait ends at the retry interval, or, after a refusal, when the refusal's own
            // wait is over. The flags are checked under the lock before sleeping, so a request
            // made while the thread was busy is not missed; the minimum of 1 ms covers a time
            // already past.
            wanted_.wait_for(
                lock,
                std::chrono::milliseconds(
                    refusedWaitMs_ > 0 ? std::max(1LL, refusedUntilMs_ - clock_()) : kRetryMs),
                [this] { return stopping_ || readWanted_ || saveWanted_ || retryWanted_; });
            if (stopping_)
                return;
            // The flags are cleared before the work, not after: a save that arrives during this
            // round sets its flag again and gets another round.
            readWanted = std::exchange(readWanted_, false);
            saveWanted_ = false;
            if (std::exchange(retryWanted_, false)) {
                refusedWaitMs_ = 0; // asked again now, as a first time
                refusedUntilMs_ = 0;
            }
        }
        std::vector<Found> found;
        RecordError gamesProblem;
        const bool turnedAway = refusedWaitMs_ > 0 && clock_() < refusedUntilMs_;
        if (turnedAway) {
            // Not asked again before its time: answered as it last answered.
            for (const PendingSave& kept : kept_.all())
                found.push_back({true, kept.id, lastProblem_, SaveOutcome::Pending, {}});
        } else {
            deliverKept(found);
            // deliverKept() puts the saves it could not deliver last, so the last entry alone
            // tells whether the server failed. If it did, the games are not tried in this round.
            if (found.empty() || !isSchoolProblem(found.back().problem))
                gamesProblem = deliverGames();
        }
        if (readWanted) {
            // The server is not asked again when it has just said it cannot answer.
            Found read;
            if (turnedAway)
                read.problem = lastProblem_;
            else if (!found.empty() && isSchoolProblem(found.back().problem) &&
                     found.back().problem.error != EBUSY)
                read.problem = found.back().problem; // (one that takes no more saves now
                                                     // still answers a read)
            else
                read.problem = server_->read(read.record);
            logProblem(read.problem);
            found.push_back(read);
        }
        // Only a round that really asked the server may change the wait. The first refusal doubles
        // 0, which the clamp raises to kRefusedFirstMs; each further one doubles the wait, up to
        // kRefusedLongestMs. A round without a refusal sets it back to 0, and the usual retry
        // interval applies again.
        if (!turnedAway) {
            const bool refused = gamesProblem.problem == RecordProblem::SchoolRefused ||
                                 std::any_of(found.begin(), found.end(), [](const Found& each) {
                                     return each.problem.problem == RecordProblem::SchoolRefused;
                                 });
            refusedWaitMs_ =
                refused ? std::clamp(refusedWaitMs_ * 2, kRefusedFirstMs, kRefusedLongestMs) : 0;
            refusedUntilMs_ = clock_() + refusedWaitMs_;
            if (refused)
                std::fprintf(stderr,
                             "quinzetta-keeper: the school's server is asked again in %lld s\n",
                             refusedWaitMs_ / 1000);
        }
        if (found.empty())
            continue;
        post(found);
        // Answered first, then put in order on disk: a save the server took and this machine
        // still keeps is taken again as the same save, once.
        for (const Found& each : found) {
            if (each.isSave && !isSchoolProblem(each.problem))
                kept_.remove(each.saveId); // taken by the server, or refused by it for good
            // Successful saves carry the standing record too, so they refresh the disk's copy as a
            // read does. Comparing with written spares a disk write when nothing has changed.
            if (!each.problem && written != each.record) {
                kept_.setLastKnown(each.record);
                written = each.record;
            }
        }
    }
}

void SchoolStore::deliverKept(std::vector<Found>& found) {
    // The best first: when the server takes only a few this minute, those that may be the
    // record go before those that cannot.
    std::vector<PendingSave> kept = kept_.all();
    std::stable_sort(kept.begin(), kept.end(),
                     [](const PendingSave& a, const PendingSave& b) { return a.score > b.score; });
    // Stops at the first save the server cannot take. With five kept and the third failing so, the
    // first two have their own answers and the last three are Pending with the same problem,
    // without being sent.
    for (size_t i = 0; i < kept.size(); ++i) {
        Found save;
        save.isSave = true;
        save.saveId = kept[i].id;
        save.problem = server_->save(kept[i], save.outcome, save.record);
        logProblem(save.problem);
        if (isSchoolProblem(save.problem)) {
            // The server cannot take it now, nor those after it: they all wait here.
            for (size_t later = i; later < kept.size(); ++later)
                found.push_back({true, kept[later].id, save.problem, SaveOutcome::Pending, {}});
            return;
        }
        if (save.problem && save.problem.problem != RecordProblem::TooFast)
            std::fprintf(stderr, "quinzetta-keeper: the school's server refused save %s: %s\n",
                         kept[i].id.c_str(), server_->lastMessage().c_str());
        found.push_back(save);
    }
}

// Sends the ended games and forgets those the server has dealt with, refused ones included, since
// sending them again would change nothing. Returns a problem only when the server could not be
// asked, which work() uses to set its wait.
RecordError SchoolStore::deliverGames() {
    if (!delivered_)
        return {};
    const long long now = std::time(nullptr);
    std::set<std::string, std::less<>> taken;
    std::set<std::string, std::less<>> gone;
    {
        // Copied, so that the lock is not held during the server calls and gameGone() does not
        // make the loop wait for them.
        const std::lock_guard lock(mutex_);
        gone = gone_;
    }
    RecordError unreachable;
    for (KeptGame& game : delivered_->games()) {
        // A game marked Gone is held back until its end is kGoneAfterSeconds old, unless
        // gameGone() has named it; games that ended otherwise are sent at once.
        if (game.how == GameEnd::Gone && game.ended > now - kGoneAfterSeconds &&
            !gone.contains(game.id))
            continue; // still being played, perhaps
        std::string outcome;
        const RecordError problem = server_->addGame(game, outcome);
        logProblem(problem);
        if (isSchoolProblem(problem)) {
            unreachable = problem;
            break; // offered again later, with those after it
        }
        if (problem || outcome != "kept")
            std::fprintf(stderr, "quinzetta-keeper: the school's server refused game %s: %s\n",
                         game.id.c_str(),
                         problem ? server_->lastMessage().c_str() : outcome.c_str());
        taken.insert(game.id);
    }
    if (!taken.empty()) {
        {
            const std::lock_guard lock(mutex_);
            for (const std::string& id : taken)
                gone_.erase(id);
        }
        size_t forgotten = 0;
        // Forgotten only after the server has answered for them. Stopping in between means that
        // they are sent again, which addGame() allows: a game is kept once however often it comes.
        delivered_->forget([&taken](const KeptGame& game) { return taken.contains(game.id); },
                           forgotten);
    }
    return unreachable;
}

// Lets the next round send this game without the delay. The set is bounded by kGoneKept; past that
// the id is dropped, and the game simply waits out its time.
void SchoolStore::gameGone(std::string_view id) {
    const std::lock_guard lock(mutex_);
    if (gone_.size() < kGoneKept)
        gone_.emplace(id);
}

// Writes a line only when the kind of problem changes, so a long outage gives one line, not one a
// round. lastProblem_ is updated every time, because work() answers with it while the server is
// not to be asked.
void SchoolStore::logProblem(const RecordError& problem) {
    const bool changed = problem.problem != lastProblem_.problem;
    lastProblem_ = problem;
    if (!changed)
        return;
    if (problem.problem == RecordProblem::SchoolRefused)
        std::fprintf(stderr, "quinzetta-keeper: the school's server turns this machine away: %s\n",
                     server_->lastMessage().c_str());
    else if (isSchoolProblem(problem))
        std::fprintf(stderr, "quinzetta-keeper: the school's server cannot be reached: %s\n",
                     server_->lastMessage().c_str());
    else if (!problem)
        std::fprintf(stderr, "quinzetta-keeper: the school's server answers\n");
}

void SchoolStore::post(const std::vector<Found>& found) {
    {
        // The results are stored before the descriptor is written, so that the loop it wakes finds
        // them. They are added to what is there, as several rounds may end before the loop looks.
        const std::lock_guard lock(mutex_);
        found_.insert(found_.end(), found.begin(), found.end());
    }
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
        // The counter is full: the loop is already woken.
    }
}

// Runs on the loop, when wake_ is readable or a deadline is due. The counter is reset before
// found_ is taken: results posted in between make the descriptor readable again, at worst for one
// needless call. The descriptor does not block, so a call with nothing new goes on to the
// deadlines.
void SchoolStore::dispatch() {
    std::uint64_t count = 0;
    if (::read(wake_, &count, sizeof count) < 0) {
        // Nothing new: only deadlines to look at.
    }
    if (hungUp) {
        hungUp = 0;
        std::fputs("quinzetta-keeper: reloaded: the school's server is asked again\n", stderr);
        retryNow();
    }
    std::vector<Found> found;
    {
        const std::lock_guard lock(mutex_);
        // Taken out in one swap, so that the callbacks below run without mutex_; one that calls
        // read() or save() needs to lock it.
        found.swap(found_);
    }
    for (const Found& each : found) {
        if (!each.problem)
            known_ = each.record;
        if (!each.isSave) {
            // One answer serves every read waiting. The map is emptied before the callbacks run,
            // so a read one of them starts is filed for a later answer and does not disturb this
            // loop.
            for (auto& [id, waiting] : std::exchange(reads_, {}))
                waiting.done({each.problem, each.problem ? known_ : each.record});
            continue;
        }
        const auto waiting = saves_.find(each.saveId);
        if (waiting == saves_.end())
            continue; // answered already, as kept
        const SaveDone done = std::move(waiting->second.done);
        saves_.erase(waiting);
        if (isSchoolProblem(each.problem))
            answerSave(each.saveId, done, {SaveOutcome::Pending, each.problem, {}});
        else
            answerSave(each.saveId, done, {each.outcome, each.problem, {}});
    }
    // What the server has not answered by its deadline is answered from this machine: a read with
    // the last known record and SchoolUnreachable, a save as Pending. The save stays kept, and
    // when the server's answer comes, its id is no longer in saves_ and nobody is told twice.
    const long long now = clock_();
    for (auto read = reads_.begin(); read != reads_.end();) {
        if (read->second.deadline > now) {
            ++read;
            continue;
        }
        read->second.done({{RecordProblem::SchoolUnreachable, 0}, known_});
        read = reads_.erase(read);
    }
    for (auto save = saves_.begin(); save != saves_.end();) {
        if (save->second.deadline > now) {
            ++save;
            continue;
        }
        std::fprintf(stderr,
                     "quinzetta-keeper: the school's server did not answer save %s within %lld "
                     "ms: kept on this machine until it does\n",
                     save->first.c_str(), kAnswerWaitMs);
        const std::string id = save->first;
        const SaveDone done = std::move(save->second.done);
        save = saves_.erase(save);
        answerSave(id, done, {SaveOutcome::Pending, {}, {}});
    }
}

void SchoolStore::answerSave(const std::string& id, const SaveDone& done,
                             const KeeperReply& answer) {
    // Taken by the server, or refused by it for good: no longer kept, from now on (the server's
    // thread forgets it too, a moment later), so that the user's next save is not taken to
    // wait behind it.
    if (answer.outcome != SaveOutcome::Pending)
        kept_.remove(id);
    done(answer);
    const auto following = followers_.find(id);
    if (following == followers_.end())
        return;
    // Moved out and erased before any callback runs, so that a callback that saves again may
    // change followers_ freely.
    const std::vector<SaveDone> theirs = std::move(following->second);
    followers_.erase(following);
    KeeperReply said = answer;
    if (said.outcome == SaveOutcome::Saved)
        said.outcome = SaveOutcome::NotBetter; // the better one is the record now
    for (const SaveDone& each : theirs)
        each(said);
}

// The loop's timeout: -1 when nothing waits, 0 when a deadline has passed, otherwise the time to
// the nearest one. With deadlines at 5200 and 5900 and the clock at 5000 it gives 200; at 5200 it
// gives 0, and dispatch() answers that one, as it leaves only later deadlines waiting.
int SchoolStore::nextWakeMs() const {
    long long first = -1;
    for (const auto& [id, waiting] : reads_)
        first = first < 0 ? waiting.deadline : std::min(first, waiting.deadline);
    for (const auto& [id, waiting] : saves_)
        first = first < 0 ? waiting.deadline : std::min(first, waiting.deadline);
    if (first < 0)
        return -1;
    return int(std::max(0LL, first - clock_()));
}

} // namespace quinzetta
