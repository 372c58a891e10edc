#!/usr/bin/env bash
# Builds the Debian package build/package/quillon_VERSION_amd64.deb: the release build laid out
# as installed (/usr), then cpack. Needs what scripts/setup.sh installs (dpkg-dev, help2man).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/package
# The tested optimisation without the debug information, which would carry the build's paths.
# The folders of the plug-in bundles are relative to /usr here (strings, so that CMake does not
# make them absolute from the current folder).
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_BUILD_BENCH=OFF -DVARNEL_WERROR=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO='-O2 -DNDEBUG' -DCMAKE_CXX_FLAGS_RELWITHDEBINFO='-O2 -DNDEBUG' \
    -DVARNEL_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr -DLV2_INSTALL_DIR:STRING=lib/lv2 \
    -DVST3_INSTALL_DIR:STRING=lib/vst3 -DCLAP_INSTALL_DIR:STRING=lib/clap >/dev/null
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/quillon_*_amd64.deb
