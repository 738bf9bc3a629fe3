#!/usr/bin/env bash
# Formats every C++ file of the project, tests included, in the house style (.clang-format).
# tools/format.sh --check only lists the files that differ from it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || {
    echo "clang-format is missing: apt-get install clang-format" >&2
    exit 1
}
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run -Werror "${files[@]}"
else
    clang-format -i "${files[@]}"
fi
