// Reading and writing numbers: no text crashes the readers, and whatever
// parses writes back to a text that reads as the same value.
#include "fuzz/fuzzinput.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const calc::Separators seps = fuzzing::separatorsFor(data[0]);
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

    if (const std::optional<double> v = calc::ParseReal(text, seps)) {
        if (!std::isfinite(*v))
            std::abort();
        const std::string written = calc::FormatReal(*v, seps);
        const std::optional<double> back = calc::ParseReal(written, seps);
        if (!back)
            std::abort();
        // Fifteen significant digits are written, so the value comes back
        // within half a unit of the fifteenth digit, and writing it again
        // gives the same text.
        if (std::abs(*back - *v) > std::abs(*v) * 1e-14)
            std::abort();
        if (calc::FormatReal(*back, seps) != written)
            std::abort();
    }

    if (const std::optional<calc::Fixed4> f = calc::ParseFixed4(text, seps)) {
        const std::string written = calc::FormatFixed4(*f, seps);
        const std::optional<calc::Fixed4> back = calc::ParseFixed4(written, seps);
        if (!back || *back != *f)
            std::abort();
        // The fixed-point value lies within half a ten-thousandth of the real one.
        if (const std::optional<double> v = calc::ParseReal(text, seps)) {
            const double difference = std::abs(calc::ToReal(*f) - *v);
            if (difference > 0.00005 + std::abs(*v) * 1e-15)
                std::abort();
        }
    }
    return 0;
}
