// SPDX-License-Identifier: MIT
// Ending the program on a real desktop.
#pragma once

#include "game/ending.h"

namespace quinzetta {

class QtEnding final : public Ending {
public:
    void endProgram(const QString& farewell) override;
};

} // namespace quinzetta
