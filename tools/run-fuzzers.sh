#!/usr/bin/env bash
# Builds every libFuzzer target of the project with clang and runs each for the given number of
# seconds (default 60). Corpora live in build-fuzz/corpus/<target>; a crash stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVARA_FUZZ=ON >/dev/null
cmake --build "$dir" -j"$(nproc)"
shopt -s nullglob
targets=("$dir"/fuzz/fuzz_*)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets"
    exit 0
fi
for t in "${targets[@]}"; do
    name=$(basename "$t")
    mkdir -p "$dir/corpus/$name" "$dir/artifacts"
    echo "=== $name for ${seconds}s ==="
    "$t" -max_total_time="$seconds" -print_final_stats=0 \
        -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" 2>&1 | tail -n 3
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $name failed"; exit 1; }
done
