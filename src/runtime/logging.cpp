// SPDX-License-Identifier: MIT
#include "runtime/logging.h"

// Warnings only by default: the informational messages show when the rules ask for them.
Q_LOGGING_CATEGORY(lcSound, "quinzetta.sound", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecords, "quinzetta.records", QtWarningMsg)
