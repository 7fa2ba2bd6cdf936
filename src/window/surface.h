// SPDX-License-Identifier: MIT
// The window's surface, beneath every control.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace quinzetta {

// A background colour and a persistent picture painted over it.
class Surface final : public QWidget {
    Q_OBJECT
public:
    explicit Surface(QWidget* parent = nullptr);

    // Paints the vertical gradient of a shade into the picture; it covers the surface from
    // edge to edge, at any size.
    void paintGradient(int shade);
    // Sets the background colour; this wipes the picture.
    void setBackground(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor background_;
    QImage picture_; // one pixel wide: the colour of every row of the gradient
    int shade_ = -1; // the gradient in the picture, -1 when there is none
};

} // namespace quinzetta
