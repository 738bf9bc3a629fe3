#!/usr/bin/env bash
# Installs what is missing, builds a Release and runs every test, once as
# built and once under AddressSanitizer and UndefinedBehaviorSanitizer, with
# a test server for the shared tables (tools/testserver.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/testserver.sh"
kalmero_install
export QT_QPA_PLATFORM=offscreen

# The table tests run on the files and on a throwaway PostgreSQL server,
# which is stopped and removed however the tests end.
trap kalmero_testserver_stop EXIT
kalmero_testserver_start

kalmero_build "$KALMERO_SOURCE/build"
ctest --test-dir "$KALMERO_SOURCE/build" --output-on-failure --timeout 600

kalmero_build "$KALMERO_SOURCE/build-sanitize" -DKALMERO_SANITIZE=ON -DKALMERO_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$KALMERO_SOURCE/build-sanitize" --output-on-failure --timeout 900
