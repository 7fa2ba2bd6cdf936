// SPDX-License-Identifier: MIT
#include "registrowindow/registrowindow.h"

#include "registrowindow/childwindow.h"
#include "registrowindow/export.h"
#include "registrowindow/widgets.h"
#include "rules/counting.h"
#include "service/keeperprocess.h"
#include "startup/quietdescription.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quinzetta {

namespace {

const QString kTitle = QStringLiteral("Il registro della quinzetta del 5");

} // namespace

// Days are counted from 1 January 1970, which is 0; 2 January is 1, and earlier dates are
// negative. The reverse is addDays on that same date.
long long RegistroWindow::dayNumber(QDate date) {
    return QDate(1970, 1, 1).daysTo(date);
}

// The first and last day of a period, both included. The named periods end today and take no
// notice of from and to, which count only for Chosen.
std::pair<long long, long long> RegistroWindow::daysOf(Period period, QDate today, QDate from,
                                                       QDate to) {
    switch (period) {
    case Period::Week:
        // Qt numbers the days from Monday, 1, to Sunday, 7. On a Wednesday, 3, this goes back 2
        // days; on a Monday it stays on today.
        return {dayNumber(today.addDays(1 - today.dayOfWeek())), dayNumber(today)};
    case Period::Month:
        return {dayNumber(QDate(today.year(), today.month(), 1)), dayNumber(today)};
    // On 15 March 2026 the year began on 1 September 2025; on 1 September 2026 it begins that same
    // day.
    case Period::SchoolYear:
        // A school year begins in September.
        return {dayNumber(QDate(today.month() >= 9 ? today.year() : today.year() - 1, 9, 1)),
                dayNumber(today)};
    case Period::Chosen:
        break;
    }
    // The two dates may be given in either order: the earlier one becomes the first day.
    return {dayNumber(std::min(from, to)), dayNumber(std::max(from, to))};
}

// What can be asked before there is a window. The serial and the order of the periods must agree
// with what setUp and firstPlans assume, because the answer is matched by serial and then by
// position.
RegistroReader::Asked RegistroWindow::firstAsk(QDate today) {
    RegistroReader::Asked asked;
    asked.serial = 1;
    asked.machines = true;
    for (const Period period : {Period::SchoolYear, Period::Month, Period::Week})
        asked.periods.push_back(daysOf(period, today, today, today));
    return asked;
}

// Makes a reader of its own on the source. ownReader_ has to be set before reader_, which is bound
// to what it holds.
RegistroWindow::RegistroWindow(RegistroSource& source, QDate today, QWidget* parent)
    : QMainWindow(parent)
    , ownReader_(std::make_unique<RegistroReader>(source))
    , reader_(*ownReader_)
    , today_(today)
    , model_(this) {
    setUp(false);
}

// Borrows a reader, which must outlive the window, since the destructor still calls it. asked says
// that firstAsk has already been handed to that reader.
RegistroWindow::RegistroWindow(RegistroReader& reader, QDate today, bool asked, QWidget* parent)
    : QMainWindow(parent)
    , reader_(reader)
    , today_(today)
    , model_(this) {
    setUp(asked);
}

RegistroWindow::~RegistroWindow() {
    // The listener holds this window's pointer. setReady takes the lock under which the reader
    // calls the listener, so once it returns no such call is running or can begin.
    reader_.setReady(nullptr);
}

