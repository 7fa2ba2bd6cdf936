// SPDX-License-Identifier: MIT
#include "window/svg.h"

#include <QIcon>

namespace quinzetta {

QPixmap renderSvg(const QString& path, QSize size, qreal devicePixelRatio) {
    // Qt's SVG icon engine is loaded the first time a picture is drawn, not at start-up.
    return QIcon(path).pixmap(size, devicePixelRatio);
}

} // namespace quinzetta
