#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it on the bundled sample packet.
# Everything lives in build/sample-run: the program, its setup file and help file beside it, and
# the download, upload, work and folders directories. A setup you keep elsewhere is never
# touched. The area is prepared once; later starts resume where the reading stopped.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_TESTS=OFF -DKELVARA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
scratch=build/sample-run
mkdir -p "$scratch"
cp build/bin/kelvara build/bin/KELVARA.H16 "$scratch/"
if [ ! -f "$scratch/KELVARA.CFG" ]; then
    ./build/tools/prepare-sample/prepare-sample "$scratch" build/sample/KELVARA-SAMPLE.ZIP
fi
cd "$scratch"
exec ./kelvara
