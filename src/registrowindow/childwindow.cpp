// SPDX-License-Identifier: MIT
#include "registrowindow/childwindow.h"

#include "registrorules/childweeks.h"
#include "registrowindow/childchart.h"
#include "registrowindow/export.h"
#include "registrowindow/widgets.h"
#include "rules/counting.h"
#include "rules/gameend.h"

#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quinzetta {

namespace {

// A read-only table with these column headers and rows of text, named as its caption.
QTableWidget* tableOf(const QString& caption, const QStringList& headers,
                      const std::vector<QStringList>& rows, QWidget* parent) {
    // The parent owns the table, and the table owns the items set in it, so nothing here is
    // deleted by hand.
    auto* table = new QTableWidget(int(rows.size()), int(headers.size()), parent);
    table->setAccessibleName(caption);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of stepping through every cell; the arrow
    // keys still move between cells.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (size_t row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column) {
            auto* item = new QTableWidgetItem(rows[row][column]);
            // The accessible text is kept apart from the shown text, so that a screen reader gets
            // the spoken form while the cell looks unchanged.
            item->setData(Qt::AccessibleTextRole, spoken(rows[row][column]));
            table->setItem(int(row), column, item);
        }
    return table;
}

QString percentText(long long right, long long wrong) {
    // No answers is shown as a dash, to keep it apart from a real 0 %.
    if (right + wrong <= 0)
        return QStringLiteral("—");
    // Adding half the divisor rounds to the nearest whole in integer arithmetic: 2 right and 1
    // wrong give (200 + 1) / 3 = 67, where plain division would give 66.
    return QStringLiteral("%1 %").arg((right * 100 + (right + wrong) / 2) / (right + wrong));
}

} // namespace

// Drops the part that would be zero: 45 gives "45 s", 120 gives "2 min", 90 gives "1 min 30 s".
// Negative input reads as "0 s", and there are no hours, so 3600 is "60 min".
QString ChildWindow::durationText(long long seconds) {
    seconds = std::max(seconds, 0LL);
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds % 60 == 0)
        return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

// Builds the whole page once, from top to bottom. The page is copied into page_ because the export
// button reads it long after the caller's reference may have gone.
ChildWindow::ChildWindow(const QString& child, const GameSummary::ChildPage& page, QWidget* parent)
    : QDialog(parent)
    , page_(page) {
    setWindowTitle(QStringLiteral("La pagina di %1").arg(child));
    auto* layout = new QVBoxLayout(this);
    const std::vector<ChildWeek> weeks = childWeeks(page.games);
    // Every game falls in exactly one week, so the sum over the weeks is the time of the whole
    // period.
    long long seconds = 0;
    for (const ChildWeek& week : weeks)
        seconds += week.seconds;
    layout->addWidget(plainLabel(QStringLiteral("%1: %2 nel periodo, %3 di esercizio.")
                                     .arg(child)
                                     .arg(QString::fromStdString(counted(
                                         (long long)page.games.size(), "partita", "partite")))
                                     .arg(durationText(seconds)),
                                 this));

    auto* chart = new ChildChart(this);
    // The chart gets the same weeks as the table below, so the two cannot disagree. It matches
    // games to weeks in one pass, which relies on page.games being in order of start.
    chart->setSeries(weeks, page.games);
    layout->addWidget(chart, 1);

    std::vector<QStringList> weekRows;
    for (const ChildWeek& week : weeks)
        weekRows.push_back(
            {QDate(1970, 1, 1).addDays(week.monday).toString(QStringLiteral("dd/MM/yyyy")),
             QString::number(week.games), durationText(week.seconds),
             percentText(week.right, week.wrong), QString::number(week.bestScore)});
    layout->addWidget(plainLabel(QStringLiteral("Settimane"), this));
    weeks_ = tableOf(QStringLiteral("Settimane"),
                     {QStringLiteral("Settimana dal"), QStringLiteral("Partite"),
                      QStringLiteral("Esercizio"), QStringLiteral("Giuste"),
                      QStringLiteral("Punti migliori")},
                     weekRows, this);
    layout->addWidget(weeks_, 1);

    std::vector<QStringList> slowRows;
    // slowestFacts sorts its own copy, so page.times keeps its order.
    for (const GameSummary::FactTime& time : slowestFacts(page.times))
        slowRows.push_back(
            {QStringLiteral("5 × %1").arg(time.factor),
             QLocale().toString(double(time.medianMs) / 1000.0, 'f', 1) + QStringLiteral(" s"),
             QString::number(time.answers)});
    layout->addWidget(plainLabel(QStringLiteral("I fatti più lenti"), this));
    slowest_ = tableOf(
        QStringLiteral("I fatti più lenti"),
        {QStringLiteral("Fatto"), QStringLiteral("Tempo mediano"), QStringLiteral("Risposte")},
        slowRows, this);
    layout->addWidget(slowest_, 1);

    std::vector<QStringList> lastRows;
    // Walks back from the end and stops at ten rows, so the latest games come first; with fewer
    // than ten, all are listed.
    for (auto game = page.games.rbegin(); game != page.games.rend() && lastRows.size() < 10; ++game)
        lastRows.push_back({QDateTime::fromSecsSinceEpoch(game->started)
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                            QString::fromUtf8(gameEndWords(GameEnd(game->how))),
                            QString::number(game->right), QString::number(game->wrong),
                            durationText(game->seconds)});
    layout->addWidget(plainLabel(QStringLiteral("Le ultime partite"), this));
    lastGames_ =
        tableOf(QStringLiteral("Le ultime partite"),
                {QStringLiteral("Inizio"), QStringLiteral("Come è finita"),
                 QStringLiteral("Giuste"), QStringLiteral("Sbagliate"), QStringLiteral("Durata")},
                lastRows, this);
    layout->addWidget(lastGames_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Chiudi"));
    // The action role keeps the dialog open after a click: only the Close button leads to
    // rejected, and so to reject.
    QPushButton* csv =
        buttons->addButton(QStringLiteral("Esporta in &CSV…"), QDialogButtonBox::ActionRole);
    // The name is captured by value, since the constructor's reference is gone by the time of a
    // click. It serves as the suggested file name.
    connect(csv, &QPushButton::clicked, this, [this, child] {
        askWhereToSave(
            this, QStringLiteral("Esporta la pagina in CSV"), QStringLiteral("CSV (*.csv)"), child,
            QStringLiteral(".csv"), [this](const QString& path) {
                // Told on the page's status line, which takes the focus so that it is heard.
                said_->setText(writeText(childCsv(page_), path)
                                   ? QStringLiteral("Scritto in %1.").arg(path)
                                   : QStringLiteral("Non ho potuto scrivere %1.").arg(path));
                // The line starts hidden and is shown by the first export; it must be visible
                // before it can take the focus.
                said_->setVisible(true);
                said_->setFocus(Qt::OtherFocusReason);
            });
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Created after the handler that uses it is connected, which is fine because no click can
    // arrive until the constructor has returned.
    said_ = plainLabel({}, this);
    said_->setFocusPolicy(Qt::StrongFocus);
    // Lets the path in the message be selected and copied.
    said_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    said_->setVisible(false);
    layout->addWidget(said_);
    layout->addWidget(buttons);
    resize(900, 760);
}

} // namespace quinzetta
