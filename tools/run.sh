#!/usr/bin/env bash
# Installs what is missing, builds a Release and starts Kalmero in the user's
# data folder, where it keeps its table files.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install
kalmero_build "$KALMERO_SOURCE/build" -DKALMERO_BENCHMARKS=OFF
data="${XDG_DATA_HOME:-$HOME/.local/share}/kalmero"
mkdir -p "$data"
cd "$data"
exec "$KALMERO_SOURCE/build/kalmero"