// Builds the controls, connects them, and only then looks for data: either the answer to an ask
// made earlier or a fresh one through refresh. The periods are set before the connections, so that
// no handler runs on a half-made window.
void RegistroWindow::setUp(bool asked) {
    const QDate today = today_;
    setWindowTitle(kTitle);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* intro = plainLabel({}, central);
    setSpokenText(
        intro,
        QStringLiteral("Chi si è esercitato e quali 5 × n sbaglia ancora. In cima chi ha più "
                       "bisogno di aiuto: conta il suo fatto più debole (il limite superiore, "
                       "al 95 %, della sua quota di risposte giuste), così pochi tentativi non "
                       "ingannano ma un fatto sempre sbagliato conta anche se chiesto poche "
                       "volte. Sotto le %1 volte un fatto è «da ripassare» se anche quel limite "
                       "resta sotto il %2 % (0 giuste su 2, 3 o 4), altrimenti «pochi dati».")
            .arg(kFewAsks)
            .arg(int(kPractiseBelow * 100)));
    layout->addWidget(intro);

    auto* periodRow = new QHBoxLayout;
    auto* periodLabel = new QLabel(QStringLiteral("&Periodo:"), central);
    period_ = new QComboBox(central);
    // The order must follow the values of Period, because the index is cast to it in shownDays and
    // compared with it elsewhere.
    period_->addItems({QStringLiteral("Questa settimana"), QStringLiteral("Questo mese"),
                       QStringLiteral("Quest'anno scolastico"), QStringLiteral("Dal … al …")});
    period_->setCurrentIndex(int(Period::SchoolYear));
    periodLabel->setBuddy(period_);
    auto* fromLabel = new QLabel(QStringLiteral("&dal"), central);
    // One letter a control: Alt+D is "dal", Alt+L "al", Alt+F the PDF.
    from_ = new QDateEdit(today.addMonths(-1), central);
    from_->setCalendarPopup(true);
    from_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    fromLabel->setBuddy(from_);
    auto* toLabel = new QLabel(QStringLiteral("a&l"), central);
    to_ = new QDateEdit(today, central);
    to_->setCalendarPopup(true);
    to_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    toLabel->setBuddy(to_);
    for (QWidget* each : {static_cast<QWidget*>(periodLabel), static_cast<QWidget*>(period_),
                          static_cast<QWidget*>(fromLabel), static_cast<QWidget*>(from_),
                          static_cast<QWidget*>(toLabel), static_cast<QWidget*>(to_)})
        periodRow->addWidget(each);
    // A school's lab: all its machines, or one (shown once they are read).
    machineLabel_ = new QLabel(QStringLiteral("C&omputer:"), central);
    machine_ = new QComboBox(central);
    // "Tutti" stays at index 0; chosenMachine relies on it and counts the machines from 1.
    machine_->addItem(QStringLiteral("Tutti"));
    machineLabel_->setBuddy(machine_);
    machineLabel_->setVisible(false);
    machine_->setVisible(false);
    auto* machineLabel = machineLabel_;
    periodRow->addWidget(machineLabel);
    periodRow->addWidget(machine_);
    periodRow->addStretch();
    layout->addLayout(periodRow);

    // What was done, or why not: a line the keyboard reaches, given the focus when it tells
    // something new, so that a screen reader says it as it appears.
    message_ = plainLabel({}, central);
    message_->setFocusPolicy(Qt::StrongFocus);
    message_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(message_);
    grid_ = new QTableView(central);
    grid_->setModel(&model_);
    grid_->setAccessibleName(
        QStringLiteral("Il registro: un bambino a riga, un 5 per n a colonna"));
    grid_->installEventFilter(this);
    grid_->setWordWrap(true);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setTabKeyNavigation(false); // Tab leaves the grid; the arrows walk it
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(grid_, 1);
    hardest_ = plainLabel({}, central);
    layout->addWidget(hardest_);
    auto* buttons = new QHBoxLayout;
    open_ = new QPushButton(QStringLiteral("&Apri la pagina del bambino scelto…"), central);
    buttons->addWidget(open_);
    forget_ = new QPushButton(QStringLiteral("D&imentica le partite del bambino scelto…"), central);
    buttons->addWidget(forget_);
    buttons->addStretch();
    auto* csv = new QPushButton(QStringLiteral("Esporta in &CSV…"), central);
    auto* pdf = new QPushButton(QStringLiteral("Esporta in PD&F…"), central);
    auto* print = new QPushButton(QStringLiteral("&Stampa…"), central);
    // The buttons that need a grid that was read: showRead switches them together.
    exports_ = {csv, pdf, print};
    for (QPushButton* each : exports_)
        buttons->addWidget(each);
    // Enter presses the focused button, as Space does.
    for (QPushButton* each : {open_, forget_, csv, pdf, print})
        each->setAutoDefault(true);
    // Escape or Ctrl+Q closes il registro, with or without a window manager.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    connect(csv, &QPushButton::clicked, this, [this] {
        saveAs(QStringLiteral("Esporta il registro in CSV"), QStringLiteral("CSV (*.csv)"),
               QStringLiteral(".csv"), [this](const QString& path) { return exportCsv(path); });
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        saveAs(QStringLiteral("Esporta il registro in PDF"), QStringLiteral("PDF (*.pdf)"),
               QStringLiteral(".pdf"), [this](const QString& path) { return exportPdf(path); });
    });
    connect(print, &QPushButton::clicked, this, &RegistroWindow::print);
    layout->addLayout(buttons);
    setCentralWidget(central);
    // The order follows the screen. Each call places its second widget after its first, so the
    // calls form a chain and a new control has to be put into it.
    setTabOrder(period_, from_);
    setTabOrder(from_, to_);
    setTabOrder(to_, machine_);
    setTabOrder(machine_, grid_);
    setTabOrder(grid_, open_);
    setTabOrder(open_, forget_);
    connect(forget_, &QPushButton::clicked, this, &RegistroWindow::askToForget);
    connect(open_, &QPushButton::clicked, this, &RegistroWindow::openChild);
    // The activated cell is not passed on: openChild works from the grid's current cell, as it
    // does for the button.
    connect(grid_, &QAbstractItemView::activated, this, &RegistroWindow::openChild);
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // A current cell set while the keyboard is elsewhere would take a screen reader to the
        // grid: it is set once the grid has the focus (the first row stands for it till then).
        if (model_.rowCount() > 0 && grid_->hasFocus())
            grid_->setCurrentIndex(model_.index(0, 0));
        // A selection model emits no signals when its model is reset, so the buttons for a child
        // are brought up to date here.
        currentChanged();
    });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RegistroWindow::currentChanged);

    // The period's value, told as the chooser's description: heard on focus and on Where Am I.
    period_->setAccessibleDescription(period_->currentText());
    // Runs at each change of period. The date fields are filled before showChosen, so that the
    // days on screen agree with the grid being shown or read.
    const auto chosen = [this] {
        period_->setAccessibleDescription(period_->currentText());
        // Qt's chooser tells a screen reader nothing of a change made with its list closed (an
        // arrow on it): the chooser is told afresh, and heard with its new value.
        if (period_->hasFocus() && !period_->view()->isVisible())
            tellFocusAfresh(period_);
        // The dates can be edited only for the period "Dal … al …"; for the others they just show
        // its days.
        const bool own = period_->currentIndex() == int(Period::Chosen);
        from_->setEnabled(own);
        to_->setEnabled(own);
        showPeriodDays();
        showChosen();
    };
    connect(period_, &QComboBox::currentIndexChanged, this, chosen);
    connect(machine_, &QComboBox::currentIndexChanged, this, [this] {
        // The machine's school year, month and week at once, as at first.
        std::vector<Plan> plans = firstPlans();
        // Periods of this machine already kept need no second read. If all are kept, nothing is
        // asked and showChosen finds its grid at once.
        std::erase_if(plans, [this](const Plan& plan) { return kept_.count(plan.key) > 0; });
        if (!plans.empty())
            ask(std::move(plans), false);
        showChosen();
    });
    // Reached by the user's own edits only: showPeriodDays blocks the signal while it fills the
    // fields.
    connect(from_, &QDateEdit::dateChanged, this, [this] {
        describeDays();
        showChosen();
    });
    connect(to_, &QDateEdit::dateChanged, this, [this] {
        describeDays();
        showChosen();
    });
    from_->setEnabled(false);
    to_->setEnabled(false);
    showPeriodDays();
    // The reader calls this on its own thread and with its lock held. The queued call moves the
    // work to the window's thread, where widgets may be touched and where take can have the lock.
    reader_.setReady([this] {
        QMetaObject::invokeMethod(
            this, [this] { takeAnswers(); }, Qt::QueuedConnection);
    });
    if (asked) {
        // Asked before the window was made: its periods are firstAsk's, the period shown
        // among them.
        serial_ = firstAsk(today_).serial;
        // Rebuilt rather than handed over: firstPlans goes through the same periods in the same
        // order, so each read finds its plan by position.
        plans_[serial_] = firstPlans();
        reading_ = true;
        takeAnswers(); // those answered already
        // Still set when no answer for the period shown was waiting; the line that says it is
        // being read then appears.
        if (reading_)
            showRead({}, true);
    } else {
        refresh();
    }
}

