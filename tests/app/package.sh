#!/usr/bin/env bash
# The Debian package of the build: it holds the programs, the help file, the manual pages, the
# licence with its copyright file and the changelog, depends on what the programs run and link,
# and names its maintainer with an address.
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
    ./usr/share/kelvara/KELVARA.H16 ./usr/share/man/man1/kelvara.1.gz \
    ./usr/share/man/man1/kelvaras.1.gz ./usr/share/man/man1/kelvara-sync.1.gz \
    ./usr/share/doc/kelvara/README.md ./usr/share/doc/kelvara/sync.conf.example ./usr/share/doc/kelvara/LICENSE \
    ./usr/share/doc/kelvara/copyright ./usr/share/doc/kelvara/changelog.gz; do
    grep -qxF "$f" "$work/contents" || fail "not in the package: $f"
done
depends=$(dpkg-deb --field "$deb" Depends)
for p in unzip zip 'libtinfo6' 'libgmime-3\.0-0' 'libutf8proc2' 'libetpan20'; do
    grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "no dependency on $p: $depends"
done
suggests=$(dpkg-deb --field "$deb" Suggests)
for p in editor lpr; do
    grep -qw "$p" <<<"$suggests" || fail "$p not suggested: $suggests"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
grep -qE '(^|, )ca-certificates(,|$)' <<<"$recommends" || fail "no ca-certificates: $recommends"
grep -qE '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[a-z]+>$' <<<"$(dpkg-deb --field "$deb" Maintainer)" ||
    fail "maintainer without an address: $(dpkg-deb --field "$deb" Maintainer)"
# The changelog's latest entry is this version; the copyright file holds the licence's text.
mkdir "$work/tree"
dpkg-deb --extract "$deb" "$work/tree"
version=$(dpkg-deb --field "$deb" Version)
doc=$work/tree/usr/share/doc/kelvara
gzip -dc "$doc/changelog.gz" | head -1 | grep -qF "kelvara ($version) " ||
    fail "the changelog's latest entry is not $version"
# There each line is indented and an empty line is a lone dot.
sed -n '/^Permission/,$p' "$doc/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/text"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | cmp -s - "$work/text" ||
    fail "the copyright file does not hold the licence's text under License: Expat"
[ "$failed" = 0 ] && echo PASS
exit "$failed"
