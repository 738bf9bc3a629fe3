#!/usr/bin/env bash
# Starts the program under Xvfb, walks through a full job and saves a PNG of
# every window: tools/screenshots.sh [output folder, default build/screenshots]
# [screen size, default 1280x800]; QT_SCALE_FACTOR=2 in the environment draws at 2x.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install xvfb xauth
kalmero_build "$KALMERO_SOURCE/build" -DKALMERO_TOOLS=ON
out="${1:-$KALMERO_SOURCE/build/screenshots}"
size="${2:-1280x800}"
mkdir -p "$out"
export XDG_RUNTIME_DIR="$(mktemp -d)" QT_QPA_PLATFORM=xcb LC_ALL=de_DE.UTF-8
xvfb-run -a -s "-screen 0 ${size}x24" "$KALMERO_SOURCE/build/tools/tour/kalmero_tour" "$out"
echo "pictures in $out"
