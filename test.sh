#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test: once in a normal build and once
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/install-deps.sh

for kind in normal sanitize; do
    dir=build-test-$kind
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if [ "$kind" = sanitize ]; then
        flags=(-DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON)
    fi
    echo "=== $kind build ==="
    cmake -S . -B "$dir" -G Ninja "${flags[@]}"
    cmake --build "$dir" -j"$(nproc)"
    echo "=== $kind tests ==="
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
done
echo "=== fuzz targets, briefly ==="
./tools/run-fuzzers.sh "${FUZZ_SECONDS:-20}"
echo "=== all tests passed ==="
