#!/usr/bin/env bash
# Formats every C++ file of the project in the house style (.clang-format).
# tools/format.sh --check only lists the files that differ from it.
# The tests are left out: clang-format 14 puts every string of a << chain on
# a line of its own, which tears the rows of the QtTest data tables apart.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || {
    echo "clang-format is missing: apt-get install clang-format" >&2
    exit 1
}
mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:tests/*')
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run -Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
