#!/usr/bin/env bash
# kelvara-sync fetch where a slip would pass mail over without a word: a mail folder deleted and
# made again on the server (a new UIDVALIDITY, its numbers starting over) is fetched anew.
set -u
sync=$1
prepare=$2
here_servers=$3
. "$here_servers/lib.sh"
d=$(mktemp -d /tmp/kelvara-fetch-faults-XXXXXX)
trap 'servers_down; rm -rf "$d"' EXIT
fail() { echo "FAIL: $*"; [ -f "$d/out" ] && { echo "--- output ---"; cat "$d/out"; }; exit 1; }

servers_up || fail "the servers did not start"
mail_extra="folders = Renumbered" make_setups "$d" "$prepare"
# No news here: only the mail folder.
sed -i '/^\[news\]/,/^$/d' "$d/cfg/sync.conf"
doveadm() { command doveadm -c "$SERVERS_DIR/dovecot/dovecot.conf" "$@"; }

fetch() {
    # The packet before is taken, as New Packet takes it: each fetch here makes one of its own.
    rm -f "$d/download/.kelvara-waiting-packet"
    "$sync" --setup "$d/KELVARA.CFG" --config "$d/cfg/sync.conf" fetch >"$d/out" 2>&1
    local got=$?
    [ "$got" = 0 ] || fail "exit status $got"
}
# The subjects of the mail in a packet, one a line.
subjects() { # packet name
    local packet=$d/download/$1.ZIP prefix
    [ -f "$packet" ] || { echo "no $1.ZIP"; return; }
    prefix=$(unzip -p "$packet" AREAS | awk -F'\t' '$2 == "Renumbered" { print $1 }')
    unzip -p "$packet" "$prefix.MSG" | grep -a '^Subject: ' | sed 's/^Subject: //'
}
add() { printf 'From: a@example.org\nSubject: %s\n\nText.\n' "$1" | add_mail /dev/stdin Renumbered; }

doveadm mailbox create -u "$IMAP_USER" Renumbered || fail "no folder"
add "old 1"
add "old 2"
add "old 3"
fetch
[ "$(subjects NEWS0001 | paste -sd,)" = "old 1,old 2,old 3" ] || fail "first fetch: $(subjects NEWS0001)"
before=$(grep -P '\tRenumbered$' "$d/cfg/mail.state")
[ "$(cut -f2 <<<"$before")" = 3 ] || fail "mail.state: $before"

# Made again: its new messages get the numbers 1 to 3 again, at or below the last one taken.
doveadm mailbox delete -u "$IMAP_USER" Renumbered || fail "the folder was not deleted"
doveadm mailbox create -u "$IMAP_USER" Renumbered || fail "the folder was not made again"
add "new 1"
add "new 2"
add "new 3"
fetch
grep -q "Renumbered was renumbered (new UIDVALIDITY); fetched as new" "$d/out" ||
    fail "the renumbering is not told"
[ "$(subjects NEWS0002 | paste -sd,)" = "new 1,new 2,new 3" ] ||
    fail "after the renumbering: $(subjects NEWS0002)"
after=$(grep -P '\tRenumbered$' "$d/cfg/mail.state")
[ "$(cut -f1 <<<"$after")" != "$(cut -f1 <<<"$before")" ] && [ "$(cut -f2 <<<"$after")" = 3 ] ||
    fail "mail.state: $before, then $after"
echo "all kelvara-sync fetch fault checks passed"
