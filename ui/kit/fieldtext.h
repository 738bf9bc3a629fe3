#pragma once

#include "core/numbertext.h"

#include <QLineEdit>
#include <QString>

#include <optional>
#include <string>

namespace kalmero {

inline std::string text(const QLineEdit *field)
{
    return field->text().toStdString();
}

// A step that writes a field: a calculation without result leaves the field
// with its text.
inline void write(QLineEdit *field, const std::optional<std::string> &value)
{
    if (value)
        field->setText(qtext(*value));
}

} // namespace kalmero
