// The window-free calculations on any texts: nothing crashes, throws or
// writes a text that is no number.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "fuzz/fuzzinput.h"
#include "helix/helixsheet.h"

#include <cstdlib>

namespace {

// Every text a calculation writes into a field reads back as a number.
void requireNumber(const std::optional<std::string> &text, const calc::Separators &seps)
{
    if (text && !calc::ParseReal(*text, seps))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const calc::Separators seps = fuzzing::separatorsFor(data[0]);
    const std::vector<std::string> t = fuzzing::texts(data, size, 12);

    const calc::Infeed infeed = calc::ComputeInfeed(t[0], t[1], t[2], seps);
    requireNumber(infeed.stepwise, seps);
    requireNumber(infeed.direct, seps);
    const auto refusal = calc::CheckInfeedInputs(t[0], t[1], t[2], seps);
    if (!refusal && !calc::ParseReal(t[1], seps))
        std::abort(); // a radius that is no number is always refused

    requireNumber(calc::MeasuredValueForRadius(t[0], t[1], t[2], t[3], seps), seps);
    requireNumber(calc::NetReading(t[0], t[1], seps), seps);
    requireNumber(calc::RadiusFromReading(t[0], t[1], t[2], seps), seps);
    requireNumber(calc::InfeedCorrectionForRadius(t[0], t[1], t[2], t[3], seps), seps);
    (void)calc::CorrectionIsComputable(t[0], t[1], t[2], t[3], seps);

    // The helix procedures on a sheet of random texts, in the order the
    // window runs them.
    helix::HelixSheet sheet;
    sheet.R = t[4];
    sheet.uw = t[5];
    sheet.gh = t[6];
    sheet.abr = t[7];
    sheet.sh = t[8];
    sheet.ast = t[9];
    if (!t[10].empty())
        sheet.KWG = t[10];
    switch (data[0] % 4) {
    case 0: helix::CompleteFromStepHeight(sheet, seps); break;
    case 1: helix::CompleteFromTreadWidth(sheet, seps); break;
    case 2: helix::CompleteFromStepCount(sheet, seps); break;
    default: break;
    }
    helix::CompleteHelixInputs(sheet, seps);
    const bool complete = helix::HelixInputsComplete(sheet, seps);
    helix::ComputeHelix(sheet, seps);
    requireNumber(helix::OuterBendingRadius(t[11], sheet, seps), seps);
    // Every field a procedure wrote holds a number; the others kept the input.
    for (const auto &[name, member, shown] : helix::HelixSheet::fields()) {
        const std::string &text = sheet.*member;
        const bool input = text == t[4] || text == t[5] || text == t[6] || text == t[7] || text == t[8] || text == t[9]
            || text == t[10] || text.empty() || text == "10";
        if (!input && !calc::ParseReal(text, seps))
            std::abort();
    }
    (void)complete;
    return 0;
}
