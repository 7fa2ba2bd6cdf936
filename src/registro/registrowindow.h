// SPDX-License-Identifier: MIT
// Il registro's window: the period, the grid of every child against every fact, the class's
// hardest facts, and what stands in the way when the summary cannot be read.
#pragma once

#include "registro/gridmodel.h"
#include "registro/registersource.h"

#include <QDate>
#include <QMainWindow>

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

    RegistroWindow(RegisterSource& source, QDate today, QWidget* parent = nullptr);

    // The first and last day of a period (days since 1970), as of today.
    static std::pair<long long, long long> daysOf(Period period, QDate today, QDate from, QDate to);
    static long long dayNumber(QDate date);

    // Reads the summary again for the period shown.
    void refresh();
    // Asks whether to forget the child of the grid's current row, and does if told yes.
    void askToForget();
    // Opens the page of the child of the grid's current row, over the period shown.
    void openChild();

    const GridModel& model() const { return model_; }
    QString message() const;

private:
    RegisterSource& source_;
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
    QString said_; // what the last forgetting did, shown once the grid is read again

    void forgetChild(const GridChild& child);
    void currentChanged();
    std::pair<long long, long long> shownDays() const;
    const GridChild* currentChild() const;
};

} // namespace quinzetta
