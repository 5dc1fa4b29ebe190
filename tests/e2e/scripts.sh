#!/usr/bin/env bash
# Mail in many scripts in a real terminal at 80 and 132 columns: a packet of one mail area made
# here, one message per script and charset (subjects and names as encoded words). Each list row,
# header panel and first body row shows the text decoded, no U+FFFD anywhere, and every row ends
# exactly at the window's frame, also under a dialog drawn over rows of wide characters. Find
# with a key typed in capitals finds a word of a quoted-printable body.
set -u
. "$(dirname "$0")/lib.sh"
prog=$1
prepare=$2

# subject | author | first body line | charset | transfer encoding; the subject and author are
# stored as encoded words in the charset named last. "Café" is typed apart, a letter then its
# accent, as text from many systems is.
cat > "$work/messages" <<'LIST'
Re: 会议纪要 😀|王小明|會議紀要：明天上午十點開會|big5|8bit|UTF-8
日本語のテスト|山田太郎|こんにちは、世界の皆さん|iso-2022-jp|7bit|ISO-2022-JP
予定表|佐藤花子|カタカナ表示の確認です|shift_jis|8bit|Shift_JIS
안녕하세요|김민수|한국어 본문입니다|utf-8|quoted-printable|UTF-8
Лорем ипсум|Иван Петров|Привет, мир|koi8-r|8bit|KOI8-R
Отчёт|Мария|Здравствуйте, коллеги|windows-1251|8bit|windows-1251
Добрый день|Олег|Добрый день всем|iso-8859-5|8bit|ISO-8859-5
Ça va|Zoë Smith|Smart “quotes” – dash|windows-1252|8bit|windows-1252
Café|Hervé|La langue française, café crème|utf-8|quoted-printable|UTF-8
Coffee ☕ time|Ann|Emoji: 😀 ☕ done|||
LIST

python3 - "$work/messages" "$work/SCRIPTS.ZIP" <<'PY' || fail "the packet could not be made"
import base64, quopri, struct, sys, zipfile
def word(text, charset):
    return '=?%s?B?%s?=' % (charset, base64.b64encode(text.encode(charset)).decode())
out = b''
for i, line in enumerate(open(sys.argv[1], encoding='utf-8').read().splitlines()):
    subject, author, body, charset, encoding, wordset = line.split('|')
    head = 'From: %s <m%d@example.org>\nTo: reader@example.org\n' % (
        word(author, wordset) if wordset else author, i)
    head += 'Subject: %s\nDate: Mon, %d Jun 1996 10:00:00 +0000\n' % (
        word(subject, wordset) if wordset else subject, i + 1)
    raw = (body + '\n').encode(charset or 'utf-8')
    if charset:
        head += 'MIME-Version: 1.0\nContent-Type: text/plain; charset=%s\n' % charset
        head += 'Content-Transfer-Encoding: %s\n' % encoding
        if encoding == 'quoted-printable':
            raw = quopri.encodestring(raw)
    text = ('From m%d@example.org Mon Jun  1 10:00:00 1996\n' % i).encode()
    text += head.encode() + b'\n' + raw
    out += struct.pack('>I', len(text)) + text
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    z.writestr('AREAS', '0000001\tScripts\tbn\n')
    z.writestr('0000001.MSG', out)
PY

# Each row of the window (from its top frame to its bottom one) must take exactly the
# terminal's columns: a wide character takes two, a mark none.
rows_fit() {
    screen | python3 -c '
import sys, unicodedata
columns = int(sys.argv[1])
def width(text):
    w = 0
    for c in text:
        if unicodedata.combining(c) or unicodedata.category(c) in ("Mn", "Me", "Cf"):
            continue
        w += 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
    return w
lines = sys.stdin.read().split("\n")
framed = [l for l in lines[1:23] if l.startswith(("\u2554", "\u2551", "\u255a"))]
bad = [l for l in framed if width(l) != columns]
if not framed or bad:
    print("rows not ending at the frame:", *bad, sep="\n")
    sys.exit(1)
' "$1"
}
no_replacement() { ! screen | grep -qF $'\xEF\xBF\xBD'; }
escape() {
    keys Escape
    sleep 0.2
}

for columns in 80 132; do
    # A packet of its own for each width: nothing read yet.
    dir=$work/at$columns
    mkdir -p "$dir"
    "$prepare" "$dir" "$work/SCRIPTS.ZIP" || fail "the packet could not be prepared"
    cp "$prog" "$dir/kelvara"
    run_in_tmux "cd '$dir' && ./kelvara; echo exit=\$?; sleep 30" "$columns"
    wait_for "F4 Read Mail" || fail "no main screen at $columns columns"
    keys F4
    wait_for "Scripts" || fail "F4 did not show the area chooser"
    keys Enter
    wait_for "Newsgroup: Scripts" || fail "Enter did not open the list at $columns columns"
    while IFS='|' read -r subject author body _; do
        listed=${subject#Re: } # the list shows a reply's subject without its "Re: "
        wait_for "$listed" || fail "the list does not show \"$listed\" at $columns columns"
        screen | grep -F -- "$listed" | grep -qF -- "$author" ||
            fail "the row of \"$subject\" does not show \"$author\" at $columns columns"
    done < "$work/messages"
    no_replacement || fail "U+FFFD in the list at $columns columns"
    rows_fit "$columns" || fail "a list row does not end at the frame at $columns columns"

    # The search dialog drawn over the rows: no half character at its edges.
    keys f
    wait_for "Search Messages" || fail "F did not open the search dialog"
    no_replacement || fail "U+FFFD under the search dialog at $columns columns"
    rows_fit "$columns" || fail "a row under the dialog is cut at $columns columns"
    keys -l "FRANÇAISE"
    keys Enter
    wait_for "Matches in: Scripts" || fail "Find did not find the quoted-printable word"
    screen | grep -qF "Hervé" || fail "the match is not the message of the word"
    screen | grep -qF "Coffee" && fail "a message without the word matched"
    escape
    wait_for "Newsgroup: Scripts" || fail "Esc did not go back to the list from the matches"

    # Every message in turn: its header panel and first body row.
    for n in $(seq 10); do
        keys Home
        for _ in $(seq 2 "$n"); do keys Down; done
        keys Enter
        wait_for "Message $(printf '%4d' "$n") of 10" || fail "message $n did not open"
        found=
        while IFS='|' read -r subject author body _; do
            screen | grep -qF -- "Subject: $subject" || continue
            found=1
            screen | grep -qF -- "From: $author <" || fail "the header does not show \"$author\""
            screen | grep -qF -- "$body" || fail "the body does not start \"$body\""
        done < "$work/messages"
        [ -n "$found" ] || fail "message $n shows no expected subject at $columns columns"
        no_replacement || fail "U+FFFD in message $n at $columns columns"
        rows_fit "$columns" || fail "a row of message $n does not end at the frame"
        escape
        if [ "$n" -lt 10 ]; then
            wait_for "Newsgroup: Scripts" || fail "Esc did not go back from message $n"
        fi
    done
    # Leaving the last unread message offers to start over; Esc leaves the session then.
    sleep 0.3
    if screen | grep -qF "start over?"; then
        escape
    else
        wait_for "Newsgroup: Scripts" || fail "Esc did not go back to the list"
        escape
        wait_for "Newsgroups" || fail "Esc did not go back to the chooser"
        escape
    fi
    wait_for "F3 New Packet" || fail "Esc did not leave the session"
    escape
    wait_for "exit=0" || fail "the program did not end at $columns columns"
done
echo PASS
