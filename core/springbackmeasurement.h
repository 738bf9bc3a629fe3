#pragma once

#include "calc/springback.h"

#include <QString>

#include <optional>

namespace kalmero {

// One measurement as the springback window took it: what a journal entry
// keeps of it besides the main window's fields.
struct SpringbackMeasurement
{
    calc::Section section;
    // The section as the operator reads it: "Rundrohr 48,3 × 2,6 mm".
    QString sectionText;
    // The grade's designation as picked from the material table.
    QString grade;
    // The batch (heat) number as typed; may be empty.
    QString batch;
    // The direct infeed set for the measured part, mm.
    double infeedSet = 0;
    // The outer radius the part reached, mm.
    double reachedOuterRadius = 0;
    // The batch's effective yield strength, N/mm²; none where no yield
    // strength explains the part (it reached its loaded radius or a tighter one).
    std::optional<double> effectiveYield;
    // The first infeed for the batch's next part, as the batch's passes so
    // far advise it (calc::AdviseBatch); none where they advise none.
    std::optional<double> nextPartInfeed;
};

} // namespace kalmero
