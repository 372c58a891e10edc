#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the command line need (clang and
# its runtime libraries for the libFuzzer build; the LV2 headers, liblilv, the LV2 tools and
# Ardour, whose headless Lua tool saves a session with the plug-in, for the LV2 bundle and its
# tests; the CLAP interface headers (in dpf-source; only its clap folder is used) and Qtractor,
# which loads the CLAP plug-in in its test (perl reads its sessions; the sequencer stand-in for
# it includes the kernel's header from linux-libc-dev); mingw-w64 with the posix thread model,
# wine and the source archive entries for the Windows build, whose libraries
# scripts/win64-libs.sh builds from Debian's sources; sndfile-convert for the Opus file that the
# Windows stage decodes).
# Safe to run again: it only calls apt-get when something is missing. Needs root on a new machine.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    libagg-dev libfreetype-dev libfontconfig-dev libpng-dev libsndfile1-dev libcli11-dev
    libx11-dev xvfb xdotool x11-utils imagemagick
    fonts-liberation2 fonts-dejavu-core
    locales binutils help2man
    clang libclang-rt-14-dev clang-format
    lv2-dev liblilv-dev lilv-utils serdi sordi lv2file lv2proc jalv jackd2 libjack-jackd2-dev ardour
    dpf-source qtractor perl linux-libc-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 dpkg-dev xz-utils sndfile-programs
)

# `apt-get source` needs deb-src entries: the same archives and suites as the binary ones.
sources=/etc/apt/sources.list.d/debian.sources
src_sources=/etc/apt/sources.list.d/debian-src.sources
src_added=false
if [ -f "$sources" ] && [ ! -f "$src_sources" ]; then
    echo "setup: adding deb-src entries in $src_sources" >&2
    sed 's/^Types: deb$/Types: deb-src/' "$sources" > "$src_sources"
    src_added=true
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ "$src_added" = true ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale with a decimal comma, for the tests that prove number texts ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating de_DE.UTF-8" >&2
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi
