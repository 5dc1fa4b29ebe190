#!/usr/bin/env bash
# The whole loop on one machine, with the real programs and private servers: kelvara-sync fetch,
# New Packet, a news reply and a mail reply (both quoted), a new article, an order; the reading
# ends and the reply archive is packed; kelvara-sync send; then the article is on the news
# server with its References, the mail in the SMTP server's store, the order in the .newsrc, and
# the next packet starts with an empty reply packet.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2
sync=$(dirname "$prog")/kelvara-sync
here_servers=$(cd "$(dirname "$0")/../servers" && pwd)
. "$here_servers/lib.sh"
trap 'servers_down; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

servers_up || fail "the servers did not start"
make_setups "$work" "$prepare"
[ -f "$work/KELVARA.CFG" ] || fail "the scratch area could not be prepared"
cp "$prog" "$work/kelvara"
printf 'kelvara.test.loop:\n' >"$work/cfg/newsrc"
cat >"$work/editor.sh" <<'SCRIPT'
#!/bin/sh
printf 'Written in the loop.\n' >> "$1"
SCRIPT
chmod +x "$work/editor.sh"

add_group kelvara.test.loop
add_group kelvara.test.other
printf 'Path: origin\nFrom: Poster <poster@example.org>\nNewsgroups: kelvara.test.loop\nSubject: Bridges of the Danube\nMessage-ID: <loop1@example.org>\nDate: Sun, 13 Dec 2026 09:00:00 +0000\n\nHow many are there?\n' |
    post_article
printf 'From: Ann <ann@example.org>\nTo: kuser@localhost\nSubject: Lunch on Friday\nMessage-ID: <ann1@example.org>\nDate: Sun, 13 Dec 2026 08:00:00 +0000\n\nSee you there.\n' |
    add_mail

sync_run() { # command, expected status
    "$sync" --setup "$work/KELVARA.CFG" --config "$work/cfg/sync.conf" "$1" >"$work/out" 2>&1
    local got=$?
    [ "$got" = "$2" ] || fail "kelvara-sync $1: exit status $got, expected $2: $(cat "$work/out")"
}
# Subject and Message-ID of every article of the loop's group, as the server has them.
list_group() {
    /usr/bin/python3 - "$NNTP_PORT" >"$work/overview" <<'PY' || fail "the group cannot be listed"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
f = s.makefile("rwb")
f.readline()
f.write(b"GROUP kelvara.test.loop\r\n"); f.flush()
answer = f.readline().split()
for n in range(int(answer[2]), int(answer[3]) + 1):
    f.write(b"HEAD %d\r\n" % n); f.flush()
    if f.readline()[:3] != b"221": continue
    while True:
        line = f.readline()
        if line == b".\r\n": break
        if line.lower().startswith((b"subject:", b"message-id:")): sys.stdout.buffer.write(line.replace(b"\r\n", b"\n"))
PY
}

sync_run fetch 0
[ -f "$work/download/NEWS0001.ZIP" ] || fail "no NEWS0001.ZIP"

run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 60"
wait_for "F4 Read Mail" || fail "no main screen"
set_editor "$work/editor.sh"

read_packet NEWS0001.ZIP
wait_for "    1 INBOX" || fail "the mail area is not listed"
wait_for "    1 kelvara.test.loop" || fail "the group is not listed"

# A mail reply, quoted.
keys Enter
wait_for "Lunch on Friday" || fail "the mail is not in the INBOX area"
keys Enter
wait_for "See you there." || fail "the mail's text is not shown"
keys r
wait_for "Reply Options" || fail "R did not ask for the reply options"
# A reply in the mail area starts as Mail.
wait_for "(•) Mail" || fail "the reply options do not start on Mail"
keys Enter
wait_for "To      :" || fail "no mail header dialog after the editor"
screen | grep -qF "ann@example.org" || fail "the mail reply is not addressed to Ann"
keys Enter
wait_gone "To      :" || fail "OK did not close the mail header dialog"
keys Escape
wait_for "Uqwk Cmds" || fail "Esc did not go back to the chooser"

# A new article to the group and an order to subscribe to another one, from the chooser.
settle
keys Down e
wait_for "Newsgroups :" || fail "E did not open the news header dialog"
screen | grep -qF "Newsgroups : kelvara.test.loop" || fail "the new article's newsgroup was not prepared"
keys Tab "A new thread from the loop" Enter
wait_gone "Newsgroups :" || fail "OK did not close the header dialog of the new article"
keys q
wait_for "UQwk Commands:" || fail "Q did not open the orders dialog"
keys "kelvara.test.other" Enter
wait_gone "UQwk Commands:" || fail "OK did not close the orders dialog"

