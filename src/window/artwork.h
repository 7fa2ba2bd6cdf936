// SPDX-License-Identifier: MIT
// Our artwork, drawn from the SVG files in the resources: ahead of time, off the GUI thread,
// wherever the sizes are known before the pictures are shown.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace quinzetta {

// A picture of the artwork as it is shown: its file, its size in logical pixels and the
// screen scale it is drawn for.
struct ArtworkPicture {
    QString path;
    QSize size;
    qreal devicePixelRatio = 1.0;
    bool operator==(const ArtworkPicture&) const = default;
};

class Artwork final {
public:
    Artwork() = delete;

    // Draws the pictures that the list gives, ahead, in a thread of their own. The list is
    // made in that thread too, so it may measure text. Any thread may ask.
    static void drawAhead(std::function<std::vector<ArtworkPicture>()> list);
    // The picture, sharp on its screen scale: the one drawn ahead, if any (waiting for it if
    // it is still being drawn; each is handed out once), else drawn now. GUI thread only.
    static QPixmap picture(const ArtworkPicture& wanted);
    // A scalable icon from an SVG file, each size taken as a picture is. GUI thread only.
    static QIcon icon(const QString& path);
    // Waits for every picture still being drawn ahead: before the program ends.
    static void settle();
    // How many pictures were drawn when asked for, not ahead, so far.
    static int drawnWhenAsked();
};

} // namespace quinzetta
