// SPDX-License-Identifier: MIT
// Our artwork, drawn from the resources.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace quinzetta {

// Renders an SVG from the resources at a size in logical pixels, sharp on the given screen
// scale.
QPixmap renderSvg(const QString& path, QSize size, qreal devicePixelRatio);

} // namespace quinzetta
