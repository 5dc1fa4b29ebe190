#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it with the bundled sample packet
# in its download directory, for New Packet (F3) to unpack. Everything lives in build/sample-run:
# the program, its setup file and help file beside it, and the download, upload, work and folders
# directories. A setup you keep elsewhere is never touched. The area is prepared once; later
# starts keep what you did. The sample is laid down again when the download directory holds no
# packet and nothing was read yet, or always with --sample.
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
sample=build/sample/KELVARA-SAMPLE.ZIP
if [ ! -f "$scratch/KELVARA.CFG" ]; then
    ./build/tools/prepare-sample/prepare-sample --download-only "$scratch" "$sample"
elif [ "${1:-}" = --sample ] || { [ ! -f "$scratch/work/KELVARA.DAT" ] &&
        [ -z "$(find "$scratch/download" -maxdepth 1 -iname '*.zip' -print -quit 2>/dev/null)" ]; }; then
    mkdir -p "$scratch/download"
    cp "$sample" "$scratch/download/SAMPLE.ZIP"
fi
cd "$scratch"
# Named, so that a KELVARA_SETUP of yours does not take its place.
exec ./kelvara --setup KELVARA.CFG
