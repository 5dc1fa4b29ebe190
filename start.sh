#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it on the bundled sample packet.
# Everything lives in build/sample-run: the program, its setup file and help file beside it, and
# the download, upload, work and folders directories. A setup you keep elsewhere is never
# touched. The area is prepared once; later starts resume where the reading stopped.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/install-deps.sh
# The build says how far it is on one line; its whole output goes to a log that is shown when
# it fails.
log=build/start-build.log
mkdir -p build
echo "Kelvara: configuring the build ..."
if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_TESTS=OFF \
        -DKELVARA_BENCH=OFF >"$log" 2>&1; then
    echo "Kelvara: configuring failed; the end of $log:"
    tail -n 30 "$log"
    exit 1
fi
building() {
    local line done=0 total=0
    while IFS= read -r line; do
        echo "$line" >>"$log"
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
            printf '\rKelvara: building, step %d of %d (%d%%) ' "$done" "$total" \
                $((done * 100 / total))
        fi
    done
    [ "$total" -gt 0 ] && echo || echo "Kelvara: the build is up to date"
}
echo "Kelvara: building (the first build takes a few minutes) ..."
if ! NINJA_STATUS="[%f/%t] " cmake --build build -j"$(nproc)" 2>&1 | building; then
    echo "Kelvara: the build failed; the end of $log:"
    tail -n 30 "$log"
    exit 1
fi
echo "Kelvara: starting ..."
scratch=build/sample-run
mkdir -p "$scratch"
cp build/bin/kelvara build/bin/KELVARA.H16 "$scratch/"
if [ ! -f "$scratch/KELVARA.CFG" ]; then
    ./build/tools/prepare-sample/prepare-sample "$scratch" build/sample/KELVARA-SAMPLE.ZIP
fi
cd "$scratch"
exec ./kelvara
