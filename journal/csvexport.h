#pragma once

#include "files/wholefile.h"

#include <QString>

#include <functional>

namespace kalmero::journal {

class JournalModel;

// What an export came to.
struct ExportResult
{
    bool written = false;
    // Cancelled before it was written: nothing was left behind.
    bool cancelled = false;
    // Why it was not written, in the operator's words.
    QString problem;
    // The entries written.
    int count = 0;
};

// Writes the entries the model shows as CSV the way German spreadsheet
// programs open it without asking: UTF-8 with a byte-order mark, semicolons
// between the fields, a decimal comma, the time as a German date and time in
// the time of this computer ("14.12.2026 09:30:00", which a spreadsheet takes
// for a date) and once more, as stored, in ISO 8601 with its offset from UTC
// in the last column ("Zeit ISO"), a field with a
// semicolon, a quote or a line break (also a lone carriage return or line
// feed) in double quotes. A text that a spreadsheet would take for a formula
// is written as text (see csvField). The file appears whole or not at all:
// cancelled, failed or written, an earlier file of that name stays as it was
// until the new one is whole. Everything, the file included, is done on the
// model's reading thread (JournalModel::readAll); the call returns at once,
// and done answers here. False when an export is running already.
bool exportCsv(JournalModel &model, const QString &path, std::function<void(const ExportResult &)> done,
               DiskCalls calls = DiskCalls::system());

// The title of the last column, the time as stored.
inline constexpr char kIsoTimeTitle[] = "Zeit ISO";

// One text cell of the export as it stands in the file, quoted where needed.
// A text beginning with "=", "+", "-", "@", a tab or a carriage return would
// run as a formula in a spreadsheet (an order number "=HYPERLINK(…)", say):
// it gets an apostrophe in front, inside quotes, so the spreadsheet shows it
// as text and the operator still reads it whole.
QString csvField(const QString &text);

} // namespace kalmero::journal
