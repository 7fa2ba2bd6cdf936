// SPDX-License-Identifier: MIT
// Where the keeper service keeps the record: the record files on this machine, or the school's
// record on a database server. Each request is answered once through its function, at once
// (the files) or later from the service's loop (the server), which then watches
// wakeDescriptor() and calls dispatch() when it is readable or nextWakeMs() has passed.
#pragma once

#include "partite/gamelog.h"
#include "records/recordfiles.h"

#include <functional>

namespace quinzetta {

class ServiceStore {
public:
    using ReadDone = std::function<void(const RecordRead&)>;
    using SaveDone = std::function<void(const KeeperReply&)>;

    virtual ~ServiceStore() = default;
    virtual void read(ReadDone done) = 0;
    virtual void save(int score, std::string_view name, const Saver& saver, SaveDone done) = 0;
    // Readable when answers wait in dispatch(); -1 for records that answer at once.
    virtual int wakeDescriptor() const { return -1; }
    // Gives the answers that are ready, and those whose wait is over.
    virtual void dispatch() {}
    // Milliseconds until dispatch() has an answer to give even if nothing wakes it; -1 never.
    virtual int nextWakeMs() const { return -1; }
    // Where the games played are kept; none when they are not.
    virtual GameLog* games() { return nullptr; }
    // The game of that id went without saying how it ended (its connection closed, or a new
    // game began on it): it will say no more.
    virtual void gameGone(std::string_view /*id*/) {}
    // Forgets every game of the child of that folded name, and the name in the record's
    // history; false where this store cannot (the school's: its administrator does).
    virtual bool forgetChild(std::string_view /*folded*/, size_t& /*games*/) { return false; }
};

// The record files, answering at once.
class FileStore final : public ServiceStore {
public:
    explicit FileStore(RecordFiles& files, GameLog* games = nullptr)
        : files_(files)
        , games_(games) {}
    GameLog* games() override { return games_; }
    void read(ReadDone done) override { done({files_.keepProblem(), files_.read()}); }
    void save(int score, std::string_view name, const Saver& saver, SaveDone done) override {
        done(files_.save(score, name, saver));
    }
    bool forgetChild(std::string_view folded, size_t& games) override;

private:
    RecordFiles& files_;
    GameLog* games_;
};

} // namespace quinzetta
