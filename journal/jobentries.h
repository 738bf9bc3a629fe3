#pragma once

#include "core/job.h"
#include "core/springbackmeasurement.h"
#include "journal/entry.h"
#include "journal/experience.h"

#include <QString>

#include <optional>

namespace kalmero::journal {

// The entry of a measurement the main window evaluated: the job as
// evaluated, with the reading as taken and the net reading it wrote back,
// the radius of the open helix window, and what the open springback window
// knew of the part.
Entry measurementEntry(const Job &evaluated, const QString &helixRadius,
                       const std::optional<SpringbackMeasurement> &springback);

// The entry of a printed job sheet: the rows as printed (an edited stepwise
// infeed or helix radius as edited). The sheet prints what the
// measured-value field shows: after an evaluation the net reading, which is
// kept with the reading as taken beside it; otherwise a reading no
// deduction was subtracted from.
Entry printEntry(const Job &printed, const QString &helixRadius, const Job &mainWindow);

// The same evaluation of the same inputs is one measurement: a second click
// on "Radius ausgeben / Zustellung korrig." records nothing new unless a
// value changed or the reading was typed again (the next part may well read
// the same).
class MeasurementRecord
{
public:
    // Whether the entry is one to record; remembers it when it is.
    bool isNew(const Entry &entry, int readingNumber);

private:
    std::optional<Entry> m_last;
    int m_readingNumber = 0;
};

// The like jobs of a job; none when it holds no computed job to compare.
std::optional<ExperienceQuery> likeJobs(const Job &job);

} // namespace kalmero::journal
