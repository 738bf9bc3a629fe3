#pragma once

#include <QString>

namespace kalmero {

// An error number of the operating system as the end of an operator's line
// ("… kann nicht gelesen werden (keine Berechtigung)"): lower case, no full
// stop. The one table of them, used by the table files and the files the
// program writes whole alike.
QString systemReason(int error);

} // namespace kalmero
