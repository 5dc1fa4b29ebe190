#!/usr/bin/env bash
# Today's mail in a real terminal: a new packet replacing one with unread messages asks first
# (No keeps it); a 500-character quoted-printable paragraph reads wrapped at 80 and at 132
# columns and again after the terminal shrinks back, its stored lines unwrapped in the raw view;
# Enter in the Reply Options of a mail area answers by mail, in the thread; F1 tells today's loop.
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
printf 'My answer.\n' >> "$1"
SCRIPT
chmod +x "$work/editor.sh"

# A mail packet of one message: a paragraph of 500 characters sent quoted-printable, in soft
# lines of 60, then a quoted paragraph of 300.
python3 - "$work" <<'PY' || fail "the packet could not be made"
import struct, sys, zipfile
work = sys.argv[1]
def paragraph(n, first):
    words, i = [], 0
    while len(" ".join(words)) < n:
        words.append(chr(ord(first) + i % 20) * (1 + (i * 7) % 11))
        i += 1
    return " ".join(words)[:n].rstrip()
text = paragraph(500, "a")
quoted = "> " + paragraph(300, "k")
def qp(t):
    return "".join(t[i:i + 60] + ("=\n" if i + 60 < len(t) else "\n") for i in range(0, len(t), 60))
msg = ("From: Ann Lee <ann@example.org>\nTo: me@example.org\nSubject: A long paragraph\n"
       "Date: Sun, 13 Dec 2026 09:00:00 +0000\nMessage-ID: <long@example.org>\n"
       "References: <start@example.org>\nMIME-Version: 1.0\n"
       "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
       + qp(text) + qp(quoted) + "The end.\n").encode()
with zipfile.ZipFile(work + "/download/LONG.ZIP", "w") as z:
    z.writestr("AREAS", "0000001\tInbox\tbn\n")
    z.writestr("0000001.MSG", struct.pack(">I", len(msg)) + msg)
open(work + "/paragraph", "w").write(text + "\n" + quoted + "\n")
PY

# The rows a reader expects at a width: words put on a row while they fit, a quoted paragraph's
# later rows after its "> ".
rows() {
    python3 - "$work/paragraph" "$1" <<'PY'
import sys
width = int(sys.argv[2])
for line in open(sys.argv[1]).read().splitlines():
    prefix = "> " if line.startswith("> ") else ""
    row, fresh = prefix, True
    for word in line[len(prefix):].split():
        if not fresh and len(row) + 1 + len(word) > width:
            print(row)
            row, fresh = prefix, True
        row += ("" if fresh else " ") + word
        fresh = False
    print(row)
PY
}
# Every expected row of the width stands on the screen as a row of the window, alone.
shows_wrapped() {
    local width=$1 missing
    wait_for "$(rows "$width" | tail -n 1)" || fail "the last row at $width columns is not shown"
    missing=$(screen | python3 -c '
import sys
shown = {line[1:-1].rstrip() for line in sys.stdin.read().splitlines()}
print("\n".join(row for row in open(sys.argv[1]).read().splitlines() if row not in shown))
' <(rows "$width"))
    [ -z "$missing" ] || fail "at $width columns these rows are not shown: $missing"
}

run_in_tmux "cd '$work' && ./kelvara; echo exit=\$?; sleep 30"
wait_for "F4 Read Mail" || fail "no main screen"
set_editor "$work/editor.sh"

# F1 on the main screen tells today's loop.
keys F1
wait_for "═ Help ═" || fail "F1 opened no help window"
wait_for "kelvara-sync" || fail "the help does not tell kelvara-sync"
screen | grep -qF "uqwk" && fail "the help's first page still speaks of uqwk"
keys Escape
wait_gone "═ Help ═" || fail "help did not close"

# The sample packet is unread: New Packet asks first, and Enter (No) keeps it.
choose_packet LONG.ZIP
wait_for "messages not read yet. Replace" || fail "no question about unread messages"
keys Enter
wait_gone "not read yet" || fail "the question did not close"
settle
screen | grep -qF "Mail successfully unpacked" && fail "No still unpacked the packet"
[ -f "$work/work/KELVARA.DAT" ] && grep -qaF "SAMPLE.ZIP" "$work/work/KELVARA.DAT" ||
    fail "the sample packet is no longer the current one"
# Yes replaces it.
choose_packet LONG.ZIP
wait_for "messages not read yet. Replace" || fail "no question the second time"
keys y
wait_for "Mail successfully unpacked. Delete" || fail "Yes did not unpack the packet"
keys n
wait_for "Read mail now?" || fail "no Read mail now? question"
keys y
wait_for "Inbox" || fail "no area chooser"
keys Enter
wait_for "Newsgroup: Inbox" || fail "no message list"
keys Enter
wait_for "Subject: A long paragraph" || fail "the message is not shown"

# Wrapped at 80 columns (the text 78 wide), at 132 (130), and at 80 again.
shows_wrapped 78
tmux -L "$sock" resize-window -t e2e -x 132 -y 25
shows_wrapped 130
tmux -L "$sock" resize-window -t e2e -x 80 -y 25
shows_wrapped 78
# The raw view keeps the stored lines, unwrapped.
keys v
wait_for "View: message as stored" || fail "V did not show the stored lines"
first=$(head -c 60 "$work/paragraph")
wait_for "║$first=" || fail "the stored first line is not shown as stored"
keys v
wait_for "View: decoded MIME message" || fail "V did not show the decoded text again"

# Enter in the Reply Options of a mail area answers by mail, In-Reply-To the message.
keys r
wait_for "Reply Options" || fail "R did not ask for the reply options"
keys Enter
wait_for "To      :" || fail "Enter did not prepare a mail reply"
screen | grep -qF "Newsgroups :" && fail "Enter prepared a news reply"
keys Enter
wait_gone "Message Reply Options" || fail "OK did not close the header dialog"
[ -f "$work/work/R1.MSG" ] || fail "the reply is not in the mail file: $(ls "$work/work")"
[ ! -f "$work/work/R0.MSG" ] || fail "a news article was written"
grep -qaF "In-Reply-To: <long@example.org>" "$work/work/R1.MSG" || fail "no In-Reply-To"
grep -qaF "References: <start@example.org> <long@example.org>" "$work/work/R1.MSG" ||
    fail "no References ending in the message's ID"

keys Escape
wait_for "Newsgroup: Inbox" || fail "Esc did not go back to the list"
# Esc leaves the list, the area chooser when it comes back, and the reading.
for _ in 1 2 3; do
    keys Escape
    settle
    screen | grep -qF "Replies zipped into" && break
done
wait_for "Replies zipped into" || fail "the replies were not zipped"
keys Enter
wait_for "F3 New Packet" || fail "the reading did not end"
keys Escape
wait_for "exit=0" || fail "the program did not end"
echo PASS
