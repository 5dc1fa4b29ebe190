#!/usr/bin/env bash
# Replies in a real terminal with an editor script named in the setup: R on a message of the
# sample packet, quoted, the script adds lines, OK in the header dialog; F7 Send Mail; Q in the
# chooser with an order for uqwk; F8 reads all three back. After each, the reply archive in the
# upload directory is unpacked and its files checked with a reader of the SOUP reply format of
# this script's own.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sample=$3

"$prepare" "$work" "$sample" || fail "the sample area could not be prepared"
cp "$prog" "$work/kelvara"
cp "$(dirname "$prog")/KELVARA.H16" "$work/"
cat >"$work/editor.sh" <<'SCRIPT'
#!/bin/sh
printf 'Added line one.\nAdded line two.\n' >> "$1"
SCRIPT
chmod +x "$work/editor.sh"
archive="$work/upload/SAMPLE.REP"
w="$work/unpacked"

# Waits for the reply archive's message, closes it and unpacks the archive into $w; the files
# there must be those of the work directory.
zipped() {
    wait_for "Replies zipped into" || fail "$1: the replies were not zipped"
    keys Enter
    wait_gone "Replies zipped into" || fail "the message did not close"
    rm -rf "$w"
    unzip -q -o "$archive" -d "$w" || fail "$1: the reply archive cannot be unpacked"
    for f in "$w"/*; do
        cmp -s "$f" "$work/work/$(basename "$f")" || fail "$1: $(basename "$f") differs"
    done
}

# Prints each entry of a binary message file as "=== LENGTH" and its text; fails when the
# lengths do not lead exactly to the end of the file.
# The entries with each Message-ID Kelvara made (time, process, random part at the host) shown
# as "<ID>", and each length as if the ID were that; fails on an entry without such an ID.
plain_ids() {
    /usr/bin/python3 -c '
import re, sys
text = sys.stdin.read()
form = re.compile(r"^Message-ID: <[0-9]{14}\.[0-9]+\.[0-9a-f]{16}@[A-Za-z0-9.-]+>$", re.M)
out = []
for part in re.split(r"^(=== [0-9]+\n)", text, flags=re.M)[1:]:
    if part.startswith("=== "):
        length = int(part[4:])
        continue
    found = form.search(part)
    if not found:
        sys.exit("no Message-ID of its own: " + part)
    length -= len(found.group(0)) - len("Message-ID: <ID>")
    out.append("=== %d\n" % length + form.sub("Message-ID: <ID>", part))
sys.stdout.write("".join(out))
'
}

entries() {
    local f=$1 size pos=0 len
    size=$(stat -c %s "$f")
    while [ "$pos" -lt "$size" ]; do
        # shellcheck disable=SC2046
        set -- $(od -An -tu1 -j "$pos" -N 4 "$f")
        [ $# -eq 4 ] || return 1
        len=$((($1 << 24) | ($2 << 16) | ($3 << 8) | $4))
        pos=$((pos + 4))
        [ $((pos + len)) -le "$size" ] || return 1
        echo "=== $len"
        tail -c +$((pos + 1)) "$f" | head -c "$len"
        pos=$((pos + len))
    done
}

run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"

# The editor of the setup.
set_editor "$work/editor.sh"

# R on the first message, quoted.
keys F4
wait_for "Newsgroups" || fail "F4 did not show the area chooser"
keys Enter
wait_for "Newsgroup: comp.os.linux.misc" || fail "no message list"
keys Enter
wait_for "Message    1 of 27" || fail "no message"
keys r
wait_for "Reply Options" || fail "R did not ask for the reply options"
keys Enter
wait_for "Message Reply Options" || fail "no header dialog after the editor"
screen | grep -qF "Newsgroups : comp.os.linux.misc,comp.os.linux.setup" ||
    fail "the newsgroups of the message were not prepared"
keys Enter
wait_gone "Message Reply Options" || fail "OK did not close the header dialog"
keys Escape
wait_for "Newsgroup: comp.os.linux.misc" || fail "Esc did not go back to the list"
keys Escape
wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
keys Escape
zipped "after the reply"
wait_for "F3 New Packet" || fail "Esc did not end the reading"

[ "$(ls "$w" | tr '\n' ' ')" = "R0.MSG REPLIES " ] || fail "the archive holds $(ls "$w")"
[ "$(cat "$w/REPLIES")" = "$(printf 'R0\tnews\tBn')" ] || fail "REPLIES: $(cat -A "$w/REPLIES")"
news=$(entries "$w/R0.MSG" | plain_ids) || fail "R0.MSG is not a run of whole entries with IDs"
[ "$(grep -c '^=== ' <<<"$news")" = 1 ] || fail "R0.MSG does not hold one entry"
expected_news="Newsgroups: comp.os.linux.misc,comp.os.linux.setup
Subject: Re: 2.0.0 won't compile: as86: Command not found
References: <3gabxc\$000@news.dialup.example.net>
Message-ID: <ID>
Lines: 16

In <3gabxc\$000@news.dialup.example.net>, tharlan@dialup.example.net (Tom Harlan) wrote:"
[ "$(sed -n 2,8p <<<"$news")" = "$expected_news" ] || fail "the news entry's header: $news"
[ "$(tail -n 2 <<<"$news")" = "Added line one.
Added line two." ] || fail "the editor's lines are not the end of the entry"
len=$(entries "$w/R0.MSG" | sed -n "s/^=== //p")
[ "$len" = $(($(stat -c %s "$w/R0.MSG") - 4)) ] || fail "the length is not the rest of the file"
ls "$work/work" | grep -q '^reply' && fail "a temporary reply file was left: $(ls "$work/work")"

# F7: a new mail.
keys F7
wait_for "To      :" || fail "F7 did not show the mail header dialog"
keys "ann@example.com" Tab "Hello Ann" Enter
wait_gone "To      :" || fail "OK did not close the mail header dialog"
zipped "after Send Mail"
[ "$(cat "$w/REPLIES")" = "$(printf 'R0\tnews\tBn\nR1\tmail\tbn')" ] || fail "REPLIES after mail"
mail=$(entries "$w/R1.MSG" | plain_ids) || fail "R1.MSG is not a run of whole entries with IDs"
[ "$mail" = "=== 98
To: ann@example.com
Subject: Hello Ann
Message-ID: <ID>
Lines: 2

Added line one.
Added line two." ] || fail "the mail entry: $mail"

# Q in the chooser: an order for uqwk, written when the reading ends.
keys F4
wait_for "Newsgroups" || fail "no chooser"
keys q
wait_for "UQwk Commands:" || fail "Q did not open the Uqwk Commands dialog"
keys "alt.test" Tab Tab Tab Tab Down Down
wait_for "(•) All available" || fail "Down did not choose All available"
keys Enter
wait_gone "UQwk Commands:" || fail "OK did not close the Uqwk Commands dialog"
keys Escape
zipped "after the orders"
wait_for "F3 New Packet" || fail "Esc did not end the reading"
orders=$(entries "$w/R2.MSG" | plain_ids) || fail "R2.MSG is not a run of whole entries with IDs"
[ "$orders" = "=== 56
To: UQWK
Message-ID: <ID>

SUBSCRIBE alt.test
ALLGROUPS" ] || fail "the command message: $orders"
[ "$(cat "$w/REPLIES")" = "$(printf 'R0\tnews\tBn\nR1\tmail\tbn\nR2\tmail\tbn')" ] ||
    fail "REPLIES after the orders"

# F8 reads the three areas back, every reply unread.
keys F8
wait_for "Newsgroups" || fail "F8 did not show the reply areas"
screen | grep -qF "1 news" || fail "no news area"
[ "$(screen | grep -cF "1 mail")" = 2 ] || fail "not two mail areas"
keys Enter
wait_for "Newsgroup: news" || fail "the news area did not open"
screen | grep -qF "16 2.0.0 won't compile" || fail "the reply is not listed unread"
keys Enter
wait_for "Added line two." || fail "the reply's text is not shown"
keys Escape
wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
keys Escape
wait_for "F3 New Packet" || fail "Esc did not end the review"
screen | grep -qF "Replies zipped" && fail "a review without changes packed the replies again"
keys Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
