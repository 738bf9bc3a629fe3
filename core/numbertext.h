#pragma once

#include "calc/numbers.h"

#include <QLocale>
#include <QString>

#include <string>

namespace kalmero {

// The separators of the user's regional settings, read once per handler
// from the default locale (which follows LC_ALL, LC_NUMERIC or LANG).
inline calc::Separators separators(const QLocale &locale = QLocale())
{
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

// A text of the calculations, which work in standard C++, as the toolkit's.
inline QString qtext(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace kalmero
