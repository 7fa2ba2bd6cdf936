// SPDX-License-Identifier: MIT
// A label whose text is ringed by a thin halo, so it reads on any background.
#pragma once

#include <QLabel>

namespace quinzetta {

// The halo is white or black, whichever stands out more from the text's own colour: the
// digits keep their colour and stay readable over a dark gradient, a light one, or black.
class OutlinedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit OutlinedLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quinzetta
