// SPDX-License-Identifier: MIT
// A label whose text is ringed by a thin halo, so it reads on any background.
#pragma once

#include <QLabel>
#include <QPixmap>

namespace quinzetta {

// The halo is white or black, whichever stands out more from the text's own colour: the
// text keeps its colour and stays readable over a dark gradient, a light one, or black.
class OutlinedLabel final : public QLabel {
    Q_OBJECT
public:
    // How far the halo reaches beyond the glyphs, in pixels.
    static constexpr int kHaloWidth = 2;

    explicit OutlinedLabel(const QString& text, QWidget* parent = nullptr);

    // Room below the text for the halo around its descenders; the text keeps its place.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& halo();

    QPixmap haloPicture_;
    QString haloLook_; // what the picture was drawn for
};

} // namespace quinzetta