// The list has "Tutti" before the machines, so index 1 is machines_[0]. Index 0, or an index
// beyond the list, gives the empty name, which stands for all.
std::string RegistroWindow::chosenMachine() const {
    const int index = machine_->currentIndex();
    return index > 0 && size_t(index) <= machines_.size() ? machines_[size_t(index - 1)]
                                                          : std::string();
}

// Grids are kept by machine and days, not by the period's name. On 1 September the month and the
// school year cover the same single day and so share one grid.
RegistroWindow::Key RegistroWindow::shownKey() const {
    const auto [first, last] = shownDays();
    return {chosenMachine(), first, last};
}

// The three named periods for the chosen machine, each read in full, with no grid kept to build
// on.
std::vector<RegistroWindow::Plan> RegistroWindow::firstPlans() const {
    std::vector<Plan> plans;
    for (const auto& [first, last] : firstAsk(today_).periods)
        plans.push_back({Key{chosenMachine(), first, last}, std::nullopt, true});
    // The days shown may be chosen ones that match none of the three. They are then added, or the
    // window would wait for a grid nobody asked for.
    if (std::none_of(plans.begin(), plans.end(),
                     [this](const Plan& plan) { return plan.key == shownKey(); }))
        plans.push_back({shownKey(), std::nullopt, true});
    return plans;
}

