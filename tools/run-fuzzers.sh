#!/usr/bin/env bash
# Builds every libFuzzer target of the project with clang and runs each for the given number of
# seconds (default 60). Corpora live in build-fuzz/corpus/<target>, each run's whole output in
# build-fuzz/logs/<target>.log. One verdict line per target; any finding makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
mkdir -p "$dir/logs" "$dir/artifacts"
echo "building the fuzz targets ..."
if ! { CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELVARA_FUZZ=ON && cmake --build "$dir" -j"$(nproc)"; } >"$dir/logs/build.log" 2>&1; then
    tail -n 30 "$dir/logs/build.log"
    echo "FUZZ BUILD FAILED (whole output in $dir/logs/build.log)"
    exit 1
fi
shopt -s nullglob
targets=("$dir"/fuzz/fuzz_*)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets"
    exit 0
fi
findings=0
for t in "${targets[@]}"; do
    name=$(basename "$t")
    log="$dir/logs/$name.log"
    mkdir -p "$dir/corpus/$name"
    start=$SECONDS
    status=0
    "$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" >"$log" 2>&1 || status=$?
    took=$((SECONDS - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ] && [ -n "$runs" ]; then
        printf '%-26s %12s runs in %4ds  no crash\n' "$name" "$runs" "$took"
    else
        findings=$((findings + 1))
        printf '%-26s FAILED after %ds (exit %d)\n' "$name" "$took" "$status"
        grep -E 'ERROR|SUMMARY|Test unit written|check failed' "$log" | head -n 10 | sed 's/^/    /'
        echo "    whole output: $log"
    fi
done
if [ "$findings" -gt 0 ]; then
    echo "FUZZING FOUND $findings FAILING TARGET(S): see the artifacts in $dir/artifacts"
    exit 1
fi
echo "all ${#targets[@]} fuzz targets ran without a crash"
