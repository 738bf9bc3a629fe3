#pragma once

#include "calc/numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The reading a measuring bridge of the given width shows on a part bent to
// the outer radius: the sagitta of the inner arc over the bridge's chord,
// plus the deduction. No result when radius, material or deduction is no number.
std::optional<std::string> MeasuredValueForRadius(std::string_view radius, std::string_view material,
                                                  std::string_view bridgeWidth, std::string_view deduction,
                                                  const Separators &seps);

// The gauge reading less the bridge deduction, to two decimals. No result
// when either is no number.
std::optional<std::string> NetReading(std::string_view reading, std::string_view deduction, const Separators &seps);

// The outer radius of the part on which the bridge reads the net reading:
// the circle through both feet and the gauge point, widened by the material.
// No result when a text is no number or the net reading is 0.
std::optional<std::string> RadiusFromReading(std::string_view netReading, std::string_view bridgeWidth,
                                             std::string_view material, const Separators &seps);

// Every intermediate of one run of the infeed correction, all starting at 0.
// The geometry is that of the infeed for a desired radius, in reals up to the
// stepwise infeed s (which is not rounded here), then in Fixed4.
struct CorrectionSteps
{
    double c = 0, h = 0, alpha = 0, beta = 0, x = 0, y = 0, d = 0, k = 0, RminusK = 0, rminusX = 0, s = 0;
    Fixed4 aHalf, aHalfPlusR, gamma;
    double zBeforeRounding = 0; // the real that z is rounded from
    Fixed4 z;
    std::optional<std::string> correction; // the text for the correction field
};

// The correction of the direct infeed for the radius reached, step by step: a
// failing step leaves its intermediate at 0 and the computation goes on; only
// a direct infeed that is no number leaves the correction without a text.
CorrectionSteps ComputeCorrectionSteps(std::string_view radiusReached, std::string_view rollRadius,
                                       std::string_view shaftDistance, std::string_view directInfeed,
                                       const Separators &seps);

// The direct infeed that is set less the direct infeed that would bend to the
// radius reached, as the text for the correction field.
std::optional<std::string> InfeedCorrectionForRadius(std::string_view radiusReached, std::string_view rollRadius,
                                                     std::string_view shaftDistance, std::string_view directInfeed,
                                                     const Separators &seps);

// Whether that correction stands on real numbers: radius reached, roll radius,
// shaft distance and direct infeed are numbers, and the radius is large enough
// for the part to touch both lower rolls (the root of the bend centre's height
// can be taken). Otherwise the computation would run on from zeros and give a
// correction that has no meaning on the machine.
bool CorrectionIsComputable(std::string_view radiusReached, std::string_view rollRadius, std::string_view shaftDistance,
                            std::string_view directInfeed, const Separators &seps);

} // namespace calc
