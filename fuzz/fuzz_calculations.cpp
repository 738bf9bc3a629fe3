// The window-free calculations on any texts: nothing crashes, throws or
// writes a text that is no number.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "fuzzinput.h"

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
    const std::vector<std::string> t = fuzzing::texts(data, size, 6);

    const calc::Infeed infeed = calc::ComputeInfeed(t[0], t[1], t[2], seps);
    requireNumber(infeed.stepwise, seps);
    requireNumber(infeed.direct, seps);
    const auto refusal = calc::CheckInfeedInputs(t[0], t[1], t[2], seps);
    if (!refusal && !calc::ParseFixed4(t[1], seps))
        std::abort(); // a radius that is no number is always refused

    requireNumber(calc::MeasuredValueForRadius(t[0], t[1], t[2], t[3], seps), seps);
    return 0;
}
