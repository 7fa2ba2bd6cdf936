// SPDX-License-Identifier: MIT
// Sound cues, played through the desktop's sound server.
#pragma once

#include "game/cue.h"

#include <QString>
#include <memory>

namespace quinzetta {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the cue and returns at once. A missing or unplayable file, or no sound
    // server, means silence: never a substitute sound.
    virtual void play(Cue cue) = 0;
};

// The cue's file in a folder: Esatto.wav for a right answer, no.wav for a wrong one.
QString soundFile(const QString& folder, Cue cue);

// libcanberra behind one worker thread, so that a slow or hung sound server never holds up
// the window. Only the newest request waits; older ones not yet started are dropped.
class CanberraSound final : public SoundPlayer {
public:
    explicit CanberraSound(const QString& folder);
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void play(Cue cue) override;

private:
    struct Worker;
    QString folder_;
    std::shared_ptr<Worker> worker_;
};

} // namespace quinzetta
