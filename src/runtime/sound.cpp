// SPDX-License-Identifier: MIT
#include "runtime/sound.h"

namespace quinzetta {

QString soundFile(const QString& folder, Cue cue) {
    switch (cue) { // every cue has its file: a new one must be added here
    case Cue::Right:
        return folder + QStringLiteral("/Esatto.wav");
    case Cue::Wrong:
        return folder + QStringLiteral("/no.wav");
    }
    return {};
}

} // namespace quinzetta
