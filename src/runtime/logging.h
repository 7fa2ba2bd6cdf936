// SPDX-License-Identifier: MIT
// What the game can tell someone reporting a problem, quiet unless asked for:
// QT_LOGGING_RULES="quinzetta.*=true" quinzetta
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSound)   // quinzetta.sound: why a cue was not heard
Q_DECLARE_LOGGING_CATEGORY(lcRecords) // quinzetta.records: why the record cannot be kept
