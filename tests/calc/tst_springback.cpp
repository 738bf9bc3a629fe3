#include "calc/infeed.h"
#include "calc/numbers.h"
#include "calc/springback.h"

#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

using namespace calc;

Q_DECLARE_METATYPE(calc::Section)
Q_DECLARE_METATYPE(calc::PassAdviceKind)
Q_DECLARE_METATYPE(calc::MachineKnowledge)

namespace {

const Separators de = Separators::german();
constexpr double steel = 210000.0;
constexpr double aluminium = 70000.0;
const double pi = std::numbers::pi;

Section tube(double D, double t)
{
    return Section::roundTube(D, t);
}

// The stress of an elastic–perfectly plastic fibre at the height y; with a
// plastic modulus, the strain beyond the yield strain adds E_p per unit.
double fibreStress(double E, double yield, double kappa, double y, double hardening = 0.0)
{
    const double strain = kappa * y, yieldStrain = yield / E;
    if (std::abs(strain) <= yieldStrain)
        return E * strain;
    return std::copysign(yield + hardening * (std::abs(strain) - yieldStrain), strain);
}

// Composite Simpson rule with n (even) intervals.
template <typename F>
double simpson(F f, double from, double to, int n)
{
    const double h = (to - from) / n;
    double sum = f(from) + f(to);
    for (int i = 1; i < n; ++i)
        sum += f(from + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// The anchor for the moment: a Simpson sum of σ(y)·y over the true section,
// independent of the closed forms. A round section is summed in polar
// coordinates over its annulus (ρ from the bore to the outside, θ round the
// circle, y = ρ·sin θ, dA = ρ dρ dθ); a rectangular one over its walls, each
// a plate of constant width (so the hole is never subtracted).
double numericMoment(const Section &s, double E, double yield, double kappa, double hardening = 0.0)
{
    const auto sigmaY = [&](double y) { return fibreStress(E, yield, kappa, y, hardening) * y; };
    switch (s.shape) {
    case SectionShape::RoundTube:
    case SectionShape::SolidRound: {
        const double outer = s.height / 2;
        const double bore = s.shape == SectionShape::SolidRound ? 0.0 : outer - s.wall;
        const auto ring = [&](double rho) {
            return simpson([&](double theta) { return sigmaY(rho * std::sin(theta)) * rho; }, 0.0, 2 * pi, 20000);
        };
        return simpson(ring, bore, outer, 200);
    }
    case SectionShape::Rectangle:
        return simpson([&](double y) { return sigmaY(y) * s.width; }, -s.height / 2, s.height / 2, 20000);
    case SectionShape::RectangularTube: {
        const double H = s.height, B = s.width, t = s.wall;
        // The two flanges across the full width, the two webs between them.
        const double flanges = 2 * simpson([&](double y) { return sigmaY(y) * B; }, H / 2 - t, H / 2, 2000);
        const double webs = simpson([&](double y) { return sigmaY(y) * 2 * t; }, -(H / 2 - t), H / 2 - t, 20000);
        return flanges + webs;
    }
    }
    return 0.0;
}

double firstYield(const Section &s, double E, double yield)
{
    return yield / (E * s.height / 2);
}

// A machine the journal knows well: its factor, barely uncertain, and a
// scatter at the gauge's resolution, so that a ±0,5 % band is held.
MachineKnowledge repeating(double factor = 1.0)
{
    return {factor, 0.001, 0.0005, 60};
}

// A standard normal number from the generator's bits (Box–Muller), the same
// on every library.
double standardNormal(std::mt19937_64 &gen)
{
    const auto unit = [&gen] { return (static_cast<double>(gen() >> 11) + 0.5) * 0x1.0p-53; };
    const double u = unit(), v = unit();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * pi * v);
}

// An independent workshop for the plan's risk and the machine's learning:
// the springback notes' thin ring with linear hardening, sin φ = κ_y ÷ κ,
// M = 4a²t[(σ_y/sin φ)(φ/2 − sin 2φ/4) + (σ_y − E_p·ε_y)·cos φ
//      + E_p·κ·a·(π/4 − φ/2 + sin 2φ/4)], unloaded elastically over I = π·a³·t;
// a machine that bends its geometry's curvature times a factor, scattering
// from bend to bend; a part that keeps the tightest curvature it was bent to.
struct RingWorkshop
{
    double D, t, E, yield, hardening;
    double roll, shaft;
    double factor, scatter;

    double unloaded(double kappa) const
    {
        const double a = (D - t) / 2, kappaY = yield / (E * a);
        if (kappa <= kappaY)
            return 0.0;
        const double phi = std::asin(kappaY / kappa);
        const double M = 4 * a * a * t
            * (yield / std::sin(phi) * (phi / 2 - std::sin(2 * phi) / 4)
               + (yield - hardening * yield / E) * std::cos(phi)
               + hardening * kappa * a * (pi / 4 - phi / 2 + std::sin(2 * phi) / 4));
        return kappa - M / (E * pi * a * a * a * t);
    }
    // Bends the part (its tightest loaded curvature so far) with the infeed; the outer radius after it.
    double bend(double &partCurvature, double infeed, std::mt19937_64 &gen) const
    {
        const double geometric = *OuterRadiusForInfeed(roll, shaft, infeed) - D / 2;
        const double kappa = factor / geometric * (1 + scatter * standardNormal(gen));
        partCurvature = std::max(partCurvature, kappa);
        return 1 / unloaded(partCurvature) + D / 2;
    }
};

bool near(double actual, double expected, double relative)
{
    return std::abs(actual - expected) <= relative * std::abs(expected);
}

} // namespace

class TestSpringback : public QObject
{
    Q_OBJECT

private slots:
    // Rectangle (sheet, flat bar) of thickness t: the classic springback
    // ratio R_loaded ÷ R_unloaded = 4X³ − 3X + 1 with X = σ_y·R ÷ (E·t), R of
    // the neutral axis (Boothroyd; Marciniak; the spring-back simulator of
    // novasolver), exact for elastic–perfectly plastic bending.
    void rectangleRatio_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("modulus");
        QTest::addColumn<double>("loadedNeutralRadius");
        // clang-format off
        QTest::newRow("sheet 2 mm S235, R 200")      << 2.0  << 100.0 << 235.0 << steel     << 200.0;
        QTest::newRow("sheet 2 mm S355, R 500")      << 2.0  << 100.0 << 355.0 << steel     << 500.0;
        QTest::newRow("flat bar 10 mm S235, R 2000") << 10.0 << 50.0  << 235.0 << steel     << 2000.0;
        QTest::newRow("flat bar 10 mm S235, R 4000") << 10.0 << 50.0  << 235.0 << steel     << 4000.0;
        QTest::newRow("flat bar 8 mm 6082, R 300")   << 8.0  << 40.0  << 250.0 << aluminium << 300.0;
        QTest::newRow("flat bar 8 mm 6082, R 1100")  << 8.0  << 40.0  << 250.0 << aluminium << 1100.0;
        QTest::newRow("thick plate 40 mm, R 100")    << 40.0 << 40.0  << 235.0 << steel     << 100.0;
        // clang-format on
    }
    void rectangleRatio()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(double, yield);
        QFETCH(double, modulus);
        QFETCH(double, loadedNeutralRadius);
        const Section bar = Section::rectangle(height, width);
        const double X = yield * loadedNeutralRadius / (modulus * height);
        QVERIFY2(X < 0.5, "a row must bend beyond the first yield");
        const std::optional<double> unloaded = UnloadedCurvature(bar, {yield, modulus}, 1.0 / loadedNeutralRadius);
        QVERIFY(unloaded);
        const double ratio = *unloaded * loadedNeutralRadius; // R_loaded ÷ R_unloaded
        const double expected = 4 * X * X * X - 3 * X + 1;
        QVERIFY2(std::abs(ratio - expected) <= 1e-12,
                 qPrintable(QString("K %1, expected %2").arg(ratio).arg(expected)));
    }

    // Thin-walled round tube, mean radius a = (D − t)/2, κ_y = σ_y ÷ (E·a),
    // φ = asin(κ_y/κ): the offset κ − κ_u = (2κ_y/π)·(φ/sin φ + cos φ), which
    // tends to 4σ_y ÷ (π·E·a) for κ ≫ κ_y (integration of σ over a thin ring;
    // the springback notes). The exact annulus differs from the thin ring by
    // about (t/D)², so the rows have thin walls.
    void thinTube_data()
    {
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("wall");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("kappaOverYield"); // κ ÷ κ_y of the thin ring
        QTest::addColumn<double>("tolerance");      // relative
        // clang-format off
        QTest::newRow("D 1000 t 1, 2 × first yield")  << 1000.0 << 1.0 << 235.0 << 2.0    << 1e-5;
        QTest::newRow("D 1000 t 1, 10 × first yield") << 1000.0 << 1.0 << 355.0 << 10.0   << 1e-5;
        QTest::newRow("D 500 t 2, 5 × first yield")   << 500.0  << 2.0 << 235.0 << 5.0    << 1e-4;
        QTest::newRow("D 48,3 t 0,5, 30 × first")     << 48.3   << 0.5 << 235.0 << 30.0   << 1e-3;
        QTest::newRow("D 1000 t 1, 10000 × (limit)")  << 1000.0 << 1.0 << 235.0 << 1e4    << 1e-5;
        // clang-format on
    }
    void thinTube()
    {
        QFETCH(double, diameter);
        QFETCH(double, wall);
        QFETCH(double, yield);
        QFETCH(double, kappaOverYield);
        QFETCH(double, tolerance);
        const double a = (diameter - wall) / 2;
        const double kappaY = yield / (steel * a);
        const double kappa = kappaOverYield * kappaY;
        const double phi = std::asin(1 / kappaOverYield);
        const double expected = 2 * kappaY / pi * (phi / std::sin(phi) + std::cos(phi));
        const std::optional<double> unloaded = UnloadedCurvature(tube(diameter, wall), {yield, steel}, kappa);
        QVERIFY(unloaded);
        const double offset = kappa - *unloaded;
        QVERIFY2(near(offset, expected, tolerance), qPrintable(QString("%1 against %2").arg(offset).arg(expected)));
        if (kappaOverYield >= 1e4) {
            const double limit = 4 * yield / (pi * steel * a);
            QVERIFY(near(offset, limit, tolerance));
        }
    }

    // The real tube 48,3 × 2,6: the normalised offset (1/R_l − 1/R_u) ÷ κ_y
    // stays at 4/π ≈ 1,27 within 1 % from 500 to 4000 mm (springback notes):
    // springback is a curvature offset, not a share of the radius.
    void constantOffset_data()
    {
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("unloadedCentreRadius");
        // clang-format off
        QTest::newRow("235, 500")  << 235.0 << 500.0;
        QTest::newRow("235, 4000") << 235.0 << 4000.0;
        QTest::newRow("355, 1000") << 355.0 << 1000.0;
        QTest::newRow("355, 4000") << 355.0 << 4000.0;
        // clang-format on
    }
    void constantOffset()
    {
        QFETCH(double, yield);
        QFETCH(double, unloadedCentreRadius);
        const Section s = tube(48.3, 2.6);
        const double half = 48.3 / 2;
        const std::optional<double> loaded = LoadedOuterRadius(s, {yield, steel}, unloadedCentreRadius + half);
        QVERIFY(loaded);
        const double kappaY = yield / (steel * (48.3 - 2.6) / 2);
        const double offset = (1 / (*loaded - half) - 1 / unloadedCentreRadius) / kappaY;
        QVERIFY2(std::abs(offset - 4 / pi) <= 0.01 * 4 / pi, qPrintable(QString::number(offset)));
    }

    // At the first yield κ_y the moment is the yield moment σ_y·I ÷ (H/2), the
    // elastic limit of every section; below it the bend springs back straight,
    // and just above it the unloaded curvature starts from 0.
    void elasticLimit_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("modulus");
        // clang-format off
        QTest::newRow("round tube 48,3 × 2,6")       << tube(48.3, 2.6)                          << 235.0 << steel;
        QTest::newRow("round tube of wall D/2")      << tube(40.0, 20.0)                         << 355.0 << steel;
        QTest::newRow("solid round 30")              << Section::solidRound(30.0)                << 235.0 << steel;
        QTest::newRow("flat bar 10 × 50")            << Section::rectangle(10.0, 50.0)           << 250.0 << aluminium;
        QTest::newRow("rectangular tube 60 × 40 × 3") << Section::rectangularTube(60.0, 40.0, 3.0) << 355.0 << steel;
        // clang-format on
    }
    void elasticLimit()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, modulus);
        const Material m{yield, modulus};
        const double I = *SecondMomentOfArea(section);
        const double kappaY = firstYield(section, modulus, yield);
        const double yieldMoment = yield * I / (section.height / 2);
        QVERIFY(near(*BendingMoment(section, m, kappaY), yieldMoment, 1e-12));
        QVERIFY(near(*BendingMoment(section, m, 0.5 * kappaY), modulus * I * 0.5 * kappaY, 1e-12));
        QVERIFY(near(*BendingMoment(section, m, -0.5 * kappaY), -modulus * I * 0.5 * kappaY, 1e-12));
        QCOMPARE(*UnloadedCurvature(section, m, kappaY), 0.0);
        QCOMPARE(*UnloadedCurvature(section, m, 0.999 * kappaY), 0.0);
        // Continuous across the first yield: a millionth above it the moment
        // is the yield moment to a millionth, and hardly any curvature stays.
        QVERIFY(near(*BendingMoment(section, m, (1 + 1e-6) * kappaY), yieldMoment, 2e-6));
        const double justAbove = *UnloadedCurvature(section, m, (1 + 1e-6) * kappaY);
        QVERIFY(justAbove >= 0.0 && justAbove <= 1e-5 * kappaY);
    }

    // Bent far beyond the first yield, the whole section carries σ_y: the
    // moment tends to σ_y·Z with the plastic section modulus of the tables,
    // Z = D³/6 for a solid round, (D³ − d³)/6 for a round tube, b·h²/4 for a
    // rectangle, (B·H² − b·h²)/4 for a rectangular tube of inner b × h.
    void plasticLimit_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("plasticModulus");
        const double d = 48.3 - 2 * 2.6;
        // clang-format off
        QTest::newRow("solid round 30")               << Section::solidRound(30.0)                << 30.0 * 30 * 30 / 6;
        QTest::newRow("round tube 48,3 × 2,6")        << tube(48.3, 2.6)                          << (48.3 * 48.3 * 48.3 - d * d * d) / 6;
        QTest::newRow("flat bar 10 × 50")             << Section::rectangle(10.0, 50.0)           << 50.0 * 10 * 10 / 4;
        QTest::newRow("rectangular tube 60 × 40 × 3") << Section::rectangularTube(60.0, 40.0, 3.0) << (40.0 * 60 * 60 - 34.0 * 54 * 54) / 4;
        // clang-format on
    }
    void plasticLimit()
    {
        QFETCH(Section, section);
        QFETCH(double, plasticModulus);
        const double yield = 235.0;
        const double kappa = 1e8 * firstYield(section, steel, yield);
        const std::optional<double> moment = BendingMoment(section, {yield, steel}, kappa);
        QVERIFY(moment);
        QVERIFY2(near(*moment, yield * plasticModulus, 1e-12), qPrintable(QString::number(*moment, 'g', 15)));
        // A yield strength so small that the elastic core is no representable
        // depth at all still gives a moment, not a failed division.
        const std::optional<double> tiny = BendingMoment(section, {5e-324, steel}, 1.0);
        QVERIFY(tiny && std::isfinite(*tiny) && *tiny >= 0.0);
    }

    // The closed forms against the Simpson sum over the true section.
    void momentAgainstIntegration_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("kappaOverYield");
        // clang-format off
        QTest::newRow("round tube 48,3 × 2,6, 1,1 κy")   << tube(48.3, 2.6)                          << 235.0 << 1.1;
        QTest::newRow("round tube 48,3 × 2,6, 20 κy")    << tube(48.3, 2.6)                          << 235.0 << 20.0;
        QTest::newRow("thick tube 40 × 10, 1,05 κy")     << tube(40.0, 10.0)                         << 355.0 << 1.05;
        QTest::newRow("thick tube 40 × 10, 1,5 κy")      << tube(40.0, 10.0)                         << 355.0 << 1.5;
        QTest::newRow("thick tube 40 × 10, 6 κy")        << tube(40.0, 10.0)                         << 355.0 << 6.0;
        QTest::newRow("solid round 30, 3 κy")            << Section::solidRound(30.0)                << 235.0 << 3.0;
        QTest::newRow("solid round 30, 0,7 κy elastic")  << Section::solidRound(30.0)                << 235.0 << 0.7;
        QTest::newRow("flat bar 10 × 50, 4 κy")          << Section::rectangle(10.0, 50.0)           << 235.0 << 4.0;
        QTest::newRow("rectangular tube 60×40×3, 1,2 κy") << Section::rectangularTube(60.0, 40.0, 3.0) << 355.0 << 1.2;
        QTest::newRow("rectangular tube 60×40×3, 8 κy")  << Section::rectangularTube(60.0, 40.0, 3.0) << 355.0 << 8.0;
        // clang-format on
    }
    void momentAgainstIntegration()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, kappaOverYield);
        const double kappa = kappaOverYield * firstYield(section, steel, yield);
        const double numeric = numericMoment(section, steel, yield, kappa);
        const std::optional<double> moment = BendingMoment(section, {yield, steel}, kappa);
        QVERIFY(moment);
        QVERIFY2(near(*moment, numeric, 1e-6), qPrintable(QString("%1 against %2").arg(*moment).arg(numeric)));
    }

    // With linear hardening (plastic modulus E_p) the closed forms against the
    // Simpson sum over the true section, whose fibres carry σ_y + E_p·(ε − ε_y).
    void hardeningMomentAgainstIntegration_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("hardening");
        QTest::addColumn<double>("kappaOverYield");
        // clang-format off
        QTest::newRow("round tube 48,3 × 2,6, E/100, 20 κy")       << tube(48.3, 2.6)                          << 235.0 << 2100.0  << 20.0;
        QTest::newRow("round tube 48,3 × 2,6, E/30, 1,3 κy")       << tube(48.3, 2.6)                          << 235.0 << 7000.0  << 1.3;
        QTest::newRow("thick tube 40 × 10, E/30, 6 κy")            << tube(40.0, 10.0)                         << 355.0 << 7000.0  << 6.0;
        QTest::newRow("solid round 30, 2 GPa, 3 κy")               << Section::solidRound(30.0)                << 235.0 << 2000.0  << 3.0;
        QTest::newRow("flat bar 10 × 50, E/10, 4 κy")              << Section::rectangle(10.0, 50.0)           << 235.0 << 21000.0 << 4.0;
        QTest::newRow("rectangular tube 60×40×3, 2 GPa, 8 κy")     << Section::rectangularTube(60.0, 40.0, 3.0) << 355.0 << 2000.0  << 8.0;
        QTest::newRow("round tube 48,3 × 2,6, E/30, 0,8 κy elastic") << tube(48.3, 2.6)                        << 235.0 << 7000.0  << 0.8;
        // clang-format on
    }
    void hardeningMomentAgainstIntegration()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, hardening);
        QFETCH(double, kappaOverYield);
        const double kappa = kappaOverYield * firstYield(section, steel, yield);
        const double numeric = numericMoment(section, steel, yield, kappa, hardening);
        const std::optional<double> moment = BendingMoment(section, {yield, steel, hardening}, kappa);
        QVERIFY(moment);
        QVERIFY2(near(*moment, numeric, 1e-6), qPrintable(QString("%1 against %2").arg(*moment).arg(numeric)));
        // Hardening only adds moment beyond the first yield.
        const double plain = *BendingMoment(section, {yield, steel}, kappa);
        QVERIFY(kappaOverYield > 1.0 ? *moment > plain : *moment == plain);
    }

    // The normalised springback offset (κ_l − κ_u) ÷ κ_y of 48,3 × 2,6, S235,
    // with E_p = 2 GPa, bent under load to the centre radius R: the springback
    // notes give 1,302 / 1,356 / 1,455 / 1,650 at 4000 / 2000 / 1000 / 500 mm
    // (1,265 … 1,273 without hardening): hardening adds a part proportional to
    // the curvature. The notes' values are the thin ring's; the true annulus
    // lies some 0,003 below (its wall carries less than a ring at its mean
    // radius, as without hardening: 1,2704 against 4/π at 500 mm).
    void hardeningOffset_data()
    {
        QTest::addColumn<double>("loadedCentreRadius");
        QTest::addColumn<double>("offset");
        // clang-format off
        QTest::newRow("4000") << 4000.0 << 1.302;
        QTest::newRow("2000") << 2000.0 << 1.356;
        QTest::newRow("1000") << 1000.0 << 1.455;
        QTest::newRow("500")  << 500.0  << 1.650;
        // clang-format on
    }
    void hardeningOffset()
    {
        QFETCH(double, loadedCentreRadius);
        QFETCH(double, offset);
        const double yield = 235.0;
        const std::optional<double> unloaded
            = UnloadedCurvature(tube(48.3, 2.6), {yield, steel, 2000.0}, 1 / loadedCentreRadius);
        QVERIFY(unloaded);
        const double kappaY = yield / (steel * (48.3 - 2.6) / 2);
        const double found = (1 / loadedCentreRadius - *unloaded) / kappaY;
        QVERIFY2(found < offset && found > offset - 0.005, qPrintable(QString::number(found, 'f', 4)));
    }

    // The thin tube far beyond the first yield: κ_u ≈ κ·(1 − E_p/E) − 4σ_y ÷
    // (π·E·a) (the springback notes), to the order of κ_y·E_p/E that the
    // approximation leaves out.
    void hardeningThinTube_data()
    {
        QTest::addColumn<double>("hardening");
        QTest::addColumn<double>("kappaOverYield");
        // clang-format off
        QTest::newRow("E/100, 50 κy")   << 2100.0  << 50.0;
        QTest::newRow("E/30, 200 κy")   << 7000.0  << 200.0;
        QTest::newRow("E/10, 1000 κy")  << 21000.0 << 1000.0;
        // clang-format on
    }
    void hardeningThinTube()
    {
        QFETCH(double, hardening);
        QFETCH(double, kappaOverYield);
        const double D = 1000.0, t = 1.0, yield = 235.0, a = (D - t) / 2;
        const double kappaY = yield / (steel * a), kappa = kappaOverYield * kappaY;
        const double expected = kappa * (1 - hardening / steel) - 4 * yield / (pi * steel * a);
        const std::optional<double> unloaded = UnloadedCurvature(tube(D, t), {yield, steel, hardening}, kappa);
        QVERIFY(unloaded);
        const double allowed = kappaY * (hardening / steel + 1 / (kappaOverYield * kappaOverYield)) * 2;
        QVERIFY2(std::abs(*unloaded - expected) <= allowed,
                 qPrintable(QString("%1 against %2").arg(*unloaded / kappaY).arg(expected / kappaY)));
    }

    // The effective yield with a given hardening gives back the yield that
    // made the pair; calibrated without it, the same pair asks for more.
    void effectiveYieldWithHardening_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("hardening");
        QTest::addColumn<double>("reached");
        // clang-format off
        QTest::newRow("48,3 × 2,6, 280, 2 GPa, 1000")       << tube(48.3, 2.6)                << 280.0 << 2000.0 << 1000.0;
        QTest::newRow("42,4 × 2, 260, E/30, 3000")           << tube(42.4, 2.0)                << 260.0 << 6667.0 << 3000.0;
        QTest::newRow("flat bar 10 × 40, 300, 4 GPa, 600")   << Section::rectangle(10.0, 40.0) << 300.0 << 4000.0 << 600.0;
        // clang-format on
    }
    void effectiveYieldWithHardening()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, hardening);
        QFETCH(double, reached);
        const std::optional<double> loaded = LoadedOuterRadius(section, {yield, steel, hardening}, reached);
        QVERIFY(loaded);
        const std::optional<double> found = EffectiveYield(section, steel, hardening, *loaded, reached);
        QVERIFY(found);
        QVERIFY2(near(*found, yield, 1e-9), qPrintable(QString::number(*found, 'g', 15)));
        const std::optional<double> plain = EffectiveYield(section, steel, *loaded, reached);
        QVERIFY(plain && *plain > yield);
        // A part that kept more than (1 − E_p/E) of its loaded curvature needs no yield strength.
        const double half = section.height / 2;
        const double kept = 1 / ((1 - hardening / steel) * 1.0001 / (*loaded - half)) + half;
        QVERIFY(!EffectiveYield(section, steel, hardening, *loaded, kept));
        QVERIFY(!EffectiveYield(section, steel, steel, *loaded, reached));
        QVERIFY(!EffectiveYield(section, steel, -1.0, *loaded, reached));
    }

    // The check values of the springback notes, E = 210000 N/mm²: the loaded
    // radius of the tube's centre line for the radius R_u it springs back to,
    // the thick-wall numeric column, to the digit given.
    void checkValues_data()
    {
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("wall");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("unloadedCentreRadius");
        QTest::addColumn<double>("loadedCentreRadius");
        // clang-format off
        QTest::newRow("48,3 × 2,6, 235, 500")  << 48.3 << 2.6 << 235.0 << 500.0  << 484.9;
        QTest::newRow("48,3 × 2,6, 235, 1000") << 48.3 << 2.6 << 235.0 << 1000.0 << 941.4;
        QTest::newRow("48,3 × 2,6, 235, 2000") << 48.3 << 2.6 << 235.0 << 2000.0 << 1778.9;
        QTest::newRow("48,3 × 2,6, 235, 4000") << 48.3 << 2.6 << 235.0 << 4000.0 << 3205.5;
        QTest::newRow("48,3 × 2,6, 355, 500")  << 48.3 << 2.6 << 355.0 << 500.0  << 477.6;
        QTest::newRow("48,3 × 2,6, 355, 1000") << 48.3 << 2.6 << 355.0 << 1000.0 << 914.1;
        QTest::newRow("48,3 × 2,6, 355, 2000") << 48.3 << 2.6 << 355.0 << 2000.0 << 1684.2;
        QTest::newRow("48,3 × 2,6, 355, 4000") << 48.3 << 2.6 << 355.0 << 4000.0 << 2913.2;
        QTest::newRow("33,7 × 2,0, 235, 500")  << 33.7 << 2.0 << 235.0 << 500.0  << 478.6;
        QTest::newRow("33,7 × 2,0, 235, 1000") << 33.7 << 2.0 << 235.0 << 1000.0 << 917.8;
        QTest::newRow("33,7 × 2,0, 235, 2000") << 33.7 << 2.0 << 235.0 << 2000.0 << 1696.5;
        QTest::newRow("33,7 × 2,0, 235, 4000") << 33.7 << 2.0 << 235.0 << 4000.0 << 2949.8;
        // clang-format on
    }
    void checkValues()
    {
        QFETCH(double, diameter);
        QFETCH(double, wall);
        QFETCH(double, yield);
        QFETCH(double, unloadedCentreRadius);
        QFETCH(double, loadedCentreRadius);
        const double half = diameter / 2;
        const std::optional<double> loaded
            = LoadedOuterRadius(tube(diameter, wall), {yield, steel}, unloadedCentreRadius + half);
        QVERIFY(loaded);
        QCOMPARE(std::round((*loaded - half) * 10) / 10, loadedCentreRadius);
    }

    // LoadedOuterRadius and UnloadedCurvature undo each other, both ways.
    void inverse_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("modulus");
        QTest::addColumn<double>("desiredOuterRadius");
        // clang-format off
        QTest::newRow("round tube 48,3 × 2,6, 1000")     << tube(48.3, 2.6)                          << 235.0 << steel     << 1000.0;
        QTest::newRow("round tube 48,3 × 2,6, 8000")     << tube(48.3, 2.6)                          << 235.0 << steel     << 8000.0;
        QTest::newRow("round tube 33,7 × 2, 300")        << tube(33.7, 2.0)                          << 355.0 << steel     << 300.0;
        QTest::newRow("aluminium tube 50 × 3, 2000")     << tube(50.0, 3.0)                          << 150.0 << aluminium << 2000.0;
        QTest::newRow("solid round 30, 800")             << Section::solidRound(30.0)                << 235.0 << steel     << 800.0;
        QTest::newRow("flat bar 10 × 50, 1500")          << Section::rectangle(10.0, 50.0)           << 235.0 << steel     << 1500.0;
        QTest::newRow("rectangular tube 60×40×3, 2500")  << Section::rectangularTube(60.0, 40.0, 3.0) << 355.0 << steel     << 2500.0;
        QTest::newRow("just outside the section")        << tube(48.3, 2.6)                          << 235.0 << steel     << 24.2;
        // clang-format on
    }
    void inverse()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, modulus);
        QFETCH(double, desiredOuterRadius);
        const Material m{yield, modulus};
        const double half = section.height / 2;
        const std::optional<double> loaded = LoadedOuterRadius(section, m, desiredOuterRadius);
        QVERIFY(loaded);
        QVERIFY(*loaded < desiredOuterRadius);
        const double back = 1 / *UnloadedCurvature(section, m, 1 / (*loaded - half)) + half;
        // Bent the other way, it springs back the other way by as much.
        QCOMPARE(*UnloadedCurvature(section, m, -1 / (*loaded - half)),
                 -*UnloadedCurvature(section, m, 1 / (*loaded - half)));
        QVERIFY2(near(back, desiredOuterRadius, 1e-9), qPrintable(QString::number(back, 'g', 15)));
        // The other way round, from a loaded curvature some way beyond the first yield.
        const double kappa = 1.7 * firstYield(section, modulus, yield) + 1 / (desiredOuterRadius - half);
        const double unloaded = *UnloadedCurvature(section, m, kappa);
        const std::optional<double> again = LoadedOuterRadius(section, m, 1 / unloaded + half);
        QVERIFY(again);
        QVERIFY2(near(1 / (*again - half), kappa, 1e-9), qPrintable(QString::number(1 / (*again - half) / kappa - 1)));
    }

    // The effective yield gives back the yield strength that made a pair of
    // loaded and reached radii, whatever the section.
    void effectiveYield_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("modulus");
        QTest::addColumn<double>("reachedOuterRadius");
        // clang-format off
        QTest::newRow("round tube 48,3 × 2,6, 287, 1000")   << tube(48.3, 2.6)                          << 287.0 << steel     << 1000.0;
        QTest::newRow("round tube 48,3 × 2,6, 235, 4000")   << tube(48.3, 2.6)                          << 235.0 << steel     << 4000.0;
        QTest::newRow("round tube 33,7 × 2, 400, 500")      << tube(33.7, 2.0)                          << 400.0 << steel     << 500.0;
        QTest::newRow("aluminium tube 50 × 3, 180, 1500")   << tube(50.0, 3.0)                          << 180.0 << aluminium << 1500.0;
        QTest::newRow("solid round 30, 300, 700")           << Section::solidRound(30.0)                << 300.0 << steel     << 700.0;
        QTest::newRow("flat bar 10 × 50, 260, 900")         << Section::rectangle(10.0, 50.0)           << 260.0 << steel     << 900.0;
        QTest::newRow("rectangular tube 60×40×3, 420, 3000") << Section::rectangularTube(60.0, 40.0, 3.0) << 420.0 << steel     << 3000.0;
        // Bent hardly beyond the first yield: almost straight after springback.
        QTest::newRow("flat bar 10 × 50, 235, 1 km")        << Section::rectangle(10.0, 50.0)           << 235.0 << steel     << 1e6;
        QTest::newRow("round tube 48,3 × 2,6, 235, 1 km")   << tube(48.3, 2.6)                          << 235.0 << steel     << 1e6;
        // clang-format on
    }
    void effectiveYield()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, modulus);
        QFETCH(double, reachedOuterRadius);
        const std::optional<double> loaded = LoadedOuterRadius(section, {yield, modulus}, reachedOuterRadius);
        QVERIFY(loaded);
        const std::optional<double> found = EffectiveYield(section, modulus, *loaded, reachedOuterRadius);
        QVERIFY(found);
        QVERIFY2(near(*found, yield, 1e-9), qPrintable(QString::number(*found, 'g', 15)));
        // A part that sprang back further needs a higher yield strength.
        const std::optional<double> flatter = EffectiveYield(section, modulus, *loaded, reachedOuterRadius * 1.01);
        QVERIFY(flatter && *flatter > *found);
    }

    // The three-roll circle worked by hand. With the outer arc resting on
    // both lower rolls, c = R + r is the distance of the bend centre from a
    // roll centre and h = √(c² − (a/2)²) its height above them; the stepwise
    // infeed is s = c − h and the direct one z = s·(a/2) ÷ (a/2 + r).
    // Rows on right triangles (a/2, h, c):
    //  - (200, 990, 1010), r = 80: s = 20, z = 20·200/280 = 100/7, R = 930;
    //  - (200, 210, 290), r = 40: s = 80, z = 80·200/240 = 200/3, R = 250;
    //  - (150, 200, 250), r = 50: s = 50, z = 50·150/200 = 37,5, R = 200;
    //  - (150, 0, 150), r = 50: s = 150 = a/2, z = 112,5, R = 100 (the bend
    //    centre on the line of the roll centres, the deepest infeed).
    void outerRadiusByHand_data()
    {
        QTest::addColumn<double>("roll");
        QTest::addColumn<double>("shaft");
        QTest::addColumn<double>("direct");
        QTest::addColumn<double>("outerRadius");
        // clang-format off
        QTest::newRow("20-99-101 × 10, roll 80")  << 80.0 << 400.0 << 100.0 / 7 << 930.0;
        QTest::newRow("20-21-29 × 10, roll 40")   << 40.0 << 400.0 << 200.0 / 3 << 250.0;
        QTest::newRow("3-4-5 × 50, roll 50")      << 50.0 << 300.0 << 37.5      << 200.0;
        QTest::newRow("deepest infeed, roll 50")  << 50.0 << 300.0 << 112.5     << 100.0;
        // clang-format on
    }
    void outerRadiusByHand()
    {
        QFETCH(double, roll);
        QFETCH(double, shaft);
        QFETCH(double, direct);
        QFETCH(double, outerRadius);
        const std::optional<double> R = OuterRadiusForInfeed(roll, shaft, direct);
        QVERIFY(R);
        QVERIFY2(near(*R, outerRadius, 1e-12), qPrintable(QString::number(*R, 'g', 15)));
        const std::optional<double> z = DirectInfeedForOuterRadius(roll, shaft, outerRadius);
        QVERIFY(z);
        QVERIFY(near(*z, direct, 1e-12));
    }

    // The program's own infeed (four-decimal steps, s to one decimal, z to one
    // decimal) and the inverse: the radius for the direct infeed the program
    // gives is a radius for which the program gives that infeed again; and the
    // unrounded direct infeed of its steps leads back to the radius typed.
    void outerRadiusAgainstInfeed_data()
    {
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("radius");
        // clang-format off
        QTest::newRow("300/50/500")    << "50"  << "300" << "500";
        QTest::newRow("400/80/1000")   << "80"  << "400" << "1000";
        QTest::newRow("250/40/250")    << "40"  << "250" << "250";
        QTest::newRow("350/30/800")    << "30"  << "350" << "800";
        QTest::newRow("600/100/2000")  << "100" << "600" << "2000";
        QTest::newRow("800/120/3000")  << "120" << "800" << "3000";
        QTest::newRow("400/80/1234,5") << "80"  << "400" << "1234,5";
        // clang-format on
    }
    void outerRadiusAgainstInfeed()
    {
        QFETCH(QString, roll);
        QFETCH(QString, shaft);
        QFETCH(QString, radius);
        const double r = *ParseReal(roll.toStdString(), de);
        const double a = *ParseReal(shaft.toStdString(), de);
        const double R = *ParseReal(radius.toStdString(), de);
        const Infeed infeed = ComputeInfeed(roll.toStdString(), radius.toStdString(), shaft.toStdString(), de);
        const std::optional<double> back = OuterRadiusForInfeed(r, a, *ParseReal(infeed.direct, de));
        QVERIFY(back);
        const Infeed again = ComputeInfeed(roll.toStdString(), FormatReal(*back, de), shaft.toStdString(), de);
        QCOMPARE(QString::fromStdString(again.direct), QString::fromStdString(infeed.direct));

        // The steps' sum (R − k) + (r − x) before its rounding is the stepwise
        // infeed up to the four-decimal intermediates.
        const InfeedSteps steps = ComputeInfeedSteps(roll.toStdString(), radius.toStdString(), shaft.toStdString(), de);
        const double s = ToReal(steps.RminusK) + ToReal(steps.rminusX);
        const double z = s * ToReal(steps.aHalf) / ToReal(steps.aHalfPlusR);
        const std::optional<double> exact = OuterRadiusForInfeed(r, a, z);
        QVERIFY(exact);
        // dR/ds ≈ −R/s: four decimals of s are a few hundredths of the radius.
        QVERIFY2(std::abs(*exact - R) <= 1e-3 * R / s, qPrintable(QString::number(*exact, 'g', 12)));
        QVERIFY(std::abs(*DirectInfeedForOuterRadius(r, a, R) - z) <= 1e-3);
    }

    // Inputs for which there is no result.
    void loadedOuterRadiusErrors_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("yield");
        QTest::addColumn<double>("modulus");
        QTest::addColumn<double>("desiredOuterRadius");
        // clang-format off
        QTest::newRow("radius within half the height") << tube(48.3, 2.6)                          << 235.0 << steel << 24.15;
        QTest::newRow("negative radius")               << tube(48.3, 2.6)                          << 235.0 << steel << -1000.0;
        QTest::newRow("radius not finite")             << tube(48.3, 2.6)                          << 235.0 << steel << qInf();
        QTest::newRow("wall beyond half the diameter") << tube(48.3, 25.0)                         << 235.0 << steel << 1000.0;
        QTest::newRow("wall of 0")                     << tube(48.3, 0.0)                          << 235.0 << steel << 1000.0;
        QTest::newRow("rectangular tube wall too thick") << Section::rectangularTube(60.0, 40.0, 21.0) << 235.0 << steel << 1000.0;
        QTest::newRow("flat bar without width")        << Section::rectangle(10.0, 0.0)            << 235.0 << steel << 1000.0;
        QTest::newRow("yield strength 0")              << tube(48.3, 2.6)                          << 0.0   << steel << 1000.0;
        QTest::newRow("modulus negative")              << tube(48.3, 2.6)                          << 235.0 << -1.0  << 1000.0;
        QTest::newRow("yield not a number")            << tube(48.3, 2.6)                          << qQNaN() << steel << 1000.0;
        // clang-format on
    }
    void loadedOuterRadiusErrors()
    {
        QFETCH(Section, section);
        QFETCH(double, yield);
        QFETCH(double, modulus);
        QFETCH(double, desiredOuterRadius);
        QVERIFY(!LoadedOuterRadius(section, {yield, modulus}, desiredOuterRadius));
    }

    void effectiveYieldErrors_data()
    {
        QTest::addColumn<double>("loaded");
        QTest::addColumn<double>("reached");
        QTest::addColumn<double>("modulus");
        // clang-format off
        QTest::newRow("reached tighter than loaded") << 1000.0 << 990.0  << steel;
        QTest::newRow("reached the loaded radius")   << 1000.0 << 1000.0 << steel;
        QTest::newRow("loaded within the section")   << 20.0   << 1000.0 << steel;
        QTest::newRow("reached negative")            << 1000.0 << -5.0   << steel;
        QTest::newRow("reached not a number")        << 1000.0 << qQNaN() << steel;
        QTest::newRow("no modulus")                  << 1000.0 << 1100.0 << 0.0;
        QTest::newRow("elastic limit beyond range")  << 24.16  << 30.0   << 1e308;
        // clang-format on
    }
    void effectiveYieldErrors()
    {
        QFETCH(double, loaded);
        QFETCH(double, reached);
        QFETCH(double, modulus);
        QVERIFY(!EffectiveYield(tube(48.3, 2.6), modulus, loaded, reached));
    }

    void outerRadiusForInfeedErrors_data()
    {
        QTest::addColumn<double>("roll");
        QTest::addColumn<double>("shaft");
        QTest::addColumn<double>("direct");
        // clang-format off
        QTest::newRow("no infeed")                         << 80.0  << 400.0 << 0.0;
        QTest::newRow("negative infeed")                   << 80.0  << 400.0 << -3.0;
        QTest::newRow("no shaft distance")                 << 80.0  << 0.0   << 13.4;
        QTest::newRow("negative roll")                     << -80.0 << 400.0 << 13.4;
        QTest::newRow("deeper than half the distance")     << 50.0  << 300.0 << 112.6;
        QTest::newRow("a roll larger than the bend")       << 300.0 << 300.0 << 100.0;
        QTest::newRow("infeed not a number")               << 80.0  << 400.0 << qQNaN();
        // clang-format on
    }
    void outerRadiusForInfeedErrors()
    {
        QFETCH(double, roll);
        QFETCH(double, shaft);
        QFETCH(double, direct);
        QVERIFY(!OuterRadiusForInfeed(roll, shaft, direct));
    }

    // A fixed-seed storm: random sections, materials and radii, realistic ones
    // and values at the edges of the reals (0, denormals, 1e308, infinities,
    // NaN). Every result there is, is a finite number; a realistic job always
    // has its loaded radius, which springs back to the desired one, and its
    // effective yield gives the yield strength back.
    void storm()
    {
        std::mt19937_64 gen(22);
        const auto unit = [&gen] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
        const std::array<double, 14> edges{0.0,    -0.0,   1.0,     -1.0,    1e-320, 5e-324, 1e308,
                                           -1e308, qInf(), -qInf(), qQNaN(), 1e-12,  1e12,   0.5};
        const auto any = [&] {
            switch (gen() % 3) {
            case 0: return edges[gen() % edges.size()];
            case 1: return std::ldexp(unit(), static_cast<int>(gen() % 100) - 50);
            default: return 1000 * unit() - 100;
            }
        };
        const auto finiteIfAny = [](const std::optional<double> &v) { return !v || std::isfinite(*v); };
        for (int i = 0; i < 20000; ++i) {
            const auto shape = static_cast<SectionShape>(gen() % 4);
            Section s{shape, any(), any(), any()};
            Material m{any(), any()};
            double R = any(), reached = any(), kappa = any();
            const bool realistic = gen() % 2;
            if (realistic) {
                s = Section{shape, 5 + 100 * unit(), 5 + 100 * unit(), 0.0};
                s.wall = (0.01 + 0.49 * unit()) * std::min(s.height, s.width);
                m = Material{100 + 500 * unit(), 50000 + 200000 * unit()};
                R = s.height * (0.6 + 500 * unit());
                kappa = 20 * unit() * firstYield(s, m.modulus, m.yieldStrength);
            }
            const QByteArray row = QByteArray::number(i);
            QVERIFY2(finiteIfAny(BendingMoment(s, m, kappa)), row);
            QVERIFY2(finiteIfAny(UnloadedCurvature(s, m, kappa)), row);
            QVERIFY2(finiteIfAny(EffectiveYield(s, m.modulus, R, reached)), row);
            QVERIFY2(finiteIfAny(OuterRadiusForInfeed(any(), any(), any())), row);
            QVERIFY2(finiteIfAny(DirectInfeedForOuterRadius(any(), any(), any())), row);
            const std::optional<double> loaded = LoadedOuterRadius(s, m, R);
            QVERIFY2(finiteIfAny(loaded), row);
            if (!realistic)
                continue;
            QVERIFY2(loaded, row);
            const double half = s.height / 2;
            const double back = 1 / *UnloadedCurvature(s, m, 1 / (*loaded - half)) + half;
            QVERIFY2(near(back, R, 1e-9), row);
            const std::optional<double> yield = EffectiveYield(s, m.modulus, *loaded, R);
            QVERIFY2(yield && near(*yield, m.yieldStrength, 1e-6), row);
        }
    }

    // ---- The pass plan ----

    void infeedOnScale_data()
    {
        QTest::addColumn<double>("infeed");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("onScale");
        // clang-format off
        QTest::newRow("13,47 on 0,1")          << 13.47           << 0.1  << 13.4;
        QTest::newRow("13,47 on 0,05")         << 13.47           << 0.05 << 13.45;
        QTest::newRow("13,479 on 0,01")        << 13.479          << 0.01 << 13.47;
        QTest::newRow("13,4 held as 13,39999") << 13.399999999999 << 0.1  << 13.4;
        QTest::newRow("below one step")        << 0.07            << 0.1  << 0.0;
        // clang-format on
    }
    void infeedOnScale()
    {
        QFETCH(double, infeed);
        QFETCH(double, step);
        QFETCH(double, onScale);
        QVERIFY(std::abs(InfeedOnScale(infeed, step) - onScale) < 1e-9);
    }

    // Jobs on which the plan runs, with the model itself as the workshop's
    // truth: a yield strength above the minimum and a machine that bends its
    // geometry's curvature times a factor.
    void passPlan_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<double>("minimumYield");
        QTest::addColumn<double>("modulus");
        QTest::addColumn<double>("roll");
        QTest::addColumn<double>("shaft");
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("trueYieldFactor");
        QTest::addColumn<double>("machineFactor");
        // clang-format off
        QTest::newRow("48,3 × 2,6 S235, 1000 on 400, 0,01, yield +30 %")    << tube(48.3, 2.6) << 235.0 << steel << 80.0  << 400.0 << 1000.0 << 0.01 << 1.3  << 1.0;
        QTest::newRow("48,3 × 2,6 S235, 1000 on 400, 0,01, minimum, +2 %")  << tube(48.3, 2.6) << 235.0 << steel << 80.0  << 400.0 << 1000.0 << 0.01 << 1.0  << 1.02;
        QTest::newRow("33,7 × 2 S355, 500 on 300, 0,1, +15 %, −2 %")        << tube(33.7, 2.0) << 355.0 << steel << 50.0  << 300.0 << 500.0  << 0.1  << 1.15 << 0.98;
        QTest::newRow("flat bar 10 × 50, 800 on 400, 0,05, +20 %")          << Section::rectangle(10.0, 50.0) << 235.0 << steel << 80.0 << 400.0 << 800.0 << 0.05 << 1.2 << 1.01;
        QTest::newRow("aluminium 50 × 3, 2000 on 600, 0,01, +25 %, +2 %")   << tube(50.0, 3.0) << 150.0 << aluminium << 100.0 << 600.0 << 2000.0 << 0.01 << 1.25 << 1.02;
        // clang-format on
    }
    void passPlan()
    {
        QFETCH(Section, section);
        QFETCH(double, minimumYield);
        QFETCH(double, modulus);
        QFETCH(double, roll);
        QFETCH(double, shaft);
        QFETCH(double, desired);
        QFETCH(double, step);
        QFETCH(double, trueYieldFactor);
        QFETCH(double, machineFactor);
        const BendJob job{section, {minimumYield, modulus}, roll, shaft, desired};
        PassPlanSettings settings;
        settings.scaleStep = step;
        settings.machine = repeating(machineFactor);
        const Material truth{minimumYield * trueYieldFactor, modulus};
        const double half = section.height / 2;
        const auto bend = [&](double infeed) {
            const double geometric = *OuterRadiusForInfeed(roll, shaft, infeed);
            return 1 / *UnloadedCurvature(section, truth, machineFactor / (geometric - half)) + half;
        };

        std::optional<PassAdvice> advice = FirstPass(job, settings);
        QVERIFY(advice && advice->kind == PassAdviceKind::Bend);
        // Even the tightest the model expects of the first pass is flat.
        QVERIFY(advice->expectedOuterRadius >= desired);
        QVERIFY(std::abs(InfeedOnScale(advice->infeed, step) - advice->infeed) < 1e-9);
        int passes = 0;
        double lastInfeed = 0;
        while (advice && advice->kind == PassAdviceKind::Bend && passes < 10) {
            QVERIFY2(advice->infeed > lastInfeed, "a pass never takes infeed back");
            lastInfeed = advice->infeed;
            const double reached = bend(advice->infeed);
            ++passes;
            // Never tighter than the band: taking curve out is the hard way.
            QVERIFY2(reached >= desired * (1 - settings.tolerance),
                     qPrintable(QString("pass %1 reached %2").arg(passes).arg(reached)));
            advice = NextPass(job, settings, advice->infeed, reached);
        }
        QVERIFY(advice);
        QCOMPARE(advice->kind, PassAdviceKind::Done);
        QVERIFY2(passes <= 3, qPrintable(QString("%1 passes").arg(passes)));
        QVERIFY(advice->effectiveYield);

        // The next part of the batch, from the yield the first one showed, in one bend.
        const std::optional<PassAdvice> next = InfeedForNextPart(job, settings, *advice->effectiveYield);
        QVERIFY(next && next->kind == PassAdviceKind::Bend);
        const double reached = bend(next->infeed);
        QVERIFY2(std::abs(reached - desired) <= desired * settings.tolerance, qPrintable(QString::number(reached)));
    }

    // What the plan says to a measurement, by where it lies against the band.
    void nextPassKind_data()
    {
        QTest::addColumn<double>("measured");
        QTest::addColumn<PassAdviceKind>("kind");
        // clang-format off
        QTest::newRow("flat by 3 %")              << 1030.0 << PassAdviceKind::Bend;
        QTest::newRow("on the flat edge")         << 1005.0 << PassAdviceKind::Done;
        QTest::newRow("on the desired radius")    << 1000.0 << PassAdviceKind::Done;
        QTest::newRow("on the tight edge")        << 995.0  << PassAdviceKind::Done;
        QTest::newRow("tighter than the band")    << 994.0  << PassAdviceKind::OverBent;
        // clang-format on
    }
    void nextPassKind()
    {
        QFETCH(double, measured);
        QFETCH(PassAdviceKind, kind);
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 1000.0};
        PassPlanSettings settings;
        settings.scaleStep = 0.01;
        settings.machine = repeating();
        const std::optional<PassAdvice> advice = NextPass(job, settings, 14.0, measured);
        QVERIFY(advice);
        QCOMPARE(advice->kind, kind);
        if (kind == PassAdviceKind::Bend) {
            QVERIFY(advice->infeed > 14.0);
            // Aimed on the flat side of the desired radius, inside the band.
            QVERIFY(advice->expectedOuterRadius >= 1000.0);
            QVERIFY(advice->expectedOuterRadius <= 1000.0 * (1 + settings.tolerance));
        }
    }

    // One pass after a measurement closes its share of the way to the infeed
    // that reaches the desired radius, and no more: the calibration is good
    // near the radius it was made at. The workshop is the model with a known
    // yield strength on a machine that bends its geometry (and the plan knows
    // it repeats), so the calibration finds that yield and the whole way ends
    // at the infeed where the workshop reaches the desired radius, found here
    // by bisection. The rule (the settings' comment): the set infeed plus the
    // share of the difference, then on the scale, the flat step or the next
    // one up. Shares of 0,3, 0,5 and 0,85 give three different infeeds (an
    // earlier floor of a quarter of the tolerance made them one); a share of
    // 1 goes the whole way. The part measured lies flat of the band by the
    // given multiple of the tolerance.
    void nextPassClosesItsShare_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("flatByTolerances");
        QTest::addColumn<double>("fraction");
        // clang-format off
        QTest::newRow("±0,5 %, 0,01 mm, 6 tolerances flat, share 0,3")  << 0.005 << 0.01 << 6.0 << 0.3;
        QTest::newRow("±0,5 %, 0,01 mm, 6 tolerances flat, share 0,5")  << 0.005 << 0.01 << 6.0 << 0.5;
        QTest::newRow("±0,5 %, 0,01 mm, 6 tolerances flat, share 0,85") << 0.005 << 0.01 << 6.0 << 0.85;
        QTest::newRow("±0,5 %, 0,01 mm, 6 tolerances flat, share 1")    << 0.005 << 0.01 << 6.0 << 1.0;
        QTest::newRow("±2 %, 0,01 mm, 1,3 tolerances flat, share 0,85") << 0.02  << 0.01 << 1.3 << 0.85;
        QTest::newRow("±5 %, 0,05 mm, 1,3 tolerances flat, share 0,5")  << 0.05  << 0.05 << 1.3 << 0.5;
        // clang-format on
    }
    void nextPassClosesItsShare()
    {
        QFETCH(double, tolerance);
        QFETCH(double, step);
        QFETCH(double, flatByTolerances);
        QFETCH(double, fraction);
        const double desired = 1000.0, half = 48.3 / 2;
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, desired};
        PassPlanSettings settings;
        settings.tolerance = tolerance;
        settings.scaleStep = step;
        settings.approachFraction = fraction;
        settings.machine = repeating();
        const Material truth{235.0 * 1.2, steel};
        const auto bend = [&](double infeed) {
            const double geometric = *OuterRadiusForInfeed(80.0, 400.0, infeed);
            return 1 / *UnloadedCurvature(job.section, truth, 1 / (geometric - half)) + half;
        };
        // The infeed at which the workshop reaches a radius: more infeed, a tighter part.
        const auto infeedFor = [&](double radius) {
            double lo = 1.0, hi = 100.0;
            for (int i = 0; i < 200; ++i) {
                const double mid = (lo + hi) / 2;
                (bend(mid) > radius ? lo : hi) = mid;
            }
            return (lo + hi) / 2;
        };
        const double full = infeedFor(desired);
        const double set = InfeedOnScale(infeedFor(desired * (1 + flatByTolerances * tolerance)), step);
        const double measured = bend(set);
        QVERIFY(measured > desired * (1 + tolerance));

        const std::optional<PassAdvice> advice = NextPass(job, settings, set, measured);
        QVERIFY(advice);
        QCOMPARE(advice->kind, PassAdviceKind::Bend);
        QVERIFY(advice->effectiveYield && near(*advice->effectiveYield, truth.yieldStrength, 1e-6));
        const double aimed = set + fraction * (full - set);
        const QString why
            = QString("set %1, aimed %2, full %3, advised %4").arg(set).arg(aimed).arg(full).arg(advice->infeed);
        QVERIFY2(advice->infeed >= InfeedOnScale(aimed, step) - 1e-9, qPrintable(why));
        QVERIFY2(advice->infeed <= InfeedOnScale(aimed, step) + step + 1e-9, qPrintable(why));
        // Never beyond the whole way by more than the scale's step.
        QVERIFY2(advice->infeed <= full + step, qPrintable(why));
    }

    // A part that came out tighter than the radius its infeed bends to under
    // load, which no yield strength explains (a machine that bends tighter than
    // its geometry by more than the springback), yet still flat of the band:
    // the plan goes on by the geometry alone, keeping the shortfall the part
    // showed, and still aims flat of the desired radius.
    void nextPassWithoutYield()
    {
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 1000.0};
        PassPlanSettings settings;
        settings.scaleStep = 0.01;
        settings.machine = repeating();
        const double infeed = 13.0;
        const double loaded = *OuterRadiusForInfeed(80.0, 400.0, infeed);
        const double measured = loaded - 8.0;
        QVERIFY(measured > 1000.0 * (1 + settings.tolerance));
        QVERIFY(!EffectiveYield(job.section, steel, loaded, measured));
        const std::optional<PassAdvice> advice = NextPass(job, settings, infeed, measured);
        QVERIFY(advice);
        QCOMPARE(advice->kind, PassAdviceKind::Bend);
        QVERIFY(!advice->effectiveYield);
        QVERIFY(advice->infeed > infeed);
        // The geometry's infeed difference from the radius reached to the desired one, at most.
        const double geometric
            = *DirectInfeedForOuterRadius(80.0, 400.0, 1000.0) - *DirectInfeedForOuterRadius(80.0, 400.0, measured);
        QVERIFY(advice->infeed <= infeed + geometric);
        QVERIFY(advice->expectedOuterRadius >= 1000.0);
    }

    // A measurement that lies within one step of the scale from the band, where
    // the next step would bend tighter than the band's tight half: the plan
    // stops flat rather than risk it.
    void scaleTooCoarse()
    {
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 4000.0};
        PassPlanSettings settings;
        settings.scaleStep = 0.1;
        const double infeed = 4.0;
        const double loaded = *OuterRadiusForInfeed(80.0, 400.0, infeed);
        const double half = 48.3 / 2;
        const double reached = 1 / *UnloadedCurvature(job.section, job.material, 1 / (loaded - half)) + half;
        // One step more on this scale tightens the radius by several per cent.
        const double oneStepMore
            = 1 / *UnloadedCurvature(job.section, job.material, 1 / (*OuterRadiusForInfeed(80.0, 400.0, 4.1) - half))
            + half;
        // A desired radius that the part at 4 misses flat, and that 4,1 would overshoot past the tight half.
        const double desired = (oneStepMore / (1 - settings.tolerance / 2) + reached / (1 + settings.tolerance)) / 2;
        QVERIFY(reached > desired * (1 + settings.tolerance));
        const BendJob between{job.section, job.material, 80.0, 400.0, desired};
        const std::optional<PassAdvice> advice = NextPass(between, settings, infeed, reached);
        QVERIFY(advice);
        QCOMPARE(advice->kind, PassAdviceKind::ScaleTooCoarse);
        QCOMPARE(advice->infeed, infeed);
    }

    // A radius so large that its square leaves the range of reals still has
    // its infeed, the depth of a chord of the shaft distance on that circle:
    // s ≈ (a/2)² ÷ (2c), z = s·(a/2) ÷ (a/2 + r), never a silent 0.
    void directInfeedForHugeRadius_data()
    {
        QTest::addColumn<double>("radius");
        // clang-format off
        QTest::newRow("2e154 mm, the square beyond the reals") << 2e154;
        QTest::newRow("1e200 mm")                               << 1e200;
        QTest::newRow("1e300 mm")                               << 1e300;
        QTest::newRow("1e308 mm, near the largest real")        << 1e308;
        // clang-format on
    }
    void directInfeedForHugeRadius()
    {
        QFETCH(double, radius);
        const double roll = 80.0, halfA = 200.0;
        const std::optional<double> z = DirectInfeedForOuterRadius(roll, 2 * halfA, radius);
        QVERIFY(z);
        const double expected = halfA / (radius + roll) / 2 * halfA * halfA / (halfA + roll);
        QVERIFY2(*z > 0.0 && near(*z, expected, 1e-9), qPrintable(QString::number(*z, 'g', 17)));
    }

    // A desired radius within half the section gives no next pass, as it
    // gives no first one, whatever is measured (it used to say "done").
    void nextPassWithinSection_data()
    {
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("measured");
        // clang-format off
        QTest::newRow("desired 20, measured 20")        << 20.0  << 20.0;
        QTest::newRow("desired 24,15, measured 24,2")   << 24.15 << 24.2;
        QTest::newRow("desired 20, measured 1000")      << 20.0  << 1000.0;
        // clang-format on
    }
    void nextPassWithinSection()
    {
        QFETCH(double, desired);
        QFETCH(double, measured);
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, desired};
        const PassPlanSettings settings;
        QVERIFY(!FirstPass(job, settings));
        QVERIFY(!NextPass(job, settings, 14.0, measured));
    }

    // A desired radius whose loaded radius the machine does not reach (its
    // deepest infeed bends to a/2 − r = 120 mm, which springs back to some
    // 120,6 mm): after a measurement the part
    // stays as it is, and the yield calibrated on it is kept, not dropped.
    void nextPassOutOfReachKeepsYield()
    {
        const double half = 48.3 / 2, trueYield = 280.0;
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 120.3};
        PassPlanSettings settings;
        settings.machine = repeating();
        QVERIFY(!FirstPass(job, settings));
        const double infeed = 60.0;
        const double loaded = *OuterRadiusForInfeed(80.0, 400.0, infeed);
        const double measured = 1 / *UnloadedCurvature(job.section, {trueYield, steel}, 1 / (loaded - half)) + half;
        QVERIFY(measured > 120.3 * (1 + settings.tolerance));
        const std::optional<PassAdvice> advice = NextPass(job, settings, infeed, measured);
        QVERIFY(advice);
        QCOMPARE(advice->kind, PassAdviceKind::ScaleTooCoarse);
        QCOMPARE(advice->infeed, infeed);
        QVERIFY(advice->effectiveYield && near(*advice->effectiveYield, trueYield, 1e-6));
    }

    // The first pass against a Monte Carlo of machines the plan knows only
    // by its factor's uncertainty and scatter: the factor drawn per bend from
    // N(f, u), the bend scattering by s, the real yield at the grade's
    // minimum and no hardening (the worst the first pass allows for). The
    // share of bends tighter than the band is the risk asked for, within the
    // draws' own spread; a margin without the factor's uncertainty, or
    // without the scatter, would over-bend several times as often.
    void firstPassRisk_data()
    {
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("uncertainty");
        QTest::addColumn<double>("scatter");
        QTest::addColumn<int>("bends"); // the journal's; 0 takes the settings' margin of 3 %
        // clang-format off
        QTest::newRow("unknown machine, 1000 mm")               << 1000.0 << 1.0  << 0.03  << 0.005 << 0;
        QTest::newRow("known machine +2 %, ±0,8 %, 2000 mm")    << 2000.0 << 1.02 << 0.008 << 0.004 << 40;
        QTest::newRow("known machine −1 %, ±0,2 %, 1 %, 600 mm") << 600.0 << 0.99 << 0.002 << 0.01  << 80;
        // clang-format on
    }
    void firstPassRisk()
    {
        QFETCH(double, desired);
        QFETCH(double, factor);
        QFETCH(double, uncertainty);
        QFETCH(double, scatter);
        QFETCH(int, bends);
        const double risk = 0.03;
        const BendJob job{tube(48.3, 2.6), {235.0, steel, 2000.0}, 80.0, 400.0, desired};
        PassPlanSettings settings;
        settings.scaleStep = 0.001;
        settings.overBendRisk = risk;
        settings.machine = {factor, bends > 0 ? uncertainty : 0.2, scatter, bends};
        const std::optional<PassAdvice> first = FirstPass(job, settings);
        QVERIFY(first && first->kind == PassAdviceKind::Bend);
        std::mt19937_64 gen(27);
        constexpr int draws = 6000;
        int tight = 0;
        for (int i = 0; i < draws; ++i) {
            const double drawnFactor = factor * (1 + uncertainty * standardNormal(gen));
            const RingWorkshop shop{48.3, 2.6, steel, 235.0, 0.0, 80.0, 400.0, drawnFactor, scatter};
            double part = 0.0;
            tight += shop.bend(part, first->infeed, gen) < desired * (1 - settings.tolerance);
        }
        const double rate = double(tight) / draws;
        QVERIFY2(rate <= 1.4 * risk && rate >= 0.6 * risk, qPrintable(QString("%1 % tight").arg(100 * rate)));
    }

    // The whole plan against a Monte Carlo of a scattering machine whose
    // factor the journal knows to its uncertainty (the true one drawn per
    // batch from it): each batch's first part bent pass by pass as NextPass
    // advises, the second part from AdviseBatch and on by NextPass, the real
    // yield 0–30 % above the minimum, the table's hardening. Over all passes,
    // no more end tighter than the band than the risk allows; most parts end
    // inside it.
    void passPlanRisk_data()
    {
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("scatter");
        QTest::addColumn<double>("tolerance");
        // clang-format off
        QTest::newRow("1000 mm, scatter 0,4 %, ±1 %")    << 1000.0 << 0.004 << 0.01;
        QTest::newRow("2500 mm, scatter 0,2 %, ±0,7 %")  << 2500.0 << 0.002 << 0.007;
        QTest::newRow("600 mm, scatter 0,1 %, ±0,5 %")   << 600.0  << 0.001 << 0.005;
        // clang-format on
    }
    void passPlanRisk()
    {
        QFETCH(double, desired);
        QFETCH(double, scatter);
        QFETCH(double, tolerance);
        const double risk = 0.02, factor = 1.015, uncertainty = 0.004;
        const BendJob job{tube(48.3, 2.6), {235.0, steel, 2000.0}, 80.0, 400.0, desired};
        PassPlanSettings settings;
        settings.tolerance = tolerance;
        settings.scaleStep = 0.01;
        settings.overBendRisk = risk;
        settings.machine = {factor, uncertainty, scatter, 60};
        std::mt19937_64 gen(314);
        const auto unit = [&gen] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
        int passes = 0, tight = 0, parts = 0, inside = 0;
        for (int batch = 0; batch < 600; ++batch) {
            const RingWorkshop shop{48.3,   2.6,  steel, 235.0 * (1 + 0.3 * unit()),
                                    2000.0, 80.0, 400.0, factor * (1 + uncertainty * standardNormal(gen)),
                                    scatter};
            std::vector<MeasuredPass> measured;
            for (int part = 1; part <= 2; ++part) {
                std::optional<PassAdvice> advice
                    = part == 1 ? FirstPass(job, settings) : AdviseBatch(job, settings, measured).nextPart;
                double curvature = 0.0, reached = 0.0;
                for (int pass = 0; pass < 8 && advice && advice->kind == PassAdviceKind::Bend; ++pass) {
                    reached = shop.bend(curvature, advice->infeed, gen);
                    ++passes;
                    tight += reached < desired * (1 - tolerance);
                    measured.push_back({advice->infeed, reached, part});
                    advice = NextPass(job, settings, advice->infeed, reached);
                }
                ++parts;
                inside += std::abs(reached - desired) <= desired * tolerance;
            }
        }
        const double rate = double(tight) / passes;
        const QString why = QString("%1 % of %2 passes tight, %3 % of parts inside")
                                .arg(100 * rate)
                                .arg(passes)
                                .arg(100.0 * inside / parts);
        QVERIFY2(rate <= risk, qPrintable(why));
        QVERIFY2(inside >= 0.8 * parts, qPrintable(why));
    }

    // The narrowest band a machine holds, against a Monte Carlo of the pass
    // that it is about: a part bent some way flat of the band on a machine
    // that scatters by s (its factor known), measured, and bent again as
    // NextPass advises. At the holdable band the plan aims inside it (no
    // flatter than its flat edge) and the second bends end tighter than the
    // band about as often as the risk allows; a band a fifth narrower is not
    // held (the plan aims flat of it).
    void holdableTolerance_data()
    {
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("scatter");
        // clang-format off
        QTest::newRow("1000 mm, scatter 0,4 %")  << 1000.0 << 0.004;
        QTest::newRow("3000 mm, scatter 0,25 %") << 3000.0 << 0.0025;
        QTest::newRow("600 mm, scatter 0,8 %")   << 600.0  << 0.008;
        // clang-format on
    }
    void holdableTolerance()
    {
        QFETCH(double, desired);
        QFETCH(double, scatter);
        const double risk = 0.03;
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, desired};
        PassPlanSettings settings;
        settings.scaleStep = 0.001;
        settings.overBendRisk = risk;
        settings.machine = {1.0, 0.0, scatter, 100};
        const std::optional<double> holdable = HoldableTolerance(job, settings);
        QVERIFY(holdable && *holdable > 0.0 && *holdable < 0.1);
        settings.tolerance = *holdable;
        const RingWorkshop shop{48.3, 2.6, steel, 235.0, 0.0, 80.0, 400.0, 1.0, scatter};
        // The first bend: the infeed at which the workshop, without scatter,
        // is three bands flat (by bisection on the workshop's mean).
        const auto mean = [&](double infeed) {
            return 1 / shop.unloaded(1 / (*OuterRadiusForInfeed(80.0, 400.0, infeed) - 48.3 / 2)) + 48.3 / 2;
        };
        double lo = 0.1, hi = 100.0;
        for (int i = 0; i < 100; ++i)
            (mean((lo + hi) / 2) > desired * (1 + 3 * *holdable) ? lo : hi) = (lo + hi) / 2;
        const double firstInfeed = InfeedOnScale(lo, settings.scaleStep);
        std::mt19937_64 gen(1227);
        constexpr int draws = 6000;
        int tight = 0, counted = 0;
        double flattestAim = 0.0;
        for (int i = 0; i < draws; ++i) {
            double part = 0.0;
            const double measured = shop.bend(part, firstInfeed, gen);
            const std::optional<PassAdvice> advice = NextPass(job, settings, firstInfeed, measured);
            QVERIFY(advice);
            if (advice->kind != PassAdviceKind::Bend)
                continue;
            ++counted;
            flattestAim = std::max(flattestAim, advice->expectedOuterRadius);
            tight += shop.bend(part, advice->infeed, gen) < desired * (1 - *holdable);
        }
        QVERIFY(counted > draws * 0.95);
        const double rate = double(tight) / counted;
        QVERIFY2(rate <= 1.4 * risk && rate >= 0.6 * risk, qPrintable(QString("%1 % tight").arg(100 * rate)));
        // Inside the band, but for the yields the first bend's scatter gave
        // the calibration, which move the ratio of loaded to unloaded
        // curvature by a few per cent of the aim's distance.
        QVERIFY2(flattestAim <= desired * (1 + *holdable) * (1 + 1e-3),
                 qPrintable(QString("%1 against %2").arg(flattestAim).arg(desired * (1 + *holdable))));
        // A band a fifth narrower: the plan, as safe, aims flat of it.
        settings.tolerance = 0.8 * *holdable;
        const double measured = mean(firstInfeed);
        const std::optional<PassAdvice> narrower = NextPass(job, settings, firstInfeed, measured);
        QVERIFY(narrower);
        QVERIFY(narrower->kind != PassAdviceKind::Bend
                || narrower->expectedOuterRadius > desired * (1 + settings.tolerance));
    }

    // The machine learned from bends made by the independent workshop: a known
    // factor and scatter, batches of a grade with their own yields, parts bent
    // in passes at several infeeds. The factor found lies within three of its
    // standard errors of the truth, the scatter within a third of it, and over
    // twenty machines the errors of the factor scatter as its standard errors
    // say.
    void learnMachine_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("scatter");
        QTest::addColumn<double>("hardening");
        // clang-format off
        QTest::newRow("2,5 % tight, scatter 0,4 %")           << 1.025 << 0.004 << 2000.0;
        QTest::newRow("3 % flat, scatter 0,2 %")              << 0.97  << 0.002 << 2000.0;
        QTest::newRow("1 % tight, scatter 0,8 %, E/30")       << 1.01  << 0.008 << 7000.0;
        // clang-format on
    }
    void learnMachine()
    {
        QFETCH(double, factor);
        QFETCH(double, scatter);
        QFETCH(double, hardening);
        std::mt19937_64 gen(2027);
        const auto unit = [&gen] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };
        double squaredErrors = 0.0;
        constexpr int machines = 20;
        for (int machine = 0; machine < machines; ++machine) {
            std::vector<PastBend> bends;
            for (int batch = 0; batch < 12; ++batch) {
                const double desired = 800 + 2400 * unit();
                const RingWorkshop shop{48.3,  2.6,    steel,  235 * (1 + 0.3 * unit()), hardening, 80.0,
                                        400.0, factor, scatter};
                const double zDesired = *DirectInfeedForOuterRadius(80.0, 400.0, desired);
                const std::string key = "S235 " + std::to_string(batch);
                // The first part in three passes creeping up, the second in one.
                int part = 1, pass = 0;
                double curvature = 0.0;
                for (double share : {0.85, 0.93, 0.97}) {
                    const double z = share * zDesired;
                    bends.push_back({tube(48.3, 2.6), steel, 235.0, hardening, 80.0, 400.0, z,
                                     shop.bend(curvature, z, gen), key, part, ++pass});
                }
                curvature = 0.0;
                part = 2;
                bends.push_back({tube(48.3, 2.6), steel, 235.0, hardening, 80.0, 400.0, 0.97 * zDesired,
                                 shop.bend(curvature, 0.97 * zDesired, gen), key, part, 1});
            }
            const std::optional<MachineKnowledge> known = LearnMachine(bends);
            QVERIFY(known);
            QCOMPARE(known->bends, 48);
            const QString why = QString("factor %1 ± %2, scatter %3")
                                    .arg(known->curvatureFactor)
                                    .arg(known->factorUncertainty)
                                    .arg(known->scatter);
            QVERIFY2(std::abs(known->curvatureFactor - factor) <= 3.5 * known->factorUncertainty * factor,
                     qPrintable(why));
            QVERIFY2(near(known->scatter, scatter, 0.35), qPrintable(why));
            const double error = (known->curvatureFactor / factor - 1) / known->factorUncertainty;
            squaredErrors += error * error;
        }
        const double spread = std::sqrt(squaredErrors / machines);
        QVERIFY2(spread > 0.5 && spread < 1.6, qPrintable(QString::number(spread)));
    }

    // Journals that say too little of the machine.
    void learnMachineTooLittle_data()
    {
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("sameInfeed");
        // clang-format off
        QTest::newRow("no bends")                          << 0 << 0 << false;
        QTest::newRow("one batch, two passes")             << 1 << 2 << false;
        QTest::newRow("ten batches, each at one infeed")   << 10 << 3 << true;
        // clang-format on
    }
    void learnMachineTooLittle()
    {
        QFETCH(int, batches);
        QFETCH(int, passes);
        QFETCH(bool, sameInfeed);
        const RingWorkshop shop{48.3, 2.6, steel, 260.0, 0.0, 80.0, 400.0, 1.0, 0.003};
        std::mt19937_64 gen(7);
        std::vector<PastBend> bends;
        for (int b = 0; b < batches; ++b)
            for (int p = 1; p <= passes; ++p) {
                double part = 0.0;
                const double z = sameInfeed ? 13.0 : 12.0 + 0.5 * p;
                bends.push_back({tube(48.3, 2.6), steel, 235.0, 0.0, 80.0, 400.0, z, shop.bend(part, z, gen),
                                 std::to_string(b), p, 1});
            }
        QVERIFY(!LearnMachine(bends));
        // Readings that are no radius are left out, not learned from.
        std::vector<PastBend> garbage = bends;
        garbage.push_back({tube(48.3, 2.6), steel, 235.0, 0.0, 80.0, 400.0, 13.0, -11210.5, "x", 1, 1});
        garbage.push_back({tube(48.3, 2.6), steel, 235.0, 0.0, 80.0, 400.0, 14.0, qQNaN(), "x", 1, 2});
        QVERIFY(!LearnMachine(garbage));
    }

    // After an over-bend the next part of the batch starts flatter than the
    // infeed that over-bent, by at least one step of the scale, and no deeper
    // than that bend's own calibration allows at the risk; also where no
    // yield explains it (the machine bent tighter than its geometry), which
    // once gave the next part the same first infeed.
    void adviseBatchAfterOverBend_data()
    {
        QTest::addColumn<double>("infeed");
        QTest::addColumn<double>("measured");
        QTest::addColumn<bool>("explained");
        QTest::addColumn<bool>("donePartBefore");
        // clang-format off
        QTest::newRow("tight by 1 %, a yield explains it")             << 14.3 << 990.0 << true  << false;
        QTest::newRow("tighter than the loaded radius, none explains") << 14.3 << 920.0 << false << false;
        QTest::newRow("part 1 done at 14,2, part 2 at 14,2 tight")      << 14.2 << 992.0 << true  << true;
        // clang-format on
    }
    void adviseBatchAfterOverBend()
    {
        QFETCH(double, infeed);
        QFETCH(double, measured);
        QFETCH(bool, explained);
        QFETCH(bool, donePartBefore);
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 1000.0};
        PassPlanSettings settings;
        settings.scaleStep = 0.01;
        const double loaded = *OuterRadiusForInfeed(80.0, 400.0, infeed);
        QCOMPARE(bool(EffectiveYield(job.section, steel, loaded, measured)), explained);
        std::vector<MeasuredPass> passes;
        if (donePartBefore)
            passes.push_back({infeed, 1001.0, 1});
        passes.push_back({infeed, measured, donePartBefore ? 2 : 1});
        const BatchAdvice advice = AdviseBatch(job, settings, passes);
        QVERIFY(advice.nextPart);
        QCOMPARE(advice.nextPart->kind, PassAdviceKind::Bend);
        QVERIFY2(advice.nextPart->infeed <= infeed - settings.scaleStep + 1e-9,
                 qPrintable(QString::number(advice.nextPart->infeed)));
        QVERIFY(advice.nextPart->infeed > 0.0);
        QCOMPARE(bool(advice.effectiveYield), explained || donePartBefore);
        // By the over-bent bend's own showing, the next part ends flat of the
        // desired radius: the geometry's infeed difference it overshot, at least.
        const double overshot = *DirectInfeedForOuterRadius(80.0, 400.0, measured)
            - *DirectInfeedForOuterRadius(80.0, 400.0, 1000.0 * (1 - settings.tolerance));
        QVERIFY2(advice.nextPart->infeed <= infeed - overshot,
                 qPrintable(QString("%1 against %2").arg(advice.nextPart->infeed).arg(infeed - overshot)));
    }

    // The radii a reading may plausibly give hold every part the independent
    // workshop bends within the grade's plausible yields (0,7 … 2 × the
    // minimum), a hardening from none to twice the table's, and the machine's
    // factor within two of its uncertainties and scatters; a typo's radius
    // (1,17 read for 11,7: some 9310 mm for a part near 1000) lies outside.
    void plausibleOuterRadii_data()
    {
        QTest::addColumn<double>("yieldShare");
        QTest::addColumn<double>("hardeningShare"); // of the table's 2 GPa
        QTest::addColumn<double>("factorDeviations");
        // clang-format off
        QTest::newRow("minimum yield, table hardening, factor as known") << 1.0  << 1.0 << 0.0;
        QTest::newRow("0,7 × yield, no hardening, 2 deviations tight")   << 0.7  << 0.0 << 2.0;
        QTest::newRow("1,95 × yield, twice the hardening, 2 flat")       << 1.95 << 2.0 << -2.0;
        QTest::newRow("1,3 × yield, table hardening, 1 tight")           << 1.3  << 1.0 << 1.0;
        // clang-format on
    }
    void plausibleOuterRadii()
    {
        QFETCH(double, yieldShare);
        QFETCH(double, hardeningShare);
        QFETCH(double, factorDeviations);
        const BendJob job{tube(48.3, 2.6), {235.0, steel, 2000.0}, 80.0, 400.0, 1000.0};
        const MachineKnowledge machine{1.02, 0.005, 0.003, 30};
        const double infeed = 13.6;
        const std::optional<RadiusRange> range = PlausibleOuterRadii(job, machine, infeed);
        QVERIFY(range && range->tightest < range->flattest);
        const double spread = std::hypot(machine.factorUncertainty, machine.scatter);
        const RingWorkshop shop{48.3,
                                2.6,
                                steel,
                                235.0 * yieldShare,
                                2000.0 * hardeningShare,
                                80.0,
                                400.0,
                                machine.curvatureFactor * (1 + factorDeviations * spread),
                                0.0};
        std::mt19937_64 gen(1);
        double part = 0.0;
        const double reached = shop.bend(part, infeed, gen);
        QVERIFY2(reached >= range->tightest && reached <= range->flattest,
                 qPrintable(QString("%1 outside %2 … %3").arg(reached).arg(range->tightest).arg(range->flattest)));
        QVERIFY(!(9310.0 >= range->tightest && 9310.0 <= range->flattest));
        // A part tighter than the loaded radius by more than the machine's scatter is no plausible part.
        const double loaded = *OuterRadiusForInfeed(80.0, 400.0, infeed);
        QVERIFY(range->tightest > loaded * (1 - 4 * spread));
        QVERIFY(!PlausibleOuterRadii(job, machine, 0.0));
        QVERIFY(!PlausibleOuterRadii(job, MachineKnowledge{qQNaN(), 0.01, 0.01, 3}, infeed));
    }

    void passPlanErrors_data()
    {
        QTest::addColumn<double>("desired");
        QTest::addColumn<double>("shaft");
        // clang-format off
        QTest::newRow("no radius")                       << 0.0    << 400.0;
        QTest::newRow("radius within the section")       << 20.0   << 400.0;
        QTest::newRow("no machine")                      << 1000.0 << 0.0;
        QTest::newRow("radius the machine cannot reach") << 60.0   << 400.0;
        // clang-format on
    }
    void passPlanErrors()
    {
        QFETCH(double, desired);
        QFETCH(double, shaft);
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, shaft, desired};
        const PassPlanSettings settings;
        QVERIFY(!FirstPass(job, settings));
        QVERIFY(!InfeedForNextPart(job, settings, 300.0));
    }

    void passPlanSettingsErrors_data()
    {
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("fraction");
        // clang-format off
        QTest::newRow("no tolerance")           << 0.0   << 0.1 << 0.03 << 0.85;
        QTest::newRow("no scale step")          << 0.005 << 0.0 << 0.03 << 0.85;
        QTest::newRow("negative scale step")    << 0.005 << -0.1 << 0.03 << 0.85;
        QTest::newRow("margin of −100 %")       << 0.005 << 0.1 << -1.0 << 0.85;
        QTest::newRow("no share of the way")    << 0.005 << 0.1 << 0.03 << 0.0;
        QTest::newRow("more than the whole way") << 0.005 << 0.1 << 0.03 << 1.5;
        // clang-format on
    }
    void passPlanSettingsErrors()
    {
        QFETCH(double, tolerance);
        QFETCH(double, step);
        QFETCH(double, margin);
        QFETCH(double, fraction);
        const BendJob job{tube(48.3, 2.6), {235.0, steel}, 80.0, 400.0, 1000.0};
        const PassPlanSettings settings{tolerance, step, margin, fraction};
        QVERIFY(!FirstPass(job, settings));
        QVERIFY(!NextPass(job, settings, 14.0, 1030.0));
        QVERIFY(!InfeedForNextPart(job, settings, 300.0));
    }
};

QTEST_APPLESS_MAIN(TestSpringback)
#include "tst_springback.moc"
