// SPDX-License-Identifier: MIT
// The school's record as the keeper service keeps it: every read and save goes to the school's
// server from a thread of its own, so that no wait for the server holds up a game or the
// service's loop. A save is first kept on this machine (PendingSaves) and is forgotten only
// once the server has taken it; while the server cannot be reached it waits there, and is
// delivered when the server answers again, exactly once, and still only if it is better then.
// An answer the server does not give in a few seconds is given from what this machine knows:
// the last record the server gave, and, for a save, that it is kept until the server answers.
#pragma once

#include "partite/gamelog.h"
#include "school/pendingsaves.h"
#include "school/schoolserver.h"
#include "service/servicestore.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace quinzetta {

class SchoolStore final : public ServiceStore {
public:
    // How long a game waits for the server's answer, and how often saves kept here are offered
    // to a server that did not answer.
    static constexpr long long kAnswerWaitMs = 3000;
    static constexpr long long kRetryMs = 5000;
    // A server that turns this machine away (a wrong password, another authority) is asked
    // again after a minute, then after twice as long each time, up to ten minutes: it is not
    // the network, and no server's fail2ban should ban a lab machine for it. Meanwhile reads
    // and saves are answered from this machine, as with the server away.
    static constexpr long long kRefusedFirstMs = 60000;
    static constexpr long long kRefusedLongestMs = 600000;

    using Clock = long long (*)();

    // A game is delivered once it has ended or gone, or when nothing came of it for this long
    // (a game this keeper did not see go, before it started).
    static constexpr long long kGoneAfterSeconds = quinzetta::kGoneAfterSeconds;
    // The games seen gone and not yet delivered, at most (more wait the time above).
    static constexpr size_t kGoneKept = 256;

    // With recordsFolder, the games played are kept there until the server has them.
    SchoolStore(SchoolConnection connection, const std::string& folder,
                const std::string& recordsFolder = {});
    // The same over any server (a test's), with a clock of its own for the answers' waits.
    SchoolStore(std::unique_ptr<SchoolServer> server, const std::string& folder,
                Clock clock = &monotonicMilliseconds, FileOps& ops = FileOps::system(),
                const std::string& recordsFolder = {});
    ~SchoolStore() override;

    // Asks the server again at once, even one that turns this machine away (once the
    // administrator has set the machine right).
    void retryNow();
    // From now on a SIGHUP (systemctl reload) makes this store's loop call retryNow().
    void retryOnHangUp();

    void read(ReadDone done) override;
    void save(int score, std::string_view name, const Saver& saver, SaveDone done) override;
    int wakeDescriptor() const override { return wake_; }
    void dispatch() override;
    int nextWakeMs() const override;
    GameLog* games() override { return games_.get(); }
    void gameGone(std::string_view id) override;

private:
    // What the server's thread has found, for the loop to give.
    struct Found {
        bool isSave = false;
        std::string saveId;
        RecordError problem;
        SaveOutcome outcome = SaveOutcome::Failed;
        StoredPair record;
    };
    struct WaitingRead {
        ReadDone done;
        long long deadline = 0;
    };
    struct WaitingSave {
        SaveDone done;
        long long deadline = 0;
    };

    // written: what the file of the last known record holds.
    void work(std::optional<StoredPair> written);
    void deliverKept(std::vector<Found>& found);
    // The games that have ended, to the server; forgotten here once it has them. The server's
    // problem when it cannot take them now.
    RecordError deliverGames();
    void post(const std::vector<Found>& found);
    void logProblem(const RecordError& problem);

    PendingSaves kept_;
    std::unique_ptr<SchoolServer> server_; // the server's thread alone uses it
    std::unique_ptr<GameLog> games_;       // the loop's, as the game tells them
    std::unique_ptr<GameLog> delivered_;   // the server's thread's, on the same file
    Clock clock_;
    int wake_ = -1;

    std::mutex mutex_;
    std::condition_variable wanted_;
    bool stopping_ = false;
    bool readWanted_ = false;
    bool saveWanted_ = false;
    bool retryWanted_ = false;
    std::vector<Found> found_;
    std::set<std::string, std::less<>> gone_; // games seen gone, until delivered
    RecordError lastProblem_;
    long long refusedWaitMs_ = 0;  // the server's thread's: the back-off, none while 0
    long long refusedUntilMs_ = 0; // and until when it lasts

    // The loop's alone.
    std::map<unsigned long long, WaitingRead> reads_;
    unsigned long long nextRead_ = 0;
    std::map<std::string, WaitingSave> saves_;
    // The saves a user's better one stands for (not kept: answered as it is, once it is).
    std::map<std::string, std::vector<SaveDone>> followers_;
    // Answers a kept save, and the saves it stands for: those it beat the record for are not
    // better, the rest end as it does.
    void answerSave(const std::string& id, const SaveDone& done, const KeeperReply& answer);
    StoredPair known_;
    std::thread thread_;
};

} // namespace quinzetta
