#!/usr/bin/env bash
# Installs what is missing, builds a Release and runs every benchmark,
# printing one table per benchmark program. The start-up is timed on an X
# server (Xvfb), as the operator sees it; the rest runs offscreen.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install xvfb xauth
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*.warning=false"
build="$KALMERO_SOURCE/build-bench"
kalmero_build "$build" -DKALMERO_BENCHMARKS=ON
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    case "$(basename "$b")" in
        bench_startup)
            XDG_RUNTIME_DIR="$(mktemp -d)" QT_QPA_PLATFORM=xcb \
                xvfb-run -a -s "-screen 0 1280x800x24" "$b" 21 ;;
        # Measured in the files and on a throwaway test server.
        bench_guishare) bash "$KALMERO_SOURCE/tools/testserver.sh" "$b" 2>/dev/null ;;
        *) "$b" --benchmark_min_time=0.2 2>/dev/null ;;
    esac
done