// Only the latest ask is looked at. An earlier one may have been replaced in the reader before it
// began, so it cannot be counted on to answer.
bool RegistroWindow::asking(const Key& key) const {
    const auto asked = plans_.find(serial_);
    return asked != plans_.end() &&
           std::any_of(asked->second.begin(), asked->second.end(),
                       [&key](const Plan& plan) { return plan.key == key; });
}

// Turns plans into a request. One period goes in for each plan, in the same order, because
// takeAnswer pairs reads with plans by position.
void RegistroWindow::ask(std::vector<Plan> plans, bool machines) {
    RegistroReader::Asked asked;
    asked.serial = ++serial_;
    asked.machine = chosenMachine();
    asked.machines = machines;
    for (const Plan& plan : plans) {
        auto [machine, first, last] = plan.key;
        if (plan.base) {
            // Only the days the grid kept lacks.
            const auto [baseMachine, baseFirst, baseLast] = *plan.base;
            // With days 10 to 20 kept, a wish for 10 to 25 reads 21 to 25, and a wish for 5 to 20
            // reads 5 to 9.
            if (plan.baseEarlier)
                first = baseLast + 1;
            else
                last = baseFirst - 1;
        }
        asked.periods.emplace_back(first, last);
    }
    // The plan stays whole here, with all the days wanted, though the reader is given only those
    // lacking: the joined grid is kept under the full key.
    plans_[asked.serial] = std::move(plans);
    reader_.ask(std::move(asked));
}

// Shows the grid for the present choice in one of three ways: from those kept, by waiting for a
// read that already includes it, or by asking for it, if possible only for the days a kept grid
// lacks.
void RegistroWindow::showChosen() {
    const Key key = shownKey();
    // Only good reads are kept, so the status can be set to Read without asking again.
    if (const auto kept = kept_.find(key); kept != kept_.end()) {
        reading_ = false;
        RegistroRead read;
        read.status = RegistroRead::Status::Read;
        read.rows = kept->second;
        showRead(read);
        return;
    }
    // Tells takeAnswers that the window is waiting. It is cleared only once a result for the days
    // shown is put on screen.
    reading_ = true;
    showRead({}, true);
    if (asking(key))
        return; // being read
    Plan plan{key, std::nullopt, true};
    const auto& [machine, first, last] = key;
    // Looks for the kept grid of the same machine that leaves the fewest days to read.
    for (const auto& [kept, rows] : kept_) {
        const auto& [keptMachine, keptFirst, keptLast] = kept;
        if (keptMachine != machine)
            continue;
        // Gives a kept grid's last day less its first, so the largest value belongs to the longest
        // grid.
        const auto lacking = [](const Key& one) { return std::get<2>(one) - std::get<1>(one); };
        // A grid helps only if it shares one end with the days wanted and stops short of the
        // other; one in the middle would leave two gaps. For 1 to 30, with 1 to 10 and 20 to 30
        // kept, the second wins, 10 against 9, and 1 to 19 is read.
        if (((keptFirst == first && keptLast < last) || (keptLast == last && keptFirst > first)) &&
            (!plan.base || lacking(kept) > lacking(*plan.base))) {
            plan.base = kept;
            plan.baseEarlier = keptFirst == first;
        }
    }
    ask({plan}, false);
}

