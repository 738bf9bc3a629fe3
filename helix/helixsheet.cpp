#include "helix/helixsheet.h"

#include "calc/checked.h"

namespace helix {

using calc::CheckedReal;

namespace {

// One run of a procedure on the sheet. Every step reads its operands from
// the field texts as they stand when the step runs, so it sees what earlier
// steps wrote and, where they failed, what was there before.
class Run
{
public:
    Run(HelixSheet &sheet, const calc::Separators &seps)
        : m_sheet(sheet)
        , m_seps(seps)
    {
    }

    CheckedReal operator()(const std::string &field) const { return calc::ParseReal(field, m_seps); }

    // A step that keeps the value as FormatReal writes it.
    void store(std::string &field, const CheckedReal &value) const
    {
        if (value)
            field = calc::FormatReal(*value, m_seps);
    }
    // A step that rounds to a number of decimals, ties to even, before writing.
    void round(std::string &field, const CheckedReal &value, int decimals) const
    {
        store(field, calc::RoundHalfEven(value, decimals));
    }

    HelixSheet &sheet() const { return m_sheet; }

private:
    HelixSheet &m_sheet;
    const calc::Separators &m_seps;
};

// The apothem of the tread chord: the distance from the helix axis to the
// chord of length T on the circle of radius R. It lives for one run and
// stays 0 when it cannot be formed, which makes the step angle 180.
CheckedReal treadApothem(const Run &v)
{
    const HelixSheet &f = v.sheet();
    CheckedReal q = 0.0;
    calc::step(q, calc::sqrt((v(f.R) * v(f.R)) * 4 - v(f.abr) * v(f.abr)) / 2);
    return q;
}

void treadFromStepAngle(const Run &v)
{
    HelixSheet &f = v.sheet();
    const CheckedReal pi = calc::pi();
    v.store(f.Text1, v(f.stw) / 2);
    v.store(f.Text2, 1 / calc::sin((pi * v(f.Text1)) / 180));
    v.round(f.abr, (v(f.R) / v(f.Text2)) * 2, 2);
}

// n + 1 step heights make up the storey height.
void stepHeightFromCount(const Run &v, int decimals)
{
    HelixSheet &f = v.sheet();
    v.round(f.sh, v(f.gh) / (v(f.ast) + 1), decimals);
}

// n step angles make up the rotation.
void stepAngleFromCount(const Run &v)
{
    HelixSheet &f = v.sheet();
    v.round(f.stw, v(f.uw) / v(f.ast), 2);
}

} // namespace

const std::array<HelixSheet::Field, 23> &HelixSheet::fields()
{
    static const std::array<Field, 23> all = {{
        // What the user sees, in the order of the window's rows.
        {"R", &HelixSheet::R, true},
        {"uw", &HelixSheet::uw, true},
        {"gh", &HelixSheet::gh, true},
        {"abr", &HelixSheet::abr, true},
        {"sh", &HelixSheet::sh, true},
        {"ast", &HelixSheet::ast, true},
        {"s", &HelixSheet::s, true},
        {"stw", &HelixSheet::stw, true},
        {"KWG", &HelixSheet::KWG, true},
        {"KWL", &HelixSheet::KWL, true},
        // The intermediates.
        {"Text1", &HelixSheet::Text1, false},
        {"Text2", &HelixSheet::Text2, false},
        {"pi", &HelixSheet::pi, false},
        {"s0", &HelixSheet::s0, false},
        {"b", &HelixSheet::b, false},
        {"coss", &HelixSheet::coss, false},
        {"ss", &HelixSheet::ss, false},
        {"RL", &HelixSheet::RL, false},
        {"x", &HelixSheet::x, false},
        {"y", &HelixSheet::y, false},
        {"BR", &HelixSheet::BR, false},
        {"RS", &HelixSheet::RS, false},
        {"VS", &HelixSheet::VS, false},
    }};
    return all;
}

void TreadFromStepAngle(HelixSheet &sheet, const calc::Separators &seps)
{
    treadFromStepAngle(Run(sheet, seps));
}

void CompleteFromStepHeight(HelixSheet &sheet, const calc::Separators &seps)
{
    const Run v(sheet, seps);
    HelixSheet &f = sheet;
    // A whole number of steps: n is rounded before S, Y and T are derived from it.
    v.round(f.ast, v(f.gh) / v(f.sh) - 1, 0);
    stepHeightFromCount(v, 2);
    stepAngleFromCount(v);
    treadFromStepAngle(v);
}

void CompleteFromTreadWidth(HelixSheet &sheet, const calc::Separators &seps)
{
    const Run v(sheet, seps);
    HelixSheet &f = sheet;
    const CheckedReal pi = calc::pi();
    const CheckedReal q = treadApothem(v);
    // The angle the chord T spans, 2 · asin(T / 2R), worked through the apothem.
    v.round(f.stw, 2 * (90 - (180 / pi) * calc::atan(q / (v(f.abr) / 2))), 2);
    v.round(f.ast, v(f.uw) / v(f.stw), 0);
    stepAngleFromCount(v);
    treadFromStepAngle(v);
    stepHeightFromCount(v, 2);
}

void CompleteFromStepCount(HelixSheet &sheet, const calc::Separators &seps)
{
    const Run v(sheet, seps);
    stepHeightFromCount(v, 2);
    stepAngleFromCount(v);
    treadFromStepAngle(v);
}

void CompleteHelixInputs(HelixSheet &sheet, const calc::Separators &seps)
{
    const Run v(sheet, seps);
    HelixSheet &f = sheet;
    // Each test reads its field after what the completions before it wrote;
    // a field that is no number enters the branch.
    if (calc::atMostZero(v(f.abr)) && calc::atLeastZero(v(f.sh)))
        CompleteFromStepHeight(sheet, seps);
    if (calc::atMostZero(v(f.sh))) {
        if (calc::atLeastZero(v(f.abr)))
            CompleteFromTreadWidth(sheet, seps);
        if (calc::atMostZero(v(f.abr)) && calc::atLeastZero(v(f.ast)))
            CompleteFromStepCount(sheet, seps);
    }
}

bool HelixInputsComplete(const HelixSheet &sheet, const calc::Separators &seps)
{
    const auto positive = [&](const std::string &field) { return !calc::atMostZero(calc::ParseReal(field, seps)); };
    return positive(sheet.R) && positive(sheet.abr) && positive(sheet.gh) && positive(sheet.ast);
}

void ComputeHelix(HelixSheet &sheet, const calc::Separators &seps)
{
    const Run v(sheet, seps);
    HelixSheet &f = sheet;
    // pi is worked with as its text, 15 significant digits.
    v.store(f.pi, CheckedReal(calc::pi()));
    const CheckedReal q = treadApothem(v);
    const auto p = [&] { return v(f.pi); };

    v.round(f.stw, (90 - (180 / p()) * calc::atan(q / (v(f.abr) / 2))) * 2, 1);
    // The arc of one step on the helix radius, and the pitch angle over it.
    v.store(f.s0, p() * (v(f.stw) * v(f.R)) / 180);
    stepHeightFromCount(v, 1);
    v.store(f.b, v(f.sh) / v(f.s0));
    v.round(f.s, (180 / p()) * calc::atan(v(f.b)), 1);
    v.store(f.coss, calc::cos(p() * v(f.s) / 180));
    // One step along the helix, and n + 1 of them inside the bend.
    v.store(f.ss, v(f.s0) / v(f.coss));
    v.round(f.RL, ((v(f.ast) + 1) * v(f.s0)) / v(f.coss), 1);
    // The bending radius of the neutral fibre, R / cos² X: the step length
    // over the step angle reduced by cos X, in radians.
    v.store(f.x, v(f.ss) / v(f.s0));
    v.store(f.y, v(f.stw) / v(f.x));
    v.round(f.BR, ((v(f.ss) / v(f.y)) * 360) / p() / 2, 1);
    v.round(f.uw, (v(f.s0) * v(f.ast)) / (p() * (v(f.R) * 2)) * 360, 1);
    // The twist of the tube about its own axis per step, Y · sin X, and the
    // length over which it reaches the twist angle.
    v.store(f.RS, ((v(f.ss) * 180) / v(f.stw)) / p());
    v.store(f.VS, ((v(f.sh) * 180) / v(f.RS)) / p());
    v.round(f.KWL, v(f.KWG) * (v(f.ss) / v(f.VS)), 1);
}

std::optional<std::string> OuterBendingRadius(std::string_view material, const HelixSheet &sheet,
                                              const calc::Separators &seps)
{
    const CheckedReal radius = CheckedReal(calc::ParseReal(material, seps)) * 0.5 + calc::ParseReal(sheet.BR, seps);
    if (!radius)
        return std::nullopt;
    return calc::FormatReal(*radius, seps);
}

} // namespace helix
