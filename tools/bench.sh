#!/usr/bin/env bash
# Installs what is missing, builds a Release and runs every benchmark,
# printing one table per benchmark program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*.warning=false"
build="$KALMERO_SOURCE/build-bench"
kalmero_build "$build" -DKALMERO_BENCHMARKS=ON
for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    case "$(basename "$b")" in
        bench_startup) "$b" 15 ;;
        *) "$b" --benchmark_min_time=0.2 2>/dev/null ;;
    esac
done