// Runs on the window's thread. It may find several answers, or none when an earlier call has
// already taken them, and both are fine.
void RegistroWindow::takeAnswers() {
    for (RegistroReader::Answer& answer : reader_.take())
        takeAnswer(std::move(answer));
    // What is shown was asked for by a read no longer awaited (the grid it joins forgotten):
    // asked again.
    if (reading_ && !kept_.count(shownKey()) && !asking(shownKey()))
        showChosen();
}

// Matches an answer with its plans by serial, completes and keeps the good reads, and shows the
// one for the days now chosen, if it is there.
void RegistroWindow::takeAnswer(RegistroReader::Answer answer) {
    const auto found = plans_.find(answer.asked.serial);
    if (found == plans_.end())
        return; // asked before a refresh: what it read may be gone
    // Taken out before the erase below, which would destroy them along with the older entries.
    const std::vector<Plan> plans = std::move(found->second);
    // The reads asked before it and never begun will not be answered.
    plans_.erase(plans_.begin(), std::next(found));
    if (answer.asked.machines)
        showMachines(answer.machines);
    // Both lengths are checked, so that a source giving fewer reads than periods cannot lead past
    // the end.
    for (size_t i = 0; i < plans.size() && i < answer.reads.size(); ++i) {
        const Plan& plan = plans[i];
        RegistroRead& read = answer.reads[i];
        // A failure is not kept, so choosing that period again asks the source again.
        if (read.status == RegistroRead::Status::Read) {
            if (plan.base) {
                const auto base = kept_.find(*plan.base);
                // Without its base the read covers only part of the days, so it is neither kept
                // nor shown. reading_ stays set, and takeAnswers then asks for the period anew.
                if (base == kept_.end())
                    continue;
                // The earlier days go first: the kept rows when the base begins the period, the
                // new ones when it ends it.
                read.rows = plan.baseEarlier ? joinedPeriods(base->second, read.rows)
                                             : joinedPeriods(read.rows, base->second);
            }
            kept_[plan.key] = read.rows;
        }
        // The user may have moved on since the ask. A read for other days is kept for later but
        // does not disturb what is on screen.
        if (plan.key == shownKey()) {
            reading_ = false;
            showRead(read);
        }
    }
}

// Fills the chooser once. A later list does not replace it, so the positions chosenMachine relies
// on stay as they are.
void RegistroWindow::showMachines(const std::vector<std::string>& machines) {
    if (!machines_.empty() || machines.empty())
        return; // shown already, or none to choose from
    machines_ = machines;
    // Filling the list is not a choice: without this a change of index would start a read.
    const QSignalBlocker quiet(machine_);
    for (const std::string& machine : machines_)
        machine_->addItem(QString::fromStdString(machine));
    machineLabel_->setVisible(true);
    machine_->setVisible(true);
}

// Blocks the window's thread until the reader has nothing left to do. Taking an answer can itself
// ask for another read, as when a base has gone, hence the loop.
void RegistroWindow::waitForRead() {
    do {
        reader_.waitIdle();
        takeAnswers();
    } while (reader_.busy());
}

void RegistroWindow::showPeriodDays() {
    if (period_->currentIndex() == int(Period::Chosen))
        return; // the days chosen, as they were left: the period's own at first
    const auto [first, last] = shownDays();
    // Without these, each setDate would run the dateChanged handler, and with it showChosen, on
    // top of the chooser's own call.
    const QSignalBlocker quietFrom(from_);
    const QSignalBlocker quietTo(to_);
    from_->setDate(QDate(1970, 1, 1).addDays(first));
    to_->setDate(QDate(1970, 1, 1).addDays(last));
    // Called by hand, because the handlers that would do it are blocked just above.
    describeDays();
}

