#pragma once

#include <QString>

namespace kalmero::journal {

class JournalModel;

// Writes the entries the model shows as CSV the way German spreadsheet
// programs open it without asking: UTF-8 with a byte-order mark, semicolons
// between the fields, a decimal comma, the times in ISO 8601, a field with a
// semicolon, a quote or a line break in double quotes. The file appears
// whole or not at all. False, with the reason in the operator's words, when
// it could not be written.
bool exportCsv(const JournalModel &model, const QString &path, QString &problem);

} // namespace kalmero::journal
