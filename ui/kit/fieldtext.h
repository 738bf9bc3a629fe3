#pragma once

#include "calc/numbers.h"

#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <optional>
#include <string>

namespace kalmero {

// The separators of the user's regional settings, read once per handler
// from the default locale (which follows LC_ALL, LC_NUMERIC or LANG).
inline calc::Separators separators(const QLocale &locale = QLocale())
{
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

inline std::string text(const QLineEdit *field)
{
    return field->text().toStdString();
}
inline QString qtext(const std::string &text)
{
    return QString::fromStdString(text);
}

// A step that writes a field: a calculation without result leaves the field
// with its text.
inline void write(QLineEdit *field, const std::optional<std::string> &value)
{
    if (value)
        field->setText(qtext(*value));
}

} // namespace kalmero
