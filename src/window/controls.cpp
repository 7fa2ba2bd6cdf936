// SPDX-License-Identifier: MIT
#include "window/controls.h"

#include "game/texts.h"
#include "rules/limits.h"
#include "window/answerbox.h"
#include "window/digitsvalidator.h"
#include "window/outlinedlabel.h"
#include "window/picturebutton.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace quinzetta {

namespace {

// Builds the window's controls from one constant table. buildControls walks the rows in order:
// makeControl creates the widget and stores it in the Controls member that the row points to, then
// dress gives it its place, face, colours and spoken texts. Keyboard order and stacking depend on
// the whole set, so they are gathered during the walk and settled after it. declaredButtonPictures
// reads the same rows without making a widget, so that the buttons' pictures can be drawn before
// the window exists.
constexpr QRgb rgb(QRgb value) {
    return 0xff000000u | value;
}

// The nearest faces a Linux desktop has: Liberation Sans stands in for MS Sans Serif and Arial
// (Arial Black as its bold), Liberation Serif for Times New Roman.
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";

constexpr FontLook kButtonFont{kSans, 8.25, true};
constexpr FontLook kRecordFont{kSans, 24};
constexpr FontLook kPlayerFont{kSans, 13.5};
constexpr FontLook kHeadingFont{kSans, 18};
constexpr FontLook kCountFont{kSerif, 36, true};
constexpr FontLook kQuestionFont{kSans, 48, true};
constexpr FontLook kMessageFont{kSans, 24, true, true};

// These pass through rgb() for its opaque alpha byte: blue becomes 0xff0000ff. The table takes a
// colour of 0 as "not given", so without the alpha a real black could not be told from a missing
// colour.
constexpr QRgb kYellow = rgb(0xffff00);
constexpr QRgb kBlue = rgb(0x0000ff);
constexpr QRgb kRed = rgb(0xff0000);
constexpr QRgb kCyan = rgb(0x00ffff);

using K = ControlKind;
using C = Controls;

// A row's kind must agree with the member pointer it fills: label for Label and Picture, box for
// AnswerBox, button for both kinds of button. makeControl writes through that pointer without
// testing it. A row that names no kind is a Label. Row order matters as well: it is the order of
// creation, so where two labels overlap the later one lies on top, as message does over
// spareMessage.
const DeclaredControl kControls[] = {
    {.kind = K::AnswerBox,
     .role = "answerBox",
     .twips = {8160, 0, 2775, 1200},
     .foreground = kBlue,
     .background = rgb(0xffff80),
     .font = kQuestionFont,
     .toolTip = "Inserisci il risultato e  premi il tasto  Invio",
     .accessibleName = "Risposta",
     .description = "Scrivi il risultato e premi Invio",
     .tab = 8,
     .box = &C::answerBox},
    {.kind = K::PictureButton,
     .role = "nextButton",
     .twips = {4200, 5280, 1815, 1095},
     .text = "&Nuovo calcolo",
     .background = rgb(0x00c0c0),
     .font = kButtonFont,
     .toolTip = "Go",
     .pointer = Pointer::Icon,
     .tab = 2,
     .pictures = {":/assets/faccina.svg", ":/assets/faccina-seria.svg",
                  ":/assets/faccina-ride.svg"},
     .button = &C::nextButton},
    {.kind = K::PictureButton,
     .role = "exitButton",
     .twips = {7680, 5280, 2055, 1095},
     .text = "E&xit",
     .background = rgb(0xc000c0),
     .font = kButtonFont,
     .toolTip = "Ti prego resta ancora, forse riuscirai a farmi uscire ",
     .description = "Termina la gara e registra il record",
     .tab = 0,
     .pictures = {":/assets/divieto.svg", ":/assets/divieto.svg", ":/assets/divieto.svg"},
     .button = &C::exitButton},
    {.kind = K::Button, // wholly inside the next-question button and beneath it, never seen
     .role = "hiddenButton",
     .twips = {4680, 5640, 855, 615},
     .text = "Command1",
     .accessibleName = "Pulsante senza funzione",
     .description = "Non fa niente: premi Tab per tornare al gioco",
     .tab = 14,
     .button = &C::hiddenButton},
    {.role = "recordScore",
     .twips = {9600, 7560, 270, 555},
     .text = "0",
     .foreground = kYellow,
     .font = kRecordFont,
     .autoSize = true,
     .halo = true,
     .description = "Punti del record",
     .label = &C::recordScore},
    {.role = "withPoints",
     .twips = {7320, 7560, 1965, 555},
     .text = "con punti",
     .foreground = kYellow,
     .font = kRecordFont,
     .autoSize = true,
     .halo = true,
     .label = &C::withPoints},
    {.role = "recordHolder",
     .twips = {3240, 7560, 1275, 555},
     .text = "nome",
     .foreground = kYellow,
     .font = {kSans, 24, true},
     .autoSize = true,
     .halo = true,
     .description = "Nome di chi ha il record",
     .label = &C::recordHolder},
    {.role = "recordIntro",
     .twips = {120, 7560, 2775, 615},
     .text = "Il record  è di ",
     .foreground = kYellow,
     .font = kRecordFont,
     .halo = true,
     .label = &C::recordIntro},
    {.role = "playerName",
     .twips = {120, 6480, 165, 420},
     .foreground = kCyan,
     .font = {kSans, 13.5, true},
     .border = true,
     .autoSize = true,
     .halo = true,
     .description = "Nome del giocatore",
     .label = &C::playerName},
    {.role = "challenger",
     .twips = {480, 5520, 1425, 420},
     .text = "Sfidante",
     .foreground = kCyan,
     .font = kPlayerFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .halo = true,
     .label = &C::challenger},
    {.role = "spareMessage", // never written
     .twips = {2040, 2160, 6615, 615},
     .foreground = kRed,
     .font = kMessageFont,
     .centred = true,
     .halo = true,
     .pointer = Pointer::Icon,
     .label = &C::spareMessage},
    {.role = "clock",
     .twips = {0, 2280, 1575, 495},
     .text = "00.00.00",
     .foreground = kYellow,
     .font = {kSans, 12, true},
     .border = true,
     .halo = true,
     .description = "Tempo restante",
     .label = &C::clock},
    {.role = "clockHeading",
     .twips = {0, 1320, 1575, 375},
     .text = "Tempo restante",
     .foreground = kYellow,
     .font = {kSans, 9.75},
     .halo = true,
     .label = &C::clockHeading},
    {.role = "totalHeading",
     .twips = {7440, 3360, 2340, 495},
     .text = "Risposte totali",
     .foreground = kBlue,
     .font = kHeadingFont,
     .border = true,
     .autoSize = true,
     .halo = true,
     .label = &C::totalHeading},
    {.role = "wrongHeading",
     .twips = {3840, 3360, 2520, 495},
     .text = "Risposte errate",
     .foreground = kRed,
     .font = kHeadingFont,
     .border = true,
     .autoSize = true,
     .halo = true,
     .label = &C::wrongHeading},
    {.role = "totalCount",
     .twips = {8310, 4080, 555, 885},
     .text = "0",
     .foreground = kBlue,
     .font = kCountFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .halo = true,
     .description = "Risposte totali",
     .label = &C::totalCount},
    {.role = "wrongCount",
     .twips = {4830, 4080, 540, 885},
     .text = "0",
     .foreground = kRed,
     .font = kCountFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .halo = true,
     .description = "Risposte errate",
     .label = &C::wrongCount},
    {.kind = K::Picture,
     .role = "stopwatch",
     .twips = {480, 1680, 480, 480},
     .toolTip = "Clicca sotto di me per impostare il Timer",
     .accessibleName = "Cronometro",
     .label = &C::stopwatch},
    {.role = "secondFactor",
     .twips = {4155, 0, 345, 1185},
     .foreground = kBlue,
     .background = kYellow,
     .font = kQuestionFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .description = "Secondo fattore",
     .label = &C::secondFactor},
    {.role = "equalsSign",
     .twips = {5880, 0, 615, 975},
     .text = "=",
     .foreground = kYellow,
     .font = kQuestionFont,
     .centred = true,
     .halo = true,
     .label = &C::equalsSign},
    {.role = "timesSign",
     .twips = {2400, 0, 615, 975},
     .text = "X",
     .foreground = kYellow,
     .font = {kSans, 48},
     .centred = true,
     .halo = true,
     .label = &C::timesSign},
    {.role = "firstFactor",
     .twips = {840, 0, 345, 1185},
     .foreground = kBlue,
     .background = kYellow,
     .font = kQuestionFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .description = "Primo fattore",
     .label = &C::firstFactor},
    {.role = "rightCount",
     .twips = {1080, 4080, 555, 885},
     .text = "0",
     .font = kCountFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .halo = true,
     .toolTip = "Questo è il tuo punteggio. Forza con il  record",
     .description = "Risposte esatte",
     .label = &C::rightCount},
    {.role = "message",
     .twips = {1680, 2040, 6615, 615},
     .foreground = kRed,
     .font = kMessageFont,
     .centred = true,
     .halo = true,
     .description = "Esito della risposta",
     .pointer = Pointer::Icon,
     .label = &C::message},
    {.role = "rightHeading",
     .twips = {240, 3360, 2565, 495},
     .text = "Risposte esatte",
     .foreground = rgb(0x00c000),
     .font = kHeadingFont,
     .border = true,
     .centred = true,
     .autoSize = true,
     .halo = true,
     .label = &C::rightHeading},
};

// Without a family the whole look is ignored, size and weight included, and the fallback comes
// back as it is; the hidden button and the stopwatch take this path. A look that names a family
// must also give its points, since they default to 0, which Qt does not accept as a size.
QFont fontFor(const FontLook& look, const QFont& fallback) {
    if (!look.family)
        return fallback;
    QFont font{QString::fromLatin1(look.family)};
    // The floating-point setter keeps sizes such as 8.25 and 13.5, which the integer one cannot
    // hold.
    font.setPointSizeF(look.points);
    font.setWeight(look.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(look.italic);
    return font;
}

QLabel* makeLabel(const DeclaredControl& declared, QWidget* surface) {
    // Captions are read as UTF-8 because some hold accented letters: the "è" of the record's
    // introduction is two bytes, which Latin-1 would show as two wrong characters.
    const QString text = QString::fromUtf8(declared.text);
    // The halo decides the class. The accessible factory matches the outlined class by name, so a
    // label without a halo, such as a factor, keeps Qt's own accessible object.
    QLabel* label = declared.halo ? new OutlinedLabel(text, surface) : new QLabel(text, surface);
    label->setTextFormat(Qt::PlainText); // whatever text it is given, never markup
    label->setAlignment(declared.centred ? Qt::AlignHCenter | Qt::AlignTop
                                         : Qt::AlignLeft | Qt::AlignTop);
    if (declared.border)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setIndent(0); // the text starts right inside the border
    // A label does not paint its palette's background unless this is on. The colour itself arrives
    // later, in dress; with no background declared, the surface shows through.
    label->setAutoFillBackground(declared.background != 0);
    return label;
}

// The widget a declaration makes, kept in controls under its role, with the palette roles of
// its text and its background.
struct Made {
    QWidget* widget = nullptr;
    // The defaults are a label's roles, so makeControl returns a label alone and names the roles
    // just for the other kinds.
    QPalette::ColorRole foreground = QPalette::WindowText;
    QPalette::ColorRole background = QPalette::Window;
};

Made makeControl(const DeclaredControl& declared, QWidget* surface, Controls& controls) {
    switch (declared.kind) {
    case ControlKind::Label:
    // A picture is a label too, made here with an empty text and no pixmap.
    case ControlKind::Picture: {
        QLabel* label = makeLabel(declared, surface);
        // The row holds a pointer to a member of Controls, and this writes the new widget into
        // that member of the instance being filled. A new control therefore needs a member there
        // and a row that points to it, but no new code here.
        controls.*declared.label = label;
        // The label is just listed here, not resized: dress gives it the declared size first.
        if (declared.autoSize)
            controls.autoSized.push_back(label);
        return {label};
    }
    case ControlKind::AnswerBox: {
        auto* box = new AnswerBox(surface);
        box->setMaxLength(kAnswerDigits);
        box->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // However text arrives (typed, pasted, dropped), only digits stay, that many.
        box->setValidator(new DigitsValidator(box));
        controls.*declared.box = box;
        // A line box paints its text and background with Text and Base, so colours set on the
        // label roles would not show.
        return {box, QPalette::Text, QPalette::Base};
    }
    case ControlKind::PictureButton:
    case ControlKind::Button:
        // Both kinds of button leave the switch for the shared code below, which differs between
        // them just in the class created.
        break;
    }
    const QString text = QString::fromUtf8(declared.text);
    QPushButton* button = nullptr;
    if (declared.kind == ControlKind::PictureButton) {
        auto* pictured = new PictureButton(text, surface);
        // The order is normal, disabled, pressed, as in the row. A button that looks the same in
        // every state still has to give three paths, as the exit button does.
        pictured->setPictures(QString::fromLatin1(declared.pictures[0]),
                              QString::fromLatin1(declared.pictures[1]),
                              QString::fromLatin1(declared.pictures[2]));
        button = pictured;
    } else {
        button = new QPushButton(text, surface);
    }
    controls.*declared.button = button;
    return {button, QPalette::ButtonText, QPalette::Button};
}

// Place, face, colours, and what a pointer and a screen reader find on it.
void dress(const Made& made, const DeclaredControl& declared) {
    QWidget* widget = made.widget;
    widget->setObjectName(QString::fromLatin1(declared.role));
    // The division to pixels is a whole-number one, so twips that are not a multiple of 15 would
    // lose the remainder. The answer box's {8160, 0, 2775, 1200} becomes 544, 0, 185 by 80 pixels,
    // counted from the surface's corner.
    widget->setGeometry(declared.pixels());
    widget->setFont(fontFor(declared.font, widget->font()));
    // A copy of the widget's palette is changed and set back, so that roles the row does not
    // mention keep the platform's colours.
    QPalette palette = widget->palette();
    if (declared.foreground)
        palette.setColor(made.foreground, QColor::fromRgb(declared.foreground));
    if (declared.background)
        palette.setColor(made.background, QColor::fromRgb(declared.background));
    widget->setPalette(palette);
    // An empty string stands for "not given". The first character is read directly, so these
    // fields must never be null.
    if (declared.toolTip[0])
        widget->setToolTip(QString::fromUtf8(declared.toolTip));
    // An accessible name takes the place of the text a reader would hear. A label whose text
    // changes, such as a count, should therefore have a description and no name here, or its value
    // would no longer be its name.
    if (declared.accessibleName[0])
        widget->setAccessibleName(QString::fromUtf8(declared.accessibleName));
    if (declared.description[0])
        widget->setAccessibleDescription(QString::fromUtf8(declared.description));
}

} // namespace

// Launcher has this run in the thread that draws ahead, so it must keep to the constant table and
// to measuring fonts, and touch no widget.
std::vector<ArtworkPicture> declaredButtonPictures(qreal devicePixelRatio) {
    std::vector<ArtworkPicture> pictures;
    for (const DeclaredControl& declared : kControls) {
        if (declared.kind != ControlKind::PictureButton)
            continue;
        // Measured with the face that dress gives the button. A picture drawn ahead is found again
        // by equal path, size and scale, so a different height here could give a size nobody asks
        // for, and the picture would be drawn anew on demand. The default font passed as fallback
        // is not used while the picture buttons' rows name a family.
        const QFontMetrics caption(fontFor(declared.font, QFont()));
        const QSize size =
            PictureButton::pictureArea(declared.pixels().size(), caption.height()).size();
        for (const char* path : declared.pictures) {
            ArtworkPicture picture{QString::fromLatin1(path), size, devicePixelRatio};
            // Equal pictures are listed once. The exit button's three equal paths make one entry
            // and the next-question button's three different ones make three, so the list holds
            // four.
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(std::move(picture));
        }
    }
    return pictures;
}

// The surface is the parent of the widgets and deletes them; the returned structure holds plain
// pointers, valid no longer than the surface's children.
Controls buildControls(QWidget* surface) {
    Controls controls;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    // Kept in declared order: answer box, next, exit, hidden. Raising them from last to first
    // leaves the answer box topmost and the hidden button lowest of the four, yet still above the
    // labels.
    std::vector<QWidget*> aboveLabels;
    for (const DeclaredControl& declared : kControls) {
        const Made made = makeControl(declared, surface, controls);
        dress(made, declared);
        // The pointer's picture is drawn when the window is first shown.
        if (declared.pointer == Pointer::Icon)
            controls.iconPointed.push_back(made.widget);
        // Place 0 is a real one, the exit button's, so the test must let it through.
        if (declared.tab >= 0)
            tabOrder.emplace_back(declared.tab, made.widget);
        if (declared.kind != ControlKind::Label && declared.kind != ControlKind::Picture)
            aboveLabels.push_back(made.widget);
    }
    // Labels lie on the surface beneath the buttons and the answer box; among those, the
    // earlier declared lies on top, so the hidden button lies beneath the next-question button.
    for (auto widget = aboveLabels.rbegin(); widget != aboveLabels.rend(); ++widget)
        (*widget)->raise();
    // Just the order of the numbers counts, so gaps are harmless: 0, 2, 8 and 14 give exit, next,
    // answer box, hidden button.
    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each call puts the second widget right after the first, so the pairs must be linked from the
    // front: exit to next, next to answer box, answer box to hidden button. Starting at 1 also
    // means that an empty or single-entry list makes no call.
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    return controls;
}

} // namespace quinzetta