# A news reply, quoted, to the last message of the packet: Esc then ends the reading.
settle
keys Enter
wait_for "Bridges of the Danube" || fail "the article is not listed"
keys Enter
wait_for "How many are there?" || fail "the article's text is not shown"
keys r
wait_for "Reply Options" || fail "R did not ask for the reply options"
keys Enter
wait_for "Newsgroups :" || fail "no news header dialog after the editor"
screen | grep -qF "Newsgroups : kelvara.test.loop" || fail "the reply's newsgroup was not prepared"
keys Enter
wait_gone "Newsgroups :" || fail "OK did not close the news header dialog"
keys Escape
wait_for "start over?" || fail "the last message of the packet did not ask to start over"
keys Escape
wait_for "Replies zipped into" || fail "the replies were not packed when the reading ended"
keys Enter
wait_for "F3 New Packet" || fail "the reading did not end"
archives=$(ls "$work/upload")
[ "$(wc -w <<<"$archives")" = 1 ] || fail "the upload directory holds: $archives"

sync_run send 0
[ -z "$(ls "$work/upload" | grep -v '^sent$')" ] || fail "the archive stayed: $(ls "$work/upload"; cat "$work/out")"
[ -f "$work/upload/sent/$archives" ] || fail "the archive is not in sent/"

# Every news entry is on the server once, the reply with References ending in the article's ID.
news=$(unzip -p "$work/upload/sent/$archives" R0.MSG | grep -ac '^Subject: ')
[ "$news" = 2 ] || fail "the archive holds $news news entries"
list_group
[ "$(grep -c '^Subject: Re: Bridges of the Danube$' "$work/overview")" = 1 ] || fail "the reply is not on the server once: $(cat "$work/overview")"
[ "$(grep -c '^Subject: A new thread from the loop$' "$work/overview")" = 1 ] || fail "the new article is not on the server once"
reply_id=$(grep -A1 '^Subject: Re: Bridges' "$work/overview" | sed -n 's/^Message-I[Dd]: //p')
[ -n "$reply_id" ] || reply_id=$(grep -B1 '^Subject: Re: Bridges' "$work/overview" | sed -n 's/^Message-I[Dd]: //p')
server_article "$reply_id" >"$work/reply" || fail "no article $reply_id on the server"
grep -q '^References: .*<loop1@example.org>$' "$work/reply" || fail "the reply's References: $(cat "$work/reply")"
grep -q '^From: Kay User <kuser@example.org>$' "$work/reply" || fail "the reply's From: $(cat "$work/reply")"
grep -q '^Written in the loop.$' "$work/reply" || fail "the editor's line is not in the reply"
grep -qx ": How many are there?" "$work/reply" || fail "the reply does not quote the article: $(cat "$work/reply")"

# The mail is in the SMTP server's store once, to Ann.
[ "$(smtp_count)" = 1 ] || fail "the SMTP store holds $(smtp_count) messages"
smtp_message 1 | tr -d '\r' >"$work/mail"
grep -q '^To: .*ann@example.org' "$work/mail" || fail "the mail's To: $(cat "$work/mail")"
grep -qx 'Subject: Re: Lunch on Friday' "$work/mail" || fail "the mail's Subject: $(cat "$work/mail")"
grep -qx 'From: Kay User <kuser@example.org>' "$work/mail" || fail "the mail's From: $(cat "$work/mail")"
[ "$(smtp_recipients 1)" = ann@example.org ] || fail "the mail's recipients: $(smtp_recipients 1)"
grep -qx ": See you there." "$work/mail" || fail "the mail does not quote Ann's: $(cat "$work/mail")"

# The order: the other group is read from now on.
grep -q '^kelvara.test.other:' "$work/cfg/newsrc" || fail "newsrc after the order: $(cat "$work/cfg/newsrc")"

# A second send finds nothing to do and sends nothing twice.
sync_run send 0
list_group
[ "$(grep -c '^Subject: Re: Bridges' "$work/overview")" = 1 ] || fail "sent twice"
[ "$(smtp_count)" = 1 ] || fail "the mail went twice"

# The next packet brings the posted articles, and the reading starts with no replies.
printf 'Path: origin\nFrom: Poster <poster@example.org>\nNewsgroups: kelvara.test.other\nSubject: In the other group\nMessage-ID: <other1@example.org>\nDate: Sun, 13 Dec 2026 11:00:00 +0000\n\nHello.\n' |
    post_article
sync_run fetch 0
[ -f "$work/download/NEWS0002.ZIP" ] || fail "no second packet: $(cat "$work/out")"
read_packet NEWS0002.ZIP
wait_for "kelvara.test.other" || fail "the subscribed group is not in the next packet"
wait_for "    2 kelvara.test.loop" || fail "the two posted articles are not in the next packet"
keys Escape
wait_for "F4 Read Mail" || fail "Esc did not leave the chooser"
for f in REPLIES R0.MSG R1.MSG R2.MSG; do
    [ -e "$work/work/$f" ] && fail "the reply packet still holds $f"
done
keys Escape
wait_for "exit=0" || fail "Esc did not end the program"
echo PASS
