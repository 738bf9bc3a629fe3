#pragma once

#include "numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The reading a measuring bridge of the given width shows on a part bent to
// the outer radius: the sagitta of the inner arc over the bridge's chord,
// plus the deduction. No result when radius, material or deduction is no number.
std::optional<std::string> MeasuredValueForRadius(std::string_view radius, std::string_view material,
                                                  std::string_view bridgeWidth, std::string_view deduction,
                                                  const Separators &seps);

} // namespace calc
