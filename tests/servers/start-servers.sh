#!/usr/bin/env bash
# Starts a private IMAP server (dovecot), NNTP server (INN) and SMTP server (aiosmtpd) on free
# loopback ports, with all their files in the given directory, for the tests of kelvara-sync. Writes DIR/servers.env
# (ports, user, password, certificate paths) for the tests to source; stop-servers.sh DIR stops
# them. The IMAP server has a test user with an INBOX; the NNTP server has no groups yet
# (add-group and post-article in servers.env add them).
#   dovecot: 127.0.0.1 IMAP (login over plain text accepted, STARTTLS offered), 127.0.0.2
#            IMAPS with a certificate for "localhost", and 127.0.0.1 IMAPS on a third port with
#            a certificate for another name.
#   INN:     127.0.0.1 NNTP (reading and posting).
#   aiosmtpd: 127.0.0.1 SMTP with STARTTLS (certificate for "localhost") and AUTH required; it
#            keeps what it takes in SMTP_STORE (see smtp-server.py).
set -euo pipefail
dir=${1:?usage: start-servers.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
# A start that fails half way stops what it started.
trap 'status=$?; [ $status -eq 0 ] || "$here/stop-servers.sh" "$dir" --keep; exit $status' EXIT

# Ports the system gives out now; each listener binds its own right away.
free_port() {
    "$py" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# --- certificates: a test authority and two server certificates signed by it ---
pki=$dir/pki
mkdir -p "$pki"
openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=Kelvara Test CA" \
    -keyout "$pki/ca.key" -out "$pki/ca.pem" 2>/dev/null
make_cert() { # name cn san
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$pki/$1.key" \
        -out "$pki/$1.csr" 2>/dev/null
    printf 'subjectAltName=%s\n' "$3" >"$pki/$1.ext"
    openssl x509 -req -in "$pki/$1.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
        -days 3 -extfile "$pki/$1.ext" -out "$pki/$1.pem" 2>/dev/null
}
make_cert good localhost "DNS:localhost,IP:127.0.0.2"
make_cert wrong wrong.example "DNS:wrong.example"

# --- dovecot ---
user=kuser
password='s3cret pass'
imap_port=$(free_port)
imaps_port=$(free_port)
imaps_wrong_port=$(free_port)
dv=$dir/dovecot
mkdir -p "$dv/base" "$dv/state" "$dv/mail"
chown -R nobody:nogroup "$dv/mail"
chmod 755 "$dv" "$dir"
printf '%s:{PLAIN}%s::::::\n' "$user" "$password" >"$dv/passwd"
cat >"$dv/dovecot.conf" <<CONF
base_dir = $dv/base
state_dir = $dv/state
log_path = $dv/dovecot.log
info_log_path = $dv/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <$pki/good.pem
ssl_key = <$pki/good.key
disable_plaintext_auth = yes
auth_mechanisms = plain login
default_internal_user = nobody
default_internal_group = nogroup
default_login_user = nobody
mail_location = maildir:$dv/mail/%u
# Folders nest with '/', as at most providers (a maildir's own default is '.').
namespace inbox {
  inbox = yes
  separator = /
}
first_valid_uid = 1
passdb {
  driver = passwd-file
  args = scheme=PLAIN $dv/passwd
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$dv/mail/%u
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $imap_port
  }
  inet_listener imaps {
    address = 127.0.0.2
    port = $imaps_port
    ssl = yes
  }
}
service anvil {
  chroot =
}
service stats {
  chroot =
}
CONF
# The listener whose certificate names another host lives in a second instance.
sed -e "s|$dv/base|$dv/base2|; s|$dv/state|$dv/state2|; s|good.pem|wrong.pem|; s|good.key|wrong.key|" \
    -e "s|address = 127.0.0.2|address = 127.0.0.1|" \
    -e "s|port = $imap_port|port = 0|; s|port = $imaps_port|port = $imaps_wrong_port|" \
    "$dv/dovecot.conf" >"$dv/dovecot-wrong.conf"
mkdir -p "$dv/base2" "$dv/state2"
dovecot -c "$dv/dovecot.conf"
dovecot -c "$dv/dovecot-wrong.conf"

# --- INN ---
nntp_port=$(free_port)
inn=$dir/inn
mkdir -p "$inn"/{etc,db,spool/articles,spool/overview,spool/incoming/tmp,spool/outgoing,spool/archive,log,run,tmp}
grep -vE '^(domain|port|bindaddress|artcutoff|path[a-z]+|maxartsize|localmaxartsize|pathhost|organization|doinnwatch|nnrpdcheckart|pgpverify|logipaddr):' \
    /etc/news/inn.conf >"$inn/etc/inn.conf"
cat >>"$inn/etc/inn.conf" <<CONF
domain:        localdomain
pathhost:      news.test
organization:  "Kelvara tests"
port:          $nntp_port
bindaddress:   127.0.0.1
artcutoff:     0
maxartsize:    0
localmaxartsize: 0
doinnwatch:    false
pgpverify:     false
logipaddr:     false
nnrpdcheckart: true
pathnews:      /usr/lib/news
patharchive:   $inn/spool/archive
patharticles:  $inn/spool/articles
pathbin:       /usr/lib/news/bin
pathcontrol:   /usr/lib/news/bin/control
pathdb:        $inn/db
pathetc:       $inn/etc
pathfilter:    /etc/news/filter
pathhttp:      $inn/tmp
pathincoming:  $inn/spool/incoming
pathlog:       $inn/log
pathoutgoing:  $inn/spool/outgoing
pathoverview:  $inn/spool/overview
pathrun:       $inn/run
pathspool:     $inn/spool
pathtmp:       $inn/spool/incoming/tmp
CONF
for f in storage.conf expire.ctl distrib.pats moderators control.ctl control.ctl.local \
         innshellvars.local nocem.ctl; do
    [ -f /etc/news/$f ] && cp /etc/news/$f "$inn/etc/"
done
printf 'ME:*::\n' >"$inn/etc/newsfeeds"
: >"$inn/etc/incoming.conf"
cat >"$inn/etc/readers.conf" <<'CONF'
auth "local" {
    hosts: "127.0.0.1, localhost, ::1"
    default: "<local>"
}
access "local" {
    users: "<local>"
    newsgroups: "*"
    access: RPA
}
CONF
printf 'control 0 0 y\ncontrol.cancel 0 0 n\njunk 0 0 y\n' >"$inn/db/active"
: >"$inn/db/active.times"
: >"$inn/db/history"
: >"$inn/db/newsgroups"
chown -R news:news "$inn"
innenv="INNCONF=$inn/etc/inn.conf"
as_news() { su news -s /bin/sh -c "$innenv $*"; }
as_news /usr/lib/news/bin/makedbz -i -o
as_news /usr/lib/news/bin/innd
# ctlinnd answers once innd is up.
for _ in $(seq 100); do
    as_news /usr/lib/news/bin/ctlinnd -t 2 mode >/dev/null 2>&1 && break
    sleep 0.1
done

# --- SMTP ---
smtp_port=$(free_port)
smtp_store=$dir/smtp/store
smtp_user=suser
smtp_password='smtp s3cret'
mkdir -p "$dir/smtp"
setsid "$py" "$here/smtp-server.py" "$smtp_port" "$smtp_store" "$pki/good.pem" "$pki/good.key" \
    "$smtp_user" "$smtp_password" "$dir/smtp/pid" >"$dir/smtp/log" 2>&1 </dev/null &

# --- wait for the greetings ---
greeting() { # port prefix [address]
    "$py" - "$1" "$2" "${3:-127.0.0.1}" <<'PY'
import socket, sys, time
port, prefix, addr = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3]
for _ in range(100):
    try:
        with socket.create_connection((addr, port), timeout=2) as s:
            if s.recv(200).startswith(prefix):
                sys.exit(0)
    except OSError:
        pass
    time.sleep(0.1)
sys.exit(1)
PY
}
greeting "$imap_port" '* OK' || { echo "dovecot did not answer" >&2; exit 1; }
greeting "$nntp_port" '200' || { echo "INN did not answer" >&2; cat "$inn/log/"* >&2; exit 1; }
greeting "$smtp_port" '220' || { echo "the SMTP server did not answer" >&2; cat "$dir/smtp/log" >&2; exit 1; }

cat >"$dir/servers.env" <<ENV
SERVERS_DIR=$dir
IMAP_PORT=$imap_port
IMAPS_PORT=$imaps_port
IMAPS_WRONG_PORT=$imaps_wrong_port
IMAP_USER=$user
IMAP_PASSWORD='$password'
NNTP_PORT=$nntp_port
CA_CERT=$pki/ca.pem
MAILDIR=$dv/mail/$user/Maildir
INNCONF=$inn/etc/inn.conf
SMTP_PORT=$smtp_port
SMTP_STORE=$smtp_store
SMTP_USER=$smtp_user
SMTP_PASSWORD='$smtp_password'
ENV
echo "servers up in $dir: imap $imap_port, imaps 127.0.0.2:$imaps_port, nntp $nntp_port, smtp $smtp_port"
