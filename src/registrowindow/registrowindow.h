// SPDX-License-Identifier: MIT
// Il registro's window: the period, the grid of every child against every fact, the class's
// hardest facts, and what stands in the way when the summary cannot be read.
#pragma once

#include "registrowindow/gridmodel.h"
#include "registrowindow/registrosource.h"

#include <QDate>
#include <QMainWindow>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace quinzetta {

class RegistroWindow final : public QMainWindow {
    Q_OBJECT
public:
    enum class Period { Week, Month, SchoolYear, Chosen };

    RegistroWindow(RegistroSource& source, QDate today, QWidget* parent = nullptr);

    // The first and last day of a period (days since 1970), as of today.
    static std::pair<long long, long long> daysOf(Period period, QDate today, QDate from, QDate to);
    static long long dayNumber(QDate date);

    // Reads the summary again for the period shown.
    void refresh();
    // Asks whether to forget the child of the grid's current row, and does if told yes.
    void askToForget();
    // Opens the page of the child of the grid's current row, over the period shown.
    void openChild();
    // The grid shown, out of the program: false when the file cannot be written.
    bool exportCsv(const QString& path) const;
    bool exportPdf(const QString& path) const;
    // The period shown, in words: "Quest'anno scolastico, dal 01/09/2026 al 14/01/2027".
    QString periodText() const;

    const GridModel& model() const { return model_; }
    // Whether the summary was read, the last time it was asked for.
    bool read() const { return read_; }
    QString message() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RegistroSource& source_;
    QDate today_;
    GridModel model_;
    QComboBox* period_ = nullptr;
    QComboBox* machine_ = nullptr;
    std::vector<std::string> machines_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* hardest_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* forget_ = nullptr;
    QPushButton* open_ = nullptr;
    std::vector<QPushButton*> exports_; // CSV, PDF and print: nothing to offer unread

    // Asks where to write, then writes with write.
    void saveAs(const QString& caption, const QString& filter, const QString& suffix,
                const std::function<bool(const QString&)>& write);
    void print();
    QString said_; // what the last forgetting did, shown once the grid is read again
    bool read_ = false;

    void forgetChild(const GridChild& child);
    void currentChanged();
    std::pair<long long, long long> shownDays() const;
    // The date fields show the period's first and last day.
    void showPeriodDays();
    // The date fields' days in words, for a screen reader.
    void describeDays();
    // Shows what was done, or why not, and gives it the focus, so that it is heard.
    void tell(const QString& said);
    const GridChild* currentChild() const;
};

} // namespace quinzetta
