// SPDX-License-Identifier: MIT
// Il registro out of the program: CSV that a spreadsheet in Italian opens as it is (';'
// between fields, a decimal comma, UTF-8 with its mark), and a page for a parents' meeting
// (A4, the period and the day it was made, readable in black and white).
#pragma once

#include "partite/gamesummary.h"
#include "registrorules/grid.h"

#include <QString>

class QTextDocument;

namespace quinzetta {

// One field, as csvField makes it: split at none of ',', ';' and Tab, never read as a formula.
QString csvCell(const QString& text);
// The grid: a child a line (name, logins, then for each fact the share right and the times
// asked, then the totals), the class last.
QString gridCsv(const Grid& grid);
// A child's page: their weeks (each Monday as year-month-day, which a spreadsheet reads as a
// day), their facts' times, their games (begun at year-month-day hour:minute, which sorts).
QString childCsv(const GameSummary::ChildPage& page);
// The grid as a document to print or to write as PDF, titled with the period.
void gridDocument(const Grid& grid, const QString& period, QTextDocument& document);
// Writes the document as an A4 PDF at path; false when it cannot be written.
bool writePdf(QTextDocument& document, const QString& path);
// Writes text at path as it is (UTF-8); false when it cannot be written.
bool writeText(const QString& text, const QString& path);

} // namespace quinzetta
