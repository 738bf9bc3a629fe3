#pragma once

#include "files/wholefile.h"

#include <QString>

namespace kalmero::journal {

class JournalModel;

// Writes the entries the model shows as CSV the way German spreadsheet
// programs open it without asking: UTF-8 with a byte-order mark, semicolons
// between the fields, a decimal comma, the times in ISO 8601, a field with a
// semicolon, a quote or a line break (also a lone carriage return or line
// feed) in double quotes. A text that a spreadsheet would take for a formula
// is written as text (see csvField). The file appears whole or not at all.
// False, with the reason in the operator's words, when it could not be
// written; an earlier file of that name then stays as it was.
bool exportCsv(const JournalModel &model, const QString &path, QString &problem, DiskCalls calls = DiskCalls::system());

// One text cell of the export as it stands in the file, quoted where needed.
// A text beginning with "=", "+", "-", "@", a tab or a carriage return would
// run as a formula in a spreadsheet (an order number "=HYPERLINK(…)", say):
// it gets an apostrophe in front, inside quotes, so the spreadsheet shows it
// as text and the operator still reads it whole.
QString csvField(const QString &text);

} // namespace kalmero::journal
