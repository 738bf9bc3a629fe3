#pragma once

#include "calc/numbers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// The separator pairs the fuzzers read numbers with: German, English, and
// locales whose grouping character is a (narrow) no-break space or whose
// decimal separator is not ASCII.
inline calc::Separators separatorsFor(std::uint8_t selector)
{
    static const calc::Separators kinds[] = {
        {",", "."}, {".", ","}, {",", "\u00a0"}, {".", "\u202f"}, {"\u066b", "\u066c"}, {",", "'"},
    };
    return kinds[selector % (sizeof kinds / sizeof kinds[0])];
}

// Splits the bytes after the first into texts at each newline.
inline std::vector<std::string> texts(const std::uint8_t *data, std::size_t size, std::size_t count)
{
    std::vector<std::string> result(count);
    std::size_t field = 0;
    for (std::size_t i = 1; i < size && field < count; ++i) {
        if (data[i] == '\n')
            ++field;
        else
            result[field].push_back(static_cast<char>(data[i]));
    }
    return result;
}

} // namespace fuzzing
