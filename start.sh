#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")"
. ./tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
exec ./build/bin/kelvara
