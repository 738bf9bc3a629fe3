#pragma once

#include "calc/numbers.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace helix {

// The helix sheet: the fields of the helix window, each holding its text.
// Every quantity of the helix calculations lives here as text, so a value
// keeps only the 15 significant digits that FormatReal writes, and a step
// that cannot be computed leaves the text an earlier step or run put there.
struct HelixSheet
{
    // What the user sees.
    std::string R;          // helix radius at the neutral fibre
    std::string uw;         // rotation U, degrees
    std::string gh;         // storey height H
    std::string abr;        // tread width T
    std::string sh;         // step height S
    std::string ast;        // number of steps n
    std::string s;          // pitch angle X, degrees
    std::string stw;        // step angle Y, degrees
    std::string KWG = "10"; // twist angle, degrees
    std::string KWL;        // length over which the tube twists by KWG

    // Intermediates, never shown.
    std::string Text1; // Y / 2
    std::string Text2; // 1 / sin(Y / 2)
    std::string pi;    // pi as text
    std::string s0;    // arc of one step on the helix radius
    std::string b;     // slope S / s0
    std::string coss;  // cos X
    std::string ss;    // length of one step along the helix
    std::string RL;    // tube length inside the bend
    std::string x;     // ss / s0
    std::string y;     // reduced step angle Y / x
    std::string BR;    // bending radius of the neutral fibre
    std::string RS;    // ss per radian of step angle
    std::string VS;    // twist of the tube per step, degrees

    // One entry per field: its name, which is also the name of its control
    // in the helix window, and whether the user sees it. The window builds
    // its fields from this list, and the tests name the fields by it.
    struct Field
    {
        const char *name;
        std::string HelixSheet::*member;
        bool shown;
    };
    static const std::array<Field, 23> &fields();
};

// T from the step angle Y: the chord that spans Y on the helix radius.
void TreadFromStepAngle(HelixSheet &sheet, const calc::Separators &seps);

// The completions that fill in the others of T, S, n and Y from the one given.
void CompleteFromStepHeight(HelixSheet &sheet, const calc::Separators &seps);
void CompleteFromTreadWidth(HelixSheet &sheet, const calc::Separators &seps);
void CompleteFromStepCount(HelixSheet &sheet, const calc::Separators &seps);

// The choice of completion when "OK" of the helix window gets the focus.
void CompleteHelixInputs(HelixSheet &sheet, const calc::Separators &seps);

// Whether R, T, H and n, the inputs of ComputeHelix that have no default,
// are positive numbers.
bool HelixInputsComplete(const HelixSheet &sheet, const calc::Separators &seps);

// Pitch and step angles, tube length, bending radius and twist length from
// R, T, H, n and KWG; rewrites Y, S and U.
void ComputeHelix(HelixSheet &sheet, const calc::Separators &seps);

// The outer bending radius: the neutral-fibre radius BR plus half the tube
// diameter (or material height). No result when either text is no number.
std::optional<std::string> OuterBendingRadius(std::string_view material, const HelixSheet &sheet,
                                              const calc::Separators &seps);

} // namespace helix