void RegistroWindow::describeDays() {
    // The day in words, for a screen reader: "1 settembre 2026".
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    for (QDateEdit* field : {from_, to_})
        field->setAccessibleDescription(
            italian.toString(field->date(), QStringLiteral("d MMMM yyyy")));
}

bool RegistroWindow::eventFilter(QObject* watched, QEvent* event) {
    // The grid reached by Tab: its current cell, the first at first, is told a screen reader
    // once the grid's own focus is (Qt tells the table, not the cell).
    if (watched == grid_ && event->type() == QEvent::FocusIn && model_.rowCount() > 0) {
        // Put off until the focus event has been dealt with. By then the focus may have moved or
        // the grid been emptied, so both are looked at again.
        QTimer::singleShot(0, this, [this] {
            if (!grid_->hasFocus() || model_.rowCount() == 0)
                return;
            const QModelIndex current =
                grid_->currentIndex().isValid() ? grid_->currentIndex() : model_.index(0, 0);
            // Setting the index that is already current signals nothing. Clearing it first makes
            // the next line a real change; NoUpdate leaves the selection alone.
            grid_->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            grid_->setCurrentIndex(current);
        });
    }
    // The event is only watched: passing it on lets the grid handle its focus as usual.
    return QMainWindow::eventFilter(watched, event);
}

// Shows a message and moves the keyboard to it. The line is made visible first, because a hidden
// widget cannot take the focus. An empty text hides the line and leaves the focus where it is.
void RegistroWindow::tell(const QString& said) {
    message_->setText(said);
    message_->setVisible(!said.isEmpty());
    if (!said.isEmpty())
        message_->setFocus(Qt::OtherFocusReason);
}

QString RegistroWindow::message() const {
    return message_->text();
}

// With no current cell the first row stands in. The class's row comes after the children: with 3
// children it is row 3, and gives null. The pointer leads into the model's grid and is good only
// until the next setGrid.
const GridChild* RegistroWindow::currentChild() const {
    const QModelIndex current = grid_->currentIndex();
    const size_t row = current.isValid() ? size_t(current.row()) : 0;
    if (row >= model_.grid().children.size())
        return nullptr;
    return &model_.grid().children[row];
}

// On the class's row, or with an empty grid, there is no child to open or forget.
void RegistroWindow::currentChanged() {
    forget_->setEnabled(currentChild() != nullptr);
    open_->setEnabled(currentChild() != nullptr);
}

// The heading for paper and PDF, such as "Questo mese, dal 01/03/2026 al 15/03/2026".
QString RegistroWindow::periodText() const {
    const auto [first, last] = shownDays();
    return QStringLiteral("%1, dal %2 al %3")
        .arg(period_->currentText(),
             QDate(1970, 1, 1).addDays(first).toString(QStringLiteral("dd/MM/yyyy")),
             QDate(1970, 1, 1).addDays(last).toString(QStringLiteral("dd/MM/yyyy")));
}

bool RegistroWindow::exportCsv(const QString& path) const {
    return writeText(gridCsv(model_.grid()), path);
}

// Takes the grid from the model, so the document holds what is on screen and nothing is read
// again.
bool RegistroWindow::exportPdf(const QString& path) const {
    QTextDocument document;
    gridDocument(model_.grid(), periodText(), document);
    return writePdf(document, path);
}

void RegistroWindow::saveAs(const QString& caption, const QString& filter, const QString& suffix,
                            const std::function<bool(const QString&)>& write) {
    // The callback holds its own copy of write, since the reference may be gone by the time a path
    // has been chosen. The outcome, good or bad, goes through tell and so is heard.
    askWhereToSave(this, caption, filter, QStringLiteral("registro"), suffix,
                   [this, write](const QString& path) {
                       tell(write(path) ? QStringLiteral("Scritto in %1.").arg(path)
                                        : QStringLiteral("Non ho potuto scrivere %1.").arg(path));
                   });
}

