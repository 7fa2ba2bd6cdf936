// SPDX-License-Identifier: MIT
#include "runtime/sound.h"

namespace quinzetta {

QString soundFile(const QString& folder, Cue cue) {
    return folder + (cue == Cue::Right ? QStringLiteral("/Esatto.wav") : QStringLiteral("/no.wav"));
}

} // namespace quinzetta
