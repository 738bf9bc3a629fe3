#include "measurement.h"

#include "checked.h"

namespace calc {

std::optional<std::string> MeasuredValueForRadius(std::string_view radius, std::string_view material,
                                                  std::string_view bridgeWidth, std::string_view deduction,
                                                  const Separators &seps)
{
    CheckedReal H = 0.0;
    std::optional<std::string> reading;

    // Distance from the centre of the arc to the chord of the bridge's feet.
    {
        const CheckedReal R = ParseReal(radius, seps);
        const CheckedReal M = ParseReal(material, seps);
        const CheckedReal B = ParseReal(bridgeWidth, seps);
        const CheckedReal inner = R - M;
        step(H, sqrt((inner * inner) * 4 - B * B) / 2);
    }
    {
        const CheckedReal R = ParseReal(radius, seps);
        const CheckedReal M = ParseReal(material, seps);
        const CheckedReal D = ParseReal(deduction, seps);
        const CheckedReal v = RoundHalfEven(((R - M) - H) + D, 2);
        if (v)
            reading = FormatReal(*v, seps);
    }
    return reading;
}

} // namespace calc
