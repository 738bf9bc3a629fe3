#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded
# time: tools/fuzz.sh [seconds per target, default 60]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
kalmero_install clang libclang-rt-14-dev
seconds="${1:-60}"
build="$KALMERO_SOURCE/build-fuzz"
CC=clang CXX=clang++ cmake -S "$KALMERO_SOURCE" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALMERO_FUZZ=ON -DKALMERO_BENCHMARKS=OFF
targets=(fuzz_numbers fuzz_calculations)
cmake --build "$build" --target "${targets[@]}"
status=0
for t in "${targets[@]}"; do
    name="${t#fuzz_}"
    corpus="$build/corpus/$name"
    mkdir -p "$corpus" "$build/findings"
    echo "== $t for ${seconds}s"
    "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -artifact_prefix="$build/findings/$name-" "$corpus" "$KALMERO_SOURCE/fuzz/corpus/$name" || status=1
done
exit $status