void RegistroWindow::print() {
    // On the heap because open returns at once: the printer has to outlast this function, until
    // the dialog is finished.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageOrientation(QPageLayout::Landscape);
    auto* dialog = new QPrintDialog(printer, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
        if (result == QDialog::Accepted) {
            // Built only on acceptance, from the grid the model holds at that moment.
            QTextDocument document;
            gridDocument(model_.grid(), periodText(), document);
            document.print(printer);
        }
        // Reached after a print and after a cancel alike, so the printer is freed either way.
        delete printer;
    });
    dialog->open();
}

// The date fields are always passed, but daysOf uses them only for the chosen period.
std::pair<long long, long long> RegistroWindow::shownDays() const {
    return daysOf(Period(period_->currentIndex()), today_, from_->date(), to_->date());
}

void RegistroWindow::openChild() {
    // The pointer holds for the whole function: answers are taken through the event loop, which
    // does not run in between, so the grid cannot change meanwhile.
    const GridChild* child = currentChild();
    if (!child)
        return;
    const auto [first, last] = shownDays();
    GameSummary::ChildPage page;
    const std::string machine = chosenMachine();
    // Runs on the window's thread and waits for a read under way to end, so the window may stand
    // still for that long.
    const RegistroRead::Status status = reader_.use([&](RegistroSource& source) {
        // The reader's thread sets the machine for each of its own reads. It has to be set again
        // here, within the same hold, or the page could be another machine's.
        source.chooseMachine(machine);
        return source.childPage(child->name, first, last, page);
    });
    if (status != RegistroRead::Status::Read) {
        tell(QStringLiteral("La pagina di %1 ora non si può leggere.")
                 .arg(GridModel::childHeader(*child)));
        return;
    }
    // The window owns the page's window, which also deletes itself when closed.
    auto* window = new ChildWindow(GridModel::childHeader(*child), page, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void RegistroWindow::askToForget() {
    if (!currentChild())
        return;
    // A copy, not the pointer: the box stays open while the event loop runs, and an answer
    // arriving then may replace the grid.
    const GridChild child = *currentChild();
    // The question says how far the forgetting reaches, which depends on the source: the whole
    // school's games or this computer's.
    const QString where = reader_.use([](RegistroSource& source) { return source.readsSchool(); })
                              ? QStringLiteral("sul server della scuola, di tutti i computer")
                              : QStringLiteral("su questo computer");
    auto* box = new QMessageBox(QMessageBox::Question, kTitle,
                                QStringLiteral("Dimenticare tutte le partite di %1 %2? Il nome "
                                               "sparisce anche dalla storia dei record; il "
                                               "record resta com'è finché non è battuto o "
                                               "azzerato.")
                                    .arg(GridModel::childHeader(child), where),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setTextFormat(Qt::PlainText); // a name as typed
    // Enter pressed without reading leaves the games as they are.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, child](int answer) {
        if (answer == QMessageBox::Yes)
            forgetChild(child);
    });
    box->open();
}

// Forgets first, then reads everything again. The result goes into said_ instead of being told at
// once, because refresh puts the waiting line in its place; showRead tells it when the new grid
// comes.
void RegistroWindow::forgetChild(const GridChild& child) {
    long long games = 0;
    const RegistroRead::Status status =
        reader_.use([&](RegistroSource& source) { return source.forget(child.name, games); });
    said_ = status == RegistroRead::Status::Read
                ? QStringLiteral("%1 %2 di %3.")
                      .arg(QString::fromUtf8(agreeing(games, "Dimenticata", "Dimenticate")),
                           QString::fromStdString(counted(games, "partita", "partite")),
                           GridModel::childHeader(child))
                : QStringLiteral("Le partite di %1 non sono state dimenticate: chiedi a chi "
                                 "cura il computer.")
                      .arg(GridModel::childHeader(child));
    // Done after a failure too: it is the showRead at the end of this read that tells what is in
    // said_.
    refresh();
}

void RegistroWindow::refresh() {
    // The grids kept may still count games that have just been forgotten.
    kept_.clear();
    plans_.clear(); // what is under way may have read what is gone
    // Comes after the clearing, since it records its own plans. The serial goes on rising, so an
    // answer to an older ask finds no plan and is dropped. The machines are asked for only until
    // they are known.
    ask(firstPlans(), machines_.empty());
    reading_ = true;
    showRead({}, true);
}

// Puts a result on screen or, with reading set, the waiting line; read is then ignored. In both
// cases the grid, the buttons and the lines are changed together.
void RegistroWindow::showRead(const RegistroRead& read, bool reading) {
    if (reading) {
        // Never a blank wait: the line says the grid is on its way.
        model_.setGrid({});
        read_ = false;
        grid_->setVisible(false);
        for (QPushButton* each : exports_)
            each->setEnabled(false);
        // Set directly and not through tell, so that waiting does not pull the focus from the
        // control in use. said_ is left untouched for the result to come.
        message_->setText(QStringLiteral("Leggo il registro…"));
        message_->setVisible(true);
        hardest_->setVisible(false);
        return;
    }
    QString said;
    // Read adds no words here; each other status gets a sentence on what is wrong and what to do.
    switch (read.status) {
    case RegistroRead::Status::Read:
        break;
    case RegistroRead::Status::Refused:
        said = QStringLiteral("Questo registro non si può leggere da questo utente: lo leggono "
                              "solo l'amministratore del computer e chi è nel gruppo %1. Chiedi a "
                              "chi cura il computer di aggiungerti al gruppo.")
                   .arg(QString::fromUtf8(keeper::registroGroup()));
        break;
    case RegistroRead::Status::NotKept:
        said = QStringLiteral("Su questo computer le partite non sono conservate: il registro "
                              "è vuoto.");
        break;
    case RegistroRead::Status::NoKeeper:
        said = QStringLiteral("Il custode dei record di questo computer non risponde: chiedi a "
                              "chi cura il computer di controllarlo.");
        break;
    case RegistroRead::Status::ServerAway:
        said = QStringLiteral("Il server della scuola ora non risponde: riprova fra poco.");
        break;
    case RegistroRead::Status::ServerRefused:
        said = QStringLiteral("Il server della scuola non dà il registro con le credenziali di "
                              "registro.conf: chiedi all'amministratore della scuola.");
        break;
    }
    // After a failure the grid is emptied, so that no earlier period's rows stay under the
    // message. The model's reset then updates the child's buttons.
    model_.setGrid(read.status == RegistroRead::Status::Read ? gridOf(read.rows) : Grid{});
    read_ = read.status == RegistroRead::Status::Read;
    grid_->setVisible(read_);
    for (QPushButton* each : exports_)
        each->setEnabled(read_);
    // The grid is empty after a failure as well, so this is said only when no reason has been
    // given.
    if (said.isEmpty() && model_.rowCount() == 0)
        said = QStringLiteral("Nessuna partita in questo periodo.");
    // A forgetting's result, a refusal or a failure is told as it appears; the grid's being
    // empty is only shown.
    const bool news = !said_.isEmpty() || read.status != RegistroRead::Status::Read;
    // Taking said_ out leaves it empty, so a forgetting is told once. What the read has to say
    // follows after a space, as when the last child's games went: the count first, then "Nessuna
    // partita in questo periodo."
    if (!said_.isEmpty())
        said = std::exchange(said_, {}) + (said.isEmpty() ? QString() : QLatin1Char(' ') + said);
    // News takes the focus through tell. An ordinary result changes the line quietly, so that
    // browsing the periods leaves the keyboard on the chooser.
    if (news && said != message_->text()) {
        tell(said);
    } else {
        message_->setText(said);
        message_->setVisible(!said.isEmpty());
    }
    // Hardest facts 6, 7 and 8 give "5 × 6, 5 × 7, 5 × 8".
    QStringList facts;
    for (const int factor : model_.grid().hardestFacts)
        facts << QStringLiteral("5 × %1").arg(factor);
    setSpokenText(hardest_, facts.isEmpty()
                                ? QString()
                                : QStringLiteral("I fatti più difficili per la classe: %1.")
                                      .arg(facts.join(QStringLiteral(", "))));
    // With no hardest facts, as after a failed read, the line is hidden and leaves no gap.
    hardest_->setVisible(!facts.isEmpty());
}

} // namespace quinzetta
