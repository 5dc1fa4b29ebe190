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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_TESTS=OFF -DKELVARA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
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
exec ./kelvara
