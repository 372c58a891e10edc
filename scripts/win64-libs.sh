#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian's own source packages into a
# prefix for the mingw-w64 toolchain (cmake/mingw-w64.cmake): FreeType, libpng (on the zlib of
# Debian's mingw package), GoogleTest, libsndfile for quillon.exe with the codecs it uses (libogg,
# libvorbis, libFLAC, libopus), and Anti-Grain Geometry from the copy that Debian's mapnik sources
# carry. Nothing comes from anywhere but Debian's archive.
#
# Usage: scripts/win64-libs.sh [ROOT]   (default build/win64-libs; the prefix is ROOT/prefix)
# JOBS limits the parallel compilers (default: the number of processors).
# A library already built (its stamp in the prefix names the same source version, and for
# libsndfile the same codecs) is skipped, also in a copy of ROOT made elsewhere.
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

# A stamp holds the source folders' names, not their paths, so that a copy of ROOT stays built.
built() { [ -f "$prefix/.stamp-$1" ] && [ "$(cat "$prefix/.stamp-$1")" = "$(basename -a $2)" ]; }
stamp() { basename -a $2 > "$prefix/.stamp-$1"; }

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

# The codecs with their own build system and the options of Debian's packages (debian/rules),
# so that quillon.exe encodes and decodes as Debian's libraries do on Linux: the same flags that
# decide floating-point results (libvorbis' configure gives Linux, not Windows, -ffast-math).
# A patch of Debian's touches a Makefile.am, which would make the build run automake: the
# generated files in the sources are used as they are.
autotools_library() {
    local name=$1 src=$2 cflags=$3
    shift 3
    local out=$root/build/$name
    rm -rf "$out" && mkdir -p "$out"
    (cd "$out" && "$src/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" \
        --enable-static --disable-shared CC=x86_64-w64-mingw32-gcc-posix \
        CFLAGS="-g -O2 -msse2 -mfpmath=sse $cflags" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" \
        PKG_CONFIG_PATH= "$@") >"$out.log" 2>&1 || { tail -40 "$out.log" >&2; return 1; }
    local keep=(ACLOCAL=: AUTOMAKE=: AUTOCONF=: AUTOHEADER=:)
    (make -C "$out" -j "$jobs" "${keep[@]}" && make -C "$out" install "${keep[@]}") \
        >>"$out.log" 2>&1 || { tail -40 "$out.log" >&2; return 1; }
}

codecs=
src=$(fetch libogg)
codecs+=" $src"
if ! built libogg "$src"; then
    echo "win64-libs: libogg" >&2
    autotools_library libogg "$src" ""
    stamp libogg "$src"
fi

src=$(fetch libvorbis)
codecs+=" $src"
if ! built libvorbis "$src"; then
    echo "win64-libs: libvorbis" >&2
    autotools_library libvorbis "$src" "-ffast-math -mno-ieee-fp -D_REENTRANT" --with-pic \
        --disable-docs --disable-examples --disable-oggtest
    stamp libvorbis "$src"
fi

src=$(fetch flac)
codecs+=" $src"
if ! built flac "$src"; then
    echo "win64-libs: libFLAC" >&2
    autotools_library flac "$src" "" --disable-rpath --disable-xmms-plugin --enable-sse \
        --disable-cpplibs --disable-programs --disable-examples --disable-doxygen-docs \
        --disable-stack-smash-protection --disable-fortify-source --disable-oggtest
    stamp flac "$src"
fi

src=$(fetch opus)
codecs+=" $src"
if ! built opus "$src"; then
    echo "win64-libs: libopus" >&2
    # Its configure adds _FORTIFY_SOURCE unless set, whose checks mingw-w64 has in libssp only.
    autotools_library opus "$src" "-D_FORTIFY_SOURCE=0" --enable-custom-modes --disable-doc \
        --disable-extra-programs --disable-stack-protector
    stamp opus "$src"
fi

src=$(fetch libsndfile)
if ! built libsndfile "$src $codecs"; then
    # With the Xiph codecs (FLAC, Ogg Vorbis, Opus), linked statically, hence FLAC__NO_DLL;
    # without MPEG.
    echo "win64-libs: libsndfile" >&2
    cmake_library libsndfile "$src" -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
        -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
        -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
    grep -q "HAVE_EXTERNAL_XIPH_LIBS 1" "$root/build/libsndfile/src/config.h" ||
        { echo "win64-libs: libsndfile found no codecs" >&2; exit 1; }
    stamp libsndfile "$src $codecs"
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
# The prefix holds static libraries only, so what a library needs privately (its libraries and
# its packages) is for every user.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
    for field in Libs Requires; do
        private=$(sed -n "s/^$field.private:[[:space:]]*//p" "$pc")
        [ -n "$private" ] || continue
        grep -q "^$field:" "$pc" || echo "$field:" >>"$pc"
        sed -i -e "s|^\($field:.*\)$|\1 $private|" -e "s/^$field.private:.*/$field.private:/" "$pc"
    done
done
echo "win64-libs: libraries in $prefix" >&2
