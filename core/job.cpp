/*
 * Holds the main window's job at one moment: each field's text is parsed once at construction with
 * the user's separators, so value() and positive() read stored results.
 */
#include "core/job.h"

#include <cmath>

namespace kalmero {

Job::Job(const std::array<QString, kJobFieldCount> &texts, const calc::Separators &seps)
    : m_texts(texts)
    , m_separators(seps)
{
    for (int i = 0; i < kJobFieldCount; ++i)
        m_values[i] = calc::ParseReal(m_texts[i].toStdString(), seps);
}

std::optional<double> Job::positive(JobField field) const
{
    const std::optional<double> number = value(field);
    // Zero, negatives, infinities and NaN all give none.
    return number && std::isfinite(*number) && *number > 0 ? number : std::nullopt;
}

calc::JobTexts Job::bendTexts() const
{
    const auto std = [this](JobField field) { return text(field).toStdString(); };
    return {std(JobField::Material),      std(JobField::ShaftDistance), std(JobField::RollRadius),
            std(JobField::DesiredRadius), std(JobField::BridgeWidth),   std(JobField::Deduction)};
}

} // namespace kalmero
