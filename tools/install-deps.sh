# Sourced by test.sh and start.sh: installs the Debian packages the build and the tests need
# (clang-format and python3 check the code's layout, groff the manual page, dpkg-dev finds the
# Debian package's library dependencies).
packages=(cmake g++ ninja-build pkg-config libncurses-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev libgmime-3.0-dev libutf8proc-dev clang clang-format libclang-rt-14-dev zip unzip tmux
          python3 groff-base dpkg-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
fi
