#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian's own source packages into a
# prefix for the mingw-w64 toolchain (cmake/mingw-w64.cmake): FreeType, libpng (on the zlib of
# Debian's mingw package), GoogleTest, libsndfile for quillon.exe, and Anti-Grain Geometry from
# the copy that Debian's mapnik sources carry. Nothing comes from anywhere but Debian's archive.
#
# Usage: scripts/win64-libs.sh [ROOT]   (default build/win64-libs; the prefix is ROOT/prefix)
# JOBS limits the parallel compilers (default: the number of processors).
# A library already built (its stamp in the prefix names the same source version) is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
root=$(realpath -m "${1:-build/win64-libs}")
prefix=$root/prefix
jobs=${JOBS:-$(nproc)}
toolchain=$repo/cmake/mingw-w64.cmake
mkdir -p "$root/src" "$root/build" "$prefix"

# Extracts a source package into ROOT/src/NAME-VERSION and prints that folder. The security
# suite's newest version may be missing from a snapshot of the archive, so older versions are
# tried too.
fetch() {
    local package=$1 dir version
    for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -Vru); do
        dir=$root/src/$package-$version
        if [ -f "$dir/.extracted" ]; then
            echo "$dir"
            return
        fi
        rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
        if (cd "$dir.tmp" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
            rm -rf "$dir"
            mv "$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir"
            rm -rf "$dir.tmp"
            touch "$dir/.extracted"
            echo "$dir"
            return
        fi
        rm -rf "$dir.tmp"
    done
    echo "win64-libs: cannot get the source of $package" >&2
    return 1
}

built() { [ -f "$prefix/.stamp-$1" ] && [ "$(cat "$prefix/.stamp-$1")" = "$2" ]; }
stamp() { echo "$2" > "$prefix/.stamp-$1"; }

cmake_library() {
    local name=$1 src=$2
    shift 2
    rm -rf "$root/build/$name"
    cmake -S "$src" -B "$root/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVARNEL_WIN64_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
        >"$root/build/$name.log" 2>&1 || { cat "$root/build/$name.log" >&2; return 1; }
    cmake --build "$root/build/$name" -j "$jobs" >>"$root/build/$name.log" 2>&1 \
        || { tail -40 "$root/build/$name.log" >&2; return 1; }
    cmake --install "$root/build/$name" >/dev/null
}

# zlib is Debian's libz-mingw-w64-dev; libpng's and FreeType's pkg-config files name it.
if [ ! -f "$prefix/lib/pkgconfig/zlib.pc" ]; then
    mkdir -p "$prefix/lib/pkgconfig"
    cat > "$prefix/lib/pkgconfig/zlib.pc" <<'PC'
prefix=/usr/x86_64-w64-mingw32
Name: zlib
Description: zlib from Debian's mingw-w64 package
Version: 1.2.13
Libs: -L${prefix}/lib -lz
Cflags: -I${prefix}/include
PC
fi

src=$(fetch libpng1.6)
if ! built libpng "$src"; then
    echo "win64-libs: libpng" >&2
    cmake_library libpng "$src" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
        -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
    stamp libpng "$src"
fi

src=$(fetch freetype)
if ! built freetype "$src"; then
    echo "win64-libs: FreeType" >&2
    cmake_library freetype "$src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON
    stamp freetype "$src"
fi

src=$(fetch googletest)
if ! built googletest "$src"; then
    echo "win64-libs: GoogleTest" >&2
    cmake_library googletest "$src" -Dgtest_disable_pthreads=OFF
    stamp googletest "$src"
fi

src=$(fetch libsndfile)
if ! built libsndfile "$src"; then
    # Without the external codecs (FLAC, Ogg, Vorbis, Opus, MPEG): WAV, AIFF and the other
    # uncompressed containers.
    echo "win64-libs: libsndfile" >&2
    cmake_library libsndfile "$src" -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
        -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
    stamp libsndfile "$src"
fi

# Anti-Grain Geometry 2.4 from mapnik's deps/agg, compiled against Debian's own AGG headers
# (libagg-dev), which the build includes too. Only the core: mapnik's agg_pixfmt_rgba.cpp is
# mapnik's compositing and needs mapnik and Boost, and the font adapter is replaced by our
# FreeType code. The line removed defines a member that Debian's header no longer declares.
src=$(fetch mapnik)
if ! built agg "$src"; then
    echo "win64-libs: Anti-Grain Geometry" >&2
    out=$root/build/agg
    rm -rf "$out" && mkdir -p "$out" "$prefix/lib"
    for file in "$src"/deps/agg/src/agg_*.cpp; do
        base=$(basename "$file" .cpp)
        [ "$base" = agg_pixfmt_rgba ] && continue
        sed '/^const trans_affine trans_affine::identity;$/d' "$file" > "$out/$base.cpp"
        echo "$out/$base.cpp"
    done | xargs -P "$jobs" -I{} x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -msse2 \
        -mfpmath=sse -ffp-contract=off -isystem /usr/include/agg2 -c {} -o {}.o
    rm -f "$prefix/lib/libagg.a"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libagg.a" "$out"/*.o
    stamp agg "$src"
fi
# The prefix holds static libraries only, so what a library needs privately is for every user.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
    private=$(sed -n 's/^Libs.private:[[:space:]]*//p' "$pc")
    if [ -n "$private" ]; then
        sed -i -e "s|^\(Libs:.*\)$|\1 $private|" -e 's/^Libs.private:.*/Libs.private:/' "$pc"
    fi
done
echo "win64-libs: libraries in $prefix" >&2
