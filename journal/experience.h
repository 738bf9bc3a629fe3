#pragma once

#include "calc/springback.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kalmero::journal {

// What the journal's earlier measurements say about a job, and the line
// that tells the operator. The measurements are read by JournalStore.

// The machine, roll, material and desired radius of a job, as numbers.
struct ExperienceQuery
{
    double shaftDistance = 0;
    double rollRadius = 0;
    double material = 0;
    double desiredRadius = 0;

    bool operator==(const ExperienceQuery &) const = default;
};

// What earlier measurements of like jobs say about the correction.
struct Experience
{
    int count = 0;
    double meanCorrection = 0;
    double lastCorrection = 0;
    QDate lastDate;
    // The mean infeed those parts were bent with: the infeed set on the
    // machine ("eingestellte Zustellung") where the entry knows it, else the
    // direct infeed. Their correction belongs to it, not to the infeed
    // computed for the job now.
    double meanInfeed = 0;
    // How many of them knew the infeed set.
    int infeedsSet = 0;
};

// The machine a springback window works on, known by its shaft distance,
// and the grades whose values it knows (what the journal does not keep: the
// minimum yield strength, modulus and hardening), by designation.
struct MachineQuery
{
    double shaftDistance = 0;
    QList<std::pair<QString, calc::Material>> grades;
};

// A job of the springback window: its grade, section and batch as the
// journal keeps them, and the job and settings the infeed is computed for.
struct SpringbackQuery
{
    QString grade;
    // The section as the window shows it; the journal looks for the
    // section's numbers in job.section, whatever the number settings of the
    // PCs that wrote the entries.
    QString section;
    QString batch;
    calc::BendJob job;
    calc::PassPlanSettings settings;
    int decimals = 1;
    // The like jobs asked for instead where the grade and section have no
    // measurement yet, if the job has been computed.
    std::optional<ExperienceQuery> likeJobs;
};

// The same job asked for: every input the line is computed from is the same.
bool operator==(const SpringbackQuery &a, const SpringbackQuery &b);

// What earlier measurements of a grade and section say about its effective
// yield strength, at any radius and on any machine. For a batch with
// measurements the yield and the next part's infeed are the batch's as
// calc::AdviseBatch gives them, the one place they are computed: the window
// shows the same.
struct SpringbackExperience
{
    // The batch the yield was learned from; empty when it is the grade's
    // over every batch (the job names none, or none of it was measured).
    QString batch;
    int count = 0;
    double meanYield = 0;
    // The infeed for the job's radius from that yield, on the scale; none
    // when the job gives no bend.
    std::optional<double> infeed;
    int decimals = 1;
    // Whether the batch's first measurement lay outside the scatter of the
    // grade's earlier ones: a higher yield springs back more.
    enum class Deviation { None, Stronger, Weaker } deviation = Deviation::None;
};

// "Erfahrung: 4 Messungen, Korrektur im Mittel +1,2 mm (zuletzt +1,4 mm am 12.12.2026)"
QString experienceLine(const Experience &experience);
// The line's tip: which jobs counted, and their mean infeed with the mean
// correction added ("Mit dieser Korrektur: eingestellte Zustellung im Mittel
// 14,2 + 0,2 = 14,4 mm").
QString experienceTip(const Experience &experience);
// "Erfahrung: Charge 4711, wirksame Streckgrenze 287 N/mm² aus 3 Messungen → Zustellung 14,2"
QString experienceLine(const SpringbackExperience &experience);

} // namespace kalmero::journal
