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

    const GridModel& model() const { return model_; }
    QString message() const;

private:
    RegisterSource& source_;
    QDate today_;
    GridModel model_;
    QComboBox* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* hardest_ = nullptr;
    QLabel* message_ = nullptr;
};

} // namespace quinzetta
