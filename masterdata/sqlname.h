#pragma once

#include <QString>

namespace kalmero {

// Identifiers are double-quoted, with a double quote inside a name doubled;
// values never enter a statement as text. The same quoting holds for SQLite
// and PostgreSQL.
QString quoted(const QString &identifier);

} // namespace kalmero
