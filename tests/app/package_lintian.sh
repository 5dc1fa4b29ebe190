#!/usr/bin/env bash
# The Debian package of the build passes lintian: no error and no warning with every tag shown
# (-I --pedantic). Information and pedantic tags are printed and may stay; the README names the
# ones left on purpose. lintian only informs about some missing hardening, so the programs'
# hardening is checked here too.
# Arguments: cpack, lintian, the build directory, and "yes" when the build is one with
# FORTIFY_SOURCE (an optimised one without the sanitizers).
set -u
cpack=$1
lintian=$2
build=$3
fortified=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { echo "FAIL: cpack: $(tail -5 "$work/cpack.log")"; exit 1; }
deb=$(ls "$work"/kelvara_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "FAIL: no package made"; exit 1; }
# lintian exits non-zero on a tag of the failing kinds and when it cannot check the package.
"$lintian" -I --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.log"
if [ "$status" != 0 ] || grep -qE '^[EW]: ' "$work/lintian.log"; then
    echo "FAIL: lintian ended with status $status: $(grep -v 'root privileges' "$work/lintian.err")"
    exit 1
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }
mkdir "$work/tree"
dpkg-deb --extract "$deb" "$work/tree"
for program in "$work"/tree/usr/bin/*; do
    name=${program##*/}
    readelf -hW "$program" | grep -qE 'Type:[[:space:]]+DYN' || fail "$name: not position-independent"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "$name: no RELRO"
    readelf -dW "$program" | grep -qE '\((FLAGS|FLAGS_1)\).*\bNOW\b' || fail "$name: not bound now"
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$name: no stack protector"
    # The checked functions of FORTIFY_SOURCE: __memcpy_chk, __snprintf_chk and the like.
    if [ "$fortified" = yes ]; then
        grep -qE ' __[a-z0-9_]+_chk@' <<<"$symbols" || fail "$name: no fortified functions"
    fi
done
[ "$failed" = 0 ] && echo PASS
exit "$failed"
