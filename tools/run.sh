#!/usr/bin/env bash
# Installs what is missing, builds a Release and starts Kalmero; the program
# itself works in the user's data folder (~/.local/share/kalmero), where it
# keeps its table files. Arguments are handed on (--data DIR, --help).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install
kalmero_build "$KALMERO_SOURCE/build" -DKALMERO_BENCHMARKS=OFF
exec "$KALMERO_SOURCE/build/kalmero" "$@"
