#include "journal/jobentries.h"

#include "core/numbertext.h"
#include "journal/sectiontext.h"

namespace kalmero::journal {

namespace {

// The fields an entry copies from the job as they are, in both kinds.
// clang-format off
constexpr std::pair<JobField, Quantity> kCopied[] = {
    {JobField::Material, Quantity::Material},
    {JobField::ShaftDistance, Quantity::ShaftDistance},
    {JobField::RollRadius, Quantity::RollRadius},
    {JobField::BridgeWidth, Quantity::BridgeWidth},
    {JobField::Deduction, Quantity::Deduction},
    {JobField::DesiredRadius, Quantity::DesiredRadius},
    {JobField::DirectInfeed, Quantity::DirectInfeed},
    {JobField::StepwiseInfeed, Quantity::StepwiseInfeed},
};
// clang-format on

Entry entryOf(Kind kind, const Job &job)
{
    Entry entry;
    entry.time = QDateTime::currentDateTime();
    entry.kind = kind;
    entry.order = job.text(JobField::Order);
    for (const auto &[field, quantity] : kCopied)
        entry.text(quantity) = job.text(field);
    return entry;
}

} // namespace

Entry measurementEntry(const Job &evaluated, const QString &helixRadius,
                       const std::optional<SpringbackMeasurement> &springback)
{
    Entry entry = entryOf(Kind::Messung, evaluated);
    entry.text(Quantity::Reading) = evaluated.takenReading().value_or(evaluated.text(JobField::Reading));
    entry.text(Quantity::NetReading) = evaluated.text(JobField::Reading);
    entry.text(Quantity::RadiusReached) = evaluated.text(JobField::RadiusReached);
    entry.text(Quantity::Correction) = evaluated.text(JobField::Correction);
    entry.text(Quantity::HelixRadius) = helixRadius;
    // Kept, but never counted with the plausible ones.
    if (evaluated.readingConfirmed())
        entry.text(Quantity::ReadingConfirmed) = QStringLiteral("1");
    if (springback) {
        const auto number = [&seps = evaluated.separators()](double value, int decimals) {
            return qtext(calc::FormatReal(calc::RoundHalfEven(value, decimals), seps));
        };
        entry.text(Quantity::Section) = springback->sectionText;
        entry.text(Quantity::Grade) = springback->grade;
        entry.text(Quantity::Batch) = springback->batch;
        // The finest scale has two decimals; the yield to a tenth keeps the
        // mean of several measurements free of rounding.
        entry.text(Quantity::InfeedSet) = number(springback->infeedSet, 2);
        if (springback->effectiveYield)
            entry.text(Quantity::EffectiveYield) = number(*springback->effectiveYield, 1);
        // The section as numbers, for the experience to compare (the text
        // above is for reading and follows the PC's number settings), and
        // the next part's infeed the batch's passes advise.
        const calc::Section &section = springback->section;
        entry.text(Quantity::SectionShape) = sectionShapeName(section.shape);
        entry.text(Quantity::SectionHeight) = number(section.height, 2);
        if (hasSectionWidth(section.shape))
            entry.text(Quantity::SectionWidth) = number(section.width, 2);
        if (hasSectionWall(section.shape))
            entry.text(Quantity::SectionWall) = number(section.wall, 2);
        if (springback->nextPartInfeed)
            entry.text(Quantity::NextPartInfeed) = number(*springback->nextPartInfeed, 2);
    }
    return entry;
}

Entry printEntry(const Job &printed, const QString &helixRadius, const Job &mainWindow)
{
    Entry entry = entryOf(Kind::Druck, printed);
    const QString &reading = printed.text(JobField::Reading);
    const std::optional<QString> &taken = mainWindow.takenReading();
    if (taken && reading == mainWindow.text(JobField::Reading)) {
        entry.text(Quantity::Reading) = *taken;
        entry.text(Quantity::NetReading) = reading;
    } else {
        entry.text(Quantity::Reading) = reading;
    }
    entry.text(Quantity::HelixRadius) = helixRadius;
    return entry;
}

bool MeasurementRecord::isNew(const Entry &entry, int readingNumber)
{
    if (m_last && readingNumber == m_readingNumber && entry.texts == m_last->texts && entry.order == m_last->order)
        return false;
    m_last = entry;
    m_readingNumber = readingNumber;
    return true;
}

std::optional<ExperienceQuery> likeJobs(const Job &job)
{
    const auto distance = job.value(JobField::ShaftDistance), roll = job.value(JobField::RollRadius),
               material = job.value(JobField::Material), radius = job.value(JobField::DesiredRadius);
    // Only an infeed that was computed has a job to compare.
    if (!distance || !roll || !material || !radius || job.text(JobField::DirectInfeed).isEmpty())
        return std::nullopt;
    return ExperienceQuery{*distance, *roll, *material, *radius};
}

} // namespace kalmero::journal
