// SPDX-License-Identifier: MIT
// What the program does before any window: its options, and whether a screen is there.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quinzetta {

// What one of the programs says of itself before any window, and the options of its own.
struct CommandLine {
    QString program;   // its name, as its messages begin: "quinzetta"
    QString help;      // --help
    QString version;   // --version
    QString noDisplay; // its one line when no screen can be reached
    QString noWaylandPlugin;
    // Its own options that take a value ("csv"); given one, the program opens no window and
    // needs no screen (Qt is told to draw off screen).
    QStringList valueOptions;
};

// Answers --help and --version on standard output, refuses (status 2) what the program does
// not take, and says on standard error when no screen can be reached (a display that does
// not answer within a few seconds included). Returns the exit status when the program should
// stop there; given gets the program's own options, each of them in its order.
std::optional<int> handleCommandLine(int argc, char* argv[], const CommandLine& program,
                                     std::vector<std::pair<QString, QString>>* given = nullptr);

} // namespace quinzetta
