// SPDX-License-Identifier: MIT
// Sound cues on a real desktop, through libcanberra.
#pragma once

#include "game/soundplayer.h"

#include <QString>

#include <memory>

namespace quinzetta {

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
