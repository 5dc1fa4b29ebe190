#!/usr/bin/env bash
# kelvara-sync fetch of several IMAP folders from a real dovecot: each folder an area of its own,
# named as the user sees it (a nested folder, one with an umlaut, one with a comma), the answers
# to orders in an area of their own, a second fetch that brings only the new messages, and a
# folder named in the setup as the server spells it.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-fetch-folders-XXXXXX)
trap 'servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

servers_up || fail "the servers did not start"
mail_extra='folders = INBOX, Lists/kelvara, Entwürfe, "Doe, Jo", kelvara-sync' make_setups "$d" "$prepare"
# No news here: only the mail folders.
sed -i '/^\[news\]/,/^$/d' "$d/cfg/sync.conf"
doveadm() { command doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" "$@"; }

fetch() {
    # Each packet is taken before the next fetch, as New Packet takes it, so that every fetch
    # here makes a packet of its own.
    rm -f "$d/download/.kelvara-waiting-packet"
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>&1
    local got=$?
    [ "$got" = 0 ] || fail "exit status $got"
}
# The names in a packet's AREAS, one a line.
areas() { unzip -p "$d/download/$1.ZIP" AREAS | cut -f2; }
# The subjects of an area's messages, joined by commas.
subjects() { # packet area
    local prefix
    prefix=$(unzip -p "$d/download/$1.ZIP" AREAS | awk -F'\t' -v n="$2" '$2 == n { print $1 }')
    [ -n "$prefix" ] || { echo "no area $2"; return; }
    unzip -p "$d/download/$1.ZIP" "$prefix.MSG" | grep -a '^Subject: ' | sed 's/^Subject: //' | paste -sd,
}
add() { printf 'From: a@example.org\nSubject: %s\n\nText.\n' "$2" | add_mail /dev/stdin "$1"; }

for folder in Lists/kelvara Entwürfe "Doe, Jo" kelvara-sync Archive; do
    doveadm mailbox create -u "$IMAP_USER" "$folder" || fail "no folder $folder"
done
add INBOX "inbox 1"
add INBOX "inbox 2"
add Lists/kelvara "list 1"
add Entwürfe "draft 1"
add "Doe, Jo" "doe 1"
add kelvara-sync "own 1"
add Archive "not chosen"
# An answer to orders that a send left waiting.
printf 'From: kelvara-sync\nSubject: Your orders\n\nDone.\n' >"$d/answer"
/usr/bin/python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(struct.pack(">I", len(d)) + d)' \
    "$d/answer" "$d/cfg/pending.mail"

fetch
[ "$(areas NEWS0001 | paste -sd'|')" = "INBOX|Lists/kelvara|Entwürfe|Doe, Jo|kelvara-sync|kelvara-sync~1" ] ||
    fail "areas: $(areas NEWS0001 | paste -sd'|')"
while IFS='|' read -r area want; do
    [ "$(subjects NEWS0001 "$area")" = "$want" ] || fail "area $area: $(subjects NEWS0001 "$area")"
done <<'CASES'
INBOX|inbox 1,inbox 2
Lists/kelvara|list 1
Entwürfe|draft 1
Doe, Jo|doe 1
kelvara-sync|own 1
kelvara-sync~1|Your orders
CASES
grep -q "^localhost: Entwürfe: 1 new message(s)$" "$d/out" || fail "the folder is not named as written"
[ -f "$d/cfg/pending.mail" ] && fail "the answer is still waiting after the fetch"
# The state knows each folder by the server's own spelling.
grep -qP '^\d+\t1\tEntw&APw-rfe$' "$d/cfg/mail.state" || fail "mail.state: $(cat "$d/cfg/mail.state")"
grep -qP '^\d+\t1\tDoe, Jo$' "$d/cfg/mail.state" || fail "mail.state: $(cat "$d/cfg/mail.state")"

# Only the new messages come next time, and mark-seen finds the folders by the server's names.
add Entwürfe "draft 2"
add "Doe, Jo" "doe 2"
add Archive "still not chosen"
sed -i 's/^folders = .*/&\nmark-seen = yes/' "$d/cfg/sync.conf"
fetch
[ "$(areas NEWS0002 | paste -sd'|')" = "Entwürfe|Doe, Jo" ] || fail "areas: $(areas NEWS0002 | paste -sd'|')"
[ "$(subjects NEWS0002 Entwürfe)" = "draft 2" ] || fail "Entwürfe: $(subjects NEWS0002 Entwürfe)"
[ "$(subjects NEWS0002 "Doe, Jo")" = "doe 2" ] || fail "Doe, Jo: $(subjects NEWS0002 "Doe, Jo")"
for folder in Entwürfe "Doe, Jo"; do
    [ "$(doveadm search -u "$IMAP_USER" mailbox "$folder" SEEN | wc -l)" = 1 ] ||
        fail "$folder: not just the fetched message marked seen"
done

# A setup that names a folder as the server spells it (as it once had to) is told the user's name.
sed -i 's/^folders = .*/folders = Entw\&APw-rfe/' "$d/cfg/sync.conf"
"$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>&1
[ $? = 1 ] || fail "a folder that cannot be opened: not exit status 1"
grep -q "folder Entw&APw-rfe cannot be opened (.*); skipped (the setup names folders as you see them: Entwürfe)$" "$d/out" ||
    fail "no hint for the server's spelling"
echo "all kelvara-sync fetch folder checks passed"
