#!/usr/bin/env bash
# The Debian package of the build: it holds the programs, the help file and the manual page, and
# depends on what the programs run and link.
# Arguments: cpack, the build directory.
set -u
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { echo "FAIL: cpack: $(tail -5 "$work/cpack.log")"; exit 1; }
deb=$(ls "$work"/kelvara_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package made"; exit 1; }
dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/kelvara ./usr/bin/kelvaras ./usr/bin/kelvara-sync \
    ./usr/share/kelvara/KELVARA.H16 ./usr/share/man/man1/kelvara.1 \
    ./usr/share/man/man1/kelvaras.1 ./usr/share/man/man1/kelvara-sync.1 \
    ./usr/share/doc/kelvara/README.md ./usr/share/doc/kelvara/sync.conf.example; do
    grep -qxF "$f" "$work/contents" || fail "not in the package: $f"
done
depends=$(dpkg-deb --field "$deb" Depends)
for p in unzip zip 'libtinfo6' 'libgmime-3\.0-0' 'libutf8proc2' 'libetpan20'; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "no dependency on $p: $depends"
done
grep -qw editor <<<"$(dpkg-deb --field "$deb" Suggests)" || fail "no editor suggested"
[ "$failed" = 0 ] && echo PASS
exit "$failed"
