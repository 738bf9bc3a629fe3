#pragma once

#include "calc/springback.h"

#include <optional>

namespace kalmero {

// What the main window alone knows of the bend a reading was taken on, as
// numbers; none where its field is no number.
struct ReadingJob
{
    std::optional<double> material; // the section's height in the bending plane
    std::optional<double> rollRadius;
    std::optional<double> shaftDistance;
    std::optional<double> directInfeed; // the infeed computed for the desired radius
};

// What another window knows of it beyond the main window: the infeed set on
// the machine, and the grade with its section and what is known of the
// machine. Either may be missing.
struct ReadingKnowledge
{
    std::optional<double> infeedSet;
    // The grade's minimum yield strength and modulus, the section, the
    // machine's geometry.
    std::optional<calc::BendJob> grade;
    calc::MachineKnowledge machine;
};

enum class ReadingDoubt {
    None,     // plausible, or nothing known to hold it against
    NoRadius, // the reading gives no radius at all
    TooTight, // tighter than the part can come out of the infeed set
    TooFlat,  // flatter than the part can come out of the infeed set
};

struct ReadingVerdict
{
    ReadingDoubt doubt = ReadingDoubt::None;
    // The outer radii the job makes possible; none where it is not known
    // well enough to say.
    std::optional<calc::RadiusRange> expected;
};

// Without a grade the main window knows only the material field. Its
// envelope takes the section with the largest shape factor a bent part has
// (a solid round, 16 ÷ 3π: it springs back the most for its height) and a
// yield strength over modulus above any common bending stock's, at the
// yield or at the tensile strength: structural steels up to S690 (0,0033),
// stainless steels (some 0,003), aluminium up to EN AW-7075 T6 (570 ÷
// 72,000 = 0,0079). A flatter radius than that no metal of the workshop
// gives; the typo 1,17 for 11,7 does.
inline constexpr double kGenericYieldToModulus = 0.008;
inline constexpr double kGenericModulus = 210000;
// The main window alone does not know the machine, nor whether the infeed
// in its field is the one that was set (a correction set on the machine is
// not typed back): an unknown machine's curvature is taken as uncertain by
// 5 % (three standard deviations some 15 %, a few tenths of a millimetre of
// infeed) instead of the springback window's 3 %.
inline constexpr double kGenericFactorUncertainty = 0.05;
// The effective yield strengths a grade plausibly shows, as shares of its
// minimum: a batch well below its minimum, or far above twice it, is no
// batch of that grade.
inline constexpr double kLowYieldShare = 0.7;
inline constexpr double kHighYieldShare = 2.0;

// The radii a reading may plausibly give: with a grade, those of an
// effective yield from 0,7 to 2 times its minimum; without, the generic
// envelope above. The infeed is the one set where it is known, else the
// main window's. None where the job gives no range.
std::optional<calc::RadiusRange> ExpectedRadii(const ReadingJob &job, const ReadingKnowledge &known);

// A radius a reading gave (none where it gave none) held against what the
// job makes possible, before anything is computed, stored or advised from it.
ReadingVerdict CheckReadingRadius(std::optional<double> radius, const ReadingJob &job, const ReadingKnowledge &known);

} // namespace kalmero
