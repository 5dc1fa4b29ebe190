#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them one after another. Their scratch files go to a
# directory under /tmp that is removed at the end. Options (e.g. --quick, small sizes for a first
# try) are passed to every benchmark. KELVARA_BENCH_BUILD names the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
. ./tools/install-deps.sh

build=${KELVARA_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARA_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_indexing bench_readindex bench_msglist bench_search

scratch=$(mktemp -d /tmp/kelvara-bench-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for name in bench_indexing bench_readindex bench_msglist bench_search; do
    echo
    echo "=== $name ==="
    "$build/bench/$name" --scratch "$scratch" "$@"
done
