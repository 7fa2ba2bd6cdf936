// SPDX-License-Identifier: MIT
// The window's controls, each declared once: what it is, where it sits and how it looks.
#pragma once

#include "window/artwork.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace quinzetta {

// Every control of the window, by role.
struct Controls {
    QLineEdit* answerBox = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* exitButton = nullptr;
    QPushButton* hiddenButton = nullptr; // beneath the next-question button, never seen
    QLabel* firstFactor = nullptr;
    QLabel* secondFactor = nullptr;
    QLabel* message = nullptr;
    QLabel* rightCount = nullptr;
    QLabel* wrongCount = nullptr;
    QLabel* totalCount = nullptr;
    QLabel* clock = nullptr;
    QLabel* stopwatch = nullptr;
    QLabel* playerName = nullptr;
    QLabel* recordScore = nullptr;
    QLabel* recordHolder = nullptr;
    // The texts the window's code never changes.
    QLabel* recordIntro = nullptr;
    QLabel* withPoints = nullptr;
    QLabel* challenger = nullptr;
    QLabel* spareMessage = nullptr;
    QLabel* clockHeading = nullptr;
    QLabel* rightHeading = nullptr;
    QLabel* wrongHeading = nullptr;
    QLabel* totalHeading = nullptr;
    QLabel* timesSign = nullptr;
    QLabel* equalsSign = nullptr;
    // Labels sized to their text whenever it changes, and controls with the icon pointer.
    QList<QLabel*> autoSized;
    QList<QWidget*> iconPointed;
};

// Places and sizes are in twips, 15 to a pixel, from the top-left corner of the surface.
constexpr int kTwipsPerPixel = 15;
// The design size of the surface, in pixels, and its place on the screen when the window is
// restored (2040, 1320 twips).
constexpr int kDesignWidth = 792;
constexpr int kDesignHeight = 554;
constexpr int kDesignLeft = 2040 / kTwipsPerPixel;
constexpr int kDesignTop = 1320 / kTwipsPerPixel;

enum class ControlKind { Label, AnswerBox, PictureButton, Button, Picture };
// Icon: the old "icon" pointer, a small square within a square.
enum class Pointer { Default, Icon };

struct FontLook {
    const char* family = nullptr; // nullptr: the platform's default
    double points = 0;
    bool bold = false;
    bool italic = false;
};

struct DeclaredControl {
    ControlKind kind = ControlKind::Label;
    const char* role = ""; // its object name
    QRect twips;           // left, top, width, height
    const char* text = ""; // initial caption
    QRgb foreground = 0;   // 0: the platform's default (every real colour is opaque)
    QRgb background = 0;   // 0: transparent for labels, the platform's default otherwise
    FontLook font{};
    bool border = false;   // a single-line box around a label
    bool centred = false;  // a label's text centred across it
    bool autoSize = false; // a label sized to its text whenever the text changes
    bool halo = false;     // a label's text ringed to stand out from any background
    const char* toolTip = "";
    const char* accessibleName = ""; // what a screen reader calls it, where its text does not
    const char* description = "";    // what a screen reader says it is
    Pointer pointer = Pointer::Default;
    int tab = -1; // place in the keyboard order; -1 for what never takes the focus
    std::array<const char*, 3> pictures{}; // a picture button's: normal, disabled, pressed
    // Where the window keeps the control.
    QLabel* Controls::*label = nullptr;
    QLineEdit* Controls::*box = nullptr;
    QPushButton* Controls::*button = nullptr;

    QRect pixels() const {
        return {twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel,
                twips.width() / kTwipsPerPixel, twips.height() / kTwipsPerPixel};
    }
};

// The pictures of the declared picture buttons at their sizes, drawn for that screen scale;
// the sizes depend on the buttons' captions' face, which this measures.
std::vector<ArtworkPicture> declaredButtonPictures(qreal devicePixelRatio);

// Creates every control on the surface as declared, in the keyboard order declared, buttons
// and the answer box above the labels. None of them takes Enter or F10: they reach the window.
Controls buildControls(QWidget* surface);

} // namespace quinzetta
