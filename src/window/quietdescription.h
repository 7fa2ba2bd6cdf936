// SPDX-License-Identifier: MIT
// Descriptions a screen reader reads when asked, without being told they changed.
#pragma once

class QString;
class QWidget;

namespace quinzetta {

// Sets the widget's accessible description without announcing the change. A screen reader
// speaks every change of the focused control's description at once, so a description that
// follows the clock would be heard every second; set this way it is only read on demand
// (Orca's Where Am I) and when the focus arrives.
void setDescriptionQuietly(QWidget* widget, const QString& description);

} // namespace quinzetta
