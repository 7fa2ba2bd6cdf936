// Where every control of the window sits and how it looks.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <span>

namespace quinzetta {

constexpr int kTwipsPerPixel = 15;
constexpr int Pixels(int twips) {
    return twips / kTwipsPerPixel;
}

enum class ControlKind { Label, AnswerBox, PictureButton, Button, Picture };

struct FontLook {
    const char* family = nullptr; // nullptr: the platform's default
    double points = 0;
    bool bold = false;
    bool italic = false;
};

struct ControlLook {
    const char* name;
    ControlKind kind;
    QRect twips; // left, top, width, height from the top-left corner of the surface
    const char* text;
    QRgb foreground; // 0: the platform's default
    QRgb background; // 0: transparent for labels, the platform's default for the rest
    FontLook font;
    bool border;
    bool centred;
    bool autoSize;
    const char* toolTip;

    QRect pixels() const {
        return {Pixels(twips.x()), Pixels(twips.y()), Pixels(twips.width()),
                Pixels(twips.height())};
    }
};

// In stored order. A colour of 0 cannot be confused with a real one: every real colour
// carries an opaque alpha.
std::span<const ControlLook> WindowControls();

// The design size of the surface, in pixels.
constexpr int kDesignWidth = 792;
constexpr int kDesignHeight = 554;

} // namespace quinzetta
