# Sourced by test.sh and start.sh: installs the Debian packages the build and the tests need
# (clang-format and python3 check the code's layout, groff the manual page, dpkg-dev finds the
# Debian package's library dependencies, lintian checks the package). kelvara-sync is built on
# libetpan and OpenSSL (with Cyrus SASL's modules for SMTP AUTH); its tests run a private dovecot,
# INN and aiosmtpd.
packages=(cmake g++ ninja-build pkg-config libncurses-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev libgmime-3.0-dev libutf8proc-dev clang clang-format libclang-rt-14-dev
          zip unzip tmux python3 groff-base dpkg-dev libetpan-dev libssl-dev openssl dovecot-imapd
          inn2 libsasl2-modules python3-aiosmtpd lintian)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # The servers' packages must not start their services on the standard ports: the tests
    # start their own.
    own_policy=
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
        chmod 755 /usr/sbin/policy-rc.d
        own_policy=1
    fi
    apt-get update -q
    # INN's configuration fails on a host name without a domain; give it one and finish.
    if ! apt-get install -y -q "${missing[@]}"; then
        if [ -f /etc/news/inn.conf ] && ! grep -q '^domain:' /etc/news/inn.conf; then
            echo 'domain: localdomain' >>/etc/news/inn.conf
        fi
        dpkg --configure -a
    fi
    if [ -n "$own_policy" ]; then rm -f /usr/sbin/policy-rc.d; fi
fi
