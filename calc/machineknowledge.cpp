// Learning a machine from its journal: the curvature factor that it bends
// with against its geometry, and its scatter from bend to bend.
#include "calc/springback.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

namespace calc {

namespace {

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// One bend as the fit sees it: what bent the part further than before.
struct Bend
{
    Section section;
    Material grade;            // the minimum yield strength, the modulus, the hardening
    double geometricCurvature; // of the circle through the rolls' contacts, at the neutral axis
    double measuredCurvature;  // after springback, at the neutral axis
};

bool plausible(const PastBend &b)
{
    return IsValidSection(b.section) && positive(b.modulus) && positive(b.minimumYield)
        && std::isfinite(b.hardeningModulus) && b.hardeningModulus >= 0.0 && b.hardeningModulus < b.modulus
        && std::isfinite(b.rollRadius) && b.rollRadius >= 0.0 && positive(b.shaftDistance) && positive(b.infeedSet)
        && positive(b.measuredOuterRadius) && b.measuredOuterRadius > b.section.height / 2;
}

// The residual of a bend for a factor and a yield strength: the measured
// curvature less the one the model expects, as a share of the loaded
// curvature carried through the unloading (so that one share of scatter in
// the loaded curvature is one share here, at any radius).
std::optional<double> residual(const Bend &b, double factor, double yield)
{
    const double loaded = b.geometricCurvature * factor;
    const Material m{yield, b.grade.modulus, b.grade.hardeningModulus};
    const std::optional<double> at = UnloadedCurvature(b.section, m, loaded);
    const std::optional<double> above = UnloadedCurvature(b.section, m, loaded * 1.001);
    if (!at || !above || *above <= *at)
        return std::nullopt;
    const double perShare = (*above - *at) / 0.001;
    return (b.measuredCurvature - *at) / perShare;
}

struct BatchFit
{
    double squares = 0.0;     // the sum of the squared residuals
    double information = 0.0; // what the batch tells of the factor's logarithm
    bool ok = false;
};

// The batch's own yield strength for a factor, by Gauss–Newton from the
// grade's minimum (the residual is nearly linear in it), and what is left.
BatchFit fitBatch(const std::vector<Bend> &bends, double factor)
{
    BatchFit fit;
    double yield = bends.front().grade.yieldStrength;
    std::vector<double> r(bends.size()), slope(bends.size());
    for (int iteration = 0; iteration < 8; ++iteration) {
        double jj = 0.0, jr = 0.0;
        for (std::size_t i = 0; i < bends.size(); ++i) {
            const std::optional<double> here = residual(bends[i], factor, yield);
            const std::optional<double> moved = residual(bends[i], factor, yield * 1.0001);
            if (!here || !moved)
                return fit;
            r[i] = *here;
            slope[i] = (*moved - *here) / (yield * 0.0001);
            jj += slope[i] * slope[i];
            jr += slope[i] * r[i];
        }
        if (!(jj > 0.0))
            return fit;
        yield = std::max(yield - jr / jj, 1e-3 * bends.front().grade.yieldStrength);
    }
    double sum = 0.0, sumSquares = 0.0;
    for (std::size_t i = 0; i < bends.size(); ++i) {
        const std::optional<double> here = residual(bends[i], factor, yield);
        if (!here)
            return fit;
        fit.squares += *here * *here;
        sum += slope[i];
        sumSquares += slope[i] * slope[i];
    }
    // Every residual moves by −1 with the factor's logarithm; what the yield's
    // column cannot take of that is the batch's information on the factor
    // (none at one curvature, where the yield explains everything).
    fit.information = static_cast<double>(bends.size()) - sum * sum / sumSquares;
    fit.ok = true;
    return fit;
}

struct Fit
{
    double squares = 0.0, information = 0.0;
    bool ok = false;
};

Fit fitAll(const std::vector<std::vector<Bend>> &batches, double factor)
{
    Fit fit;
    for (const std::vector<Bend> &batch : batches) {
        const BatchFit b = fitBatch(batch, factor);
        if (!b.ok)
            return fit;
        fit.squares += b.squares;
        fit.information += b.information;
    }
    fit.ok = true;
    return fit;
}

// A scatter below a thousandth is the gauge's own resolution, not a machine
// that repeats better.
constexpr double kLeastScatter = 0.001;
// The factors a machine may plausibly have; a best fit on the edge is none.
constexpr double kLowestFactor = 0.7, kHighestFactor = 1.4;

} // namespace

std::optional<MachineKnowledge> LearnMachine(const std::vector<PastBend> &pastBends)
{
    // The passes of each part in their order; a pass bends the part further
    // only with more curvature than it saw before (less bends it elastically).
    std::vector<const PastBend *> ordered;
    for (const PastBend &b : pastBends)
        if (plausible(b))
            ordered.push_back(&b);
    std::stable_sort(ordered.begin(), ordered.end(), [](const PastBend *x, const PastBend *y) {
        return std::tie(x->batch, x->part, x->pass) < std::tie(y->batch, y->part, y->pass);
    });
    std::map<std::string, std::vector<Bend>> byBatch;
    std::map<std::pair<std::string, int>, double> bentTo;
    for (const PastBend *b : ordered) {
        const std::optional<double> outer = OuterRadiusForInfeed(b->rollRadius, b->shaftDistance, b->infeedSet);
        const double half = b->section.height / 2;
        if (!outer || *outer <= half)
            continue;
        const double kappa = 1 / (*outer - half);
        double &before = bentTo[{b->batch, b->part}];
        if (kappa <= before)
            continue;
        before = kappa;
        byBatch[b->batch].push_back({b->section,
                                     {b->minimumYield, b->modulus, b->hardeningModulus},
                                     kappa,
                                     1 / (b->measuredOuterRadius - half)});
    }
    // A batch bent at one curvature only says nothing of the factor: its yield
    // explains it whatever the factor.
    std::vector<std::vector<Bend>> batches;
    int bends = 0;
    for (auto &[key, list] : byBatch) {
        const auto [lo, hi] = std::minmax_element(list.begin(), list.end(), [](const Bend &x, const Bend &y) {
            return x.geometricCurvature < y.geometricCurvature;
        });
        if (list.size() >= 2 && hi->geometricCurvature > lo->geometricCurvature * 1.0001) {
            bends += static_cast<int>(list.size());
            batches.push_back(std::move(list));
        }
    }
    const int freedom = bends - static_cast<int>(batches.size()) - 1;
    if (batches.empty() || freedom < 2)
        return std::nullopt;

    // The factor of least squares: a scan in steps of half a per cent, then
    // a golden section around the best step.
    const auto squares = [&](double f) {
        const Fit fit = fitAll(batches, f);
        return fit.ok ? fit.squares : std::numeric_limits<double>::infinity();
    };
    constexpr double step = 1.005;
    double best = 1.0, bestSquares = squares(1.0);
    for (double f = kLowestFactor; f <= kHighestFactor; f *= step) {
        const double s = squares(f);
        if (s < bestSquares) {
            best = f;
            bestSquares = s;
        }
    }
    if (!std::isfinite(bestSquares) || best * step > kHighestFactor || best / step < kLowestFactor)
        return std::nullopt;
    double lo = best / step, hi = best * step;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
    double s1 = squares(x1), s2 = squares(x2);
    for (int i = 0; i < 40; ++i) {
        if (s1 < s2) {
            hi = x2;
            x2 = x1;
            s2 = s1;
            x1 = hi - golden * (hi - lo);
            s1 = squares(x1);
        } else {
            lo = x1;
            x1 = x2;
            s1 = s2;
            x2 = lo + golden * (hi - lo);
            s2 = squares(x2);
        }
    }
    const double factor = (lo + hi) / 2;
    const Fit fit = fitAll(batches, factor);
    if (!fit.ok || !(fit.information > 1e-9))
        return std::nullopt;

    MachineKnowledge known;
    known.curvatureFactor = factor;
    known.scatter = std::max(std::sqrt(fit.squares / freedom), kLeastScatter);
    known.factorUncertainty = known.scatter / std::sqrt(fit.information);
    known.bends = bends;
    if (!(known.factorUncertainty < 1.0))
        return std::nullopt;
    return known;
}

} // namespace calc
