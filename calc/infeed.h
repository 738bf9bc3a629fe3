#pragma once

#include "calc/numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The two infeed values of the middle roll for a desired outer bending radius.
struct Infeed
{
    std::string stepwise; // the text for the stepwise infeed field
    std::string direct;   // the text for the direct infeed field
};

// Why an infeed would be worked from nothing real: the program then shows a
// notice instead of numbers an operator might set on the machine.
enum class InfeedRefusal {
    NoMachine,      // the shaft distance is not a positive number (read as ParseReal reads it)
    NoRoll,         // the roll radius is not a positive number
    NoRadius,       // the desired radius is empty, no number, zero or negative
    RadiusTooSmall, // the tube cannot touch both lower rolls: 4c² < a²
};

// The first reason, in this order, why the inputs give no real infeed.
std::optional<InfeedRefusal> CheckInfeedInputs(std::string_view rollRadius, std::string_view radius,
                                               std::string_view shaftDistance, const Separators &seps);

// Every intermediate of one run of the infeed computation, all starting at 0.
struct InfeedSteps
{
    Fixed4 r, R, a, c, h, alpha, beta, x, y, d, k, RminusK, rminusX, s, aHalf, aHalfPlusR, gamma, z;
};

// The three-roll geometry in Fixed4, step by step; a failing step leaves its
// intermediate at 0 and the computation goes on.
InfeedSteps ComputeInfeedSteps(std::string_view rollRadius, std::string_view radius, std::string_view shaftDistance,
                               const Separators &seps);

// The same, as the texts for the two infeed fields.
Infeed ComputeInfeed(std::string_view rollRadius, std::string_view radius, std::string_view shaftDistance,
                     const Separators &seps);

} // namespace calc
