// SPDX-License-Identifier: MIT
// Il registro's window: the period, the grid of every child against every fact, the class's
// hardest facts, and what stands in the way when the summary cannot be read.
#pragma once

#include "registrowindow/gridmodel.h"
#include "registrowindow/registroreader.h"
#include "registrowindow/registrosource.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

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

    // The window shows at once and fills as its reads are answered (by a reader of its own,
    // or by one already asked for firstAsk's periods).
    RegistroWindow(RegistroSource& source, QDate today, QWidget* parent = nullptr);
    RegistroWindow(RegistroReader& reader, QDate today, bool asked, QWidget* parent = nullptr);
    ~RegistroWindow() override;

    // What the window reads first: the school year, this month and this week, and the machines
    // to choose from; a change among them then answers from memory.
    static RegistroReader::Asked firstAsk(QDate today);

    // The first and last day of a period (days since 1970), as of today.
    static std::pair<long long, long long> daysOf(Period period, QDate today, QDate from, QDate to);
    static long long dayNumber(QDate date);

    // Reads the summary again, for the period shown and the others first read, forgetting what
    // was read before.
    void refresh();
    // Waits for the reads asked, and shows what they gave.
    void waitForRead();
    // Whether the period shown is still being read.
    bool reading() const { return reading_; }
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
    // Whether the grid shown was read (false while it is being read).
    bool read() const { return read_; }
    QString message() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A grid read: of which machine ("" for all), from which day to which.
    using Key = std::tuple<std::string, long long, long long>;
    // What one period of a read is for: the grid of key, by itself or joined to the rows kept
    // for base, the days just before it (or just after).
    struct Plan {
        Key key;
        std::optional<Key> base;
        bool baseEarlier = true;
    };

    std::unique_ptr<RegistroReader> ownReader_;
    RegistroReader& reader_;
    QDate today_;
    std::map<Key, std::vector<GameSummary::Row>> kept_; // the grids read, by what they are
    std::map<int, std::vector<Plan>> plans_;            // the reads asked, by serial
    int serial_ = 0;
    bool reading_ = false;
    GridModel model_;
    QComboBox* period_ = nullptr;
    QLabel* machineLabel_ = nullptr;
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
    void setUp(bool asked);
    Key shownKey() const;
    std::string chosenMachine() const;
    // The school year, the month and the week of the machine chosen, and the period shown
    // when it is none of them.
    std::vector<Plan> firstPlans() const;
    // Whether the latest read asked is for key.
    bool asking(const Key& key) const;
    // Asks for the periods of plans, with the machines when asked for.
    void ask(std::vector<Plan> plans, bool machines);
    // Shows the grid of the period chosen: from memory when it was read, else read, only the
    // days not read yet when a grid kept lacks only them.
    void showChosen();
    // Takes the reads answered: kept, and shown when they are of the period chosen.
    void takeAnswers();
    void takeAnswer(RegistroReader::Answer answer);
    void showMachines(const std::vector<std::string>& machines);
    // Shows a read's grid, or why there is none.
    void showRead(const RegistroRead& read, bool reading = false);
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
