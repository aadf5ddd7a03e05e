#!/usr/bin/env bash
# Builds the C libraries of the browser build for WebAssembly from Debian's source
# packages (the same versions as the desktop build links), into a cache folder keyed by
# the emscripten version and each library's version, so a second build reuses them.
# Nothing here downloads at build time: `apt-get source` reads Debian's own archive and
# Recast/Detour comes from the shared third-party folder beside the project (or beside
# the checkout this one was cloned from; CATARENA_THIRD_PARTY=DIR names it).
#
# Usage: scripts/web-deps.sh            build what is missing, print the prefix last
#        CATARENA_WEB_DEPS=DIR          cache folder (default ~/.cache/catarena/web-deps)
# One run at a time builds in a cache folder: a second run on the same folder (another
# checkout building the page, a test beside a build) waits for the first to finish.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${CATARENA_JOBS:-$(nproc)}

cache=${CATARENA_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/catarena/web-deps}
emver=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
prefix="$cache/emscripten-$emver"
src="$cache/src"
mkdir -p "$prefix" "$src"

# name:debian-source-package:version[:recipe] (version and recipe are the cache key; the
# recipe goes up when a build_<name> below changes what it builds)
LIBS=(
  sdl2:libsdl2:2.26.5:2
  bullet:bullet:3.24:3
  recast:recastnavigation:1.5.1:2
  sqlite:sqlite3:3.40.1
  freetype:freetype:2.12.1
  harfbuzz:harfbuzz:6.0.0
  harfbuzzpage:harfbuzz:6.0.0
  fribidi:fribidi:1.0.8
  sdl2mixer:libsdl2-mixer:2.6.2
  sdl2image:libsdl2-image:2.6.3
)

log() { echo "web-deps: $*" >&2; }

# Each library's build starts by wiping its build folder, so two runs at once would
# pull the files out from under each other. The lock lives as long as this script
# (and the builds it starts, which inherit it).
exec 9>"$cache/.lock"
if ! flock -n 9; then
  log "another build is using $cache; waiting for it to finish"
  flock 9
  log "the other build has finished; going on"
fi

# Unpacks a Debian source package (patches applied) into $src and prints its folder.
unpack_debian() {
  local package=$1 version=$2 dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$package-$version*" | head -n1)
  if [[ -z "$dir" ]]; then
    (cd "$src" && apt-get source -qq "$package" >/dev/null 2>&1) || {
      log "apt-get source $package failed: scripts/install-deps.sh web adds the deb-src entry"
      return 1
    }
    dir=$(find "$src" -maxdepth 1 -type d -name "$package-$version*" | head -n1)
  fi
  [[ -n "$dir" ]] || { log "no $package $version source found in $src"; return 1; }
  echo "$dir"
}

cmake_lib() {
  local dir=$1
  shift
  local build="$dir/build-wasm"
  rm -rf "$build" # a changed recipe starts from a clean tree
  emcmake cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; return 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -n 30 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1
}

# Only the subsystems the page uses: video (WebGL 2), events, audio, timers, locale; no
# joysticks, haptics, sensors, power or 2D renderer. SDL's configure runs some 300 checks,
# each an emcc compile and link (about 4 minutes on two cores): their answers for this
# emscripten are in scripts/web-deps/ and preseed the cache when the versions match.
build_sdl2() {
  local seed="$root/scripts/web-deps/libsdl2-$1-emscripten-$emver.cmake" preseed=()
  [[ -f "$seed" ]] && preseed=(-C "$seed")
  cmake_lib "$(unpack_debian libsdl2 "$1")" "${preseed[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF
}

# The physics and navigation libraries run every step: built as LLVM bitcode (-flto), so
# the game's link optimises them together with the calls into them.
lto=(-DCMAKE_C_FLAGS=-flto -DCMAKE_CXX_FLAGS=-flto)

# Bullet 2 only (the game links BulletDynamics, BulletCollision and LinearMath): not the
# Bullet 3 and OpenCL libraries.
build_bullet() {
  cmake_lib "$(unpack_debian bullet "$1")" "${lto[@]}" -DBUILD_BULLET3=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET_ROBOTICS_EXTRA=OFF \
    -DBUILD_BULLET_ROBOTICS_GUI_EXTRA=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
}

# Recast/Detour's source package cannot be fetched here: its release tarball lies in the
# shared third-party folder beside the project (CATARENA_THIRD_PARTY overrides). A clone
# made elsewhere looks beside the checkout it was cloned from.
third_party_dirs() {
  [[ -n "${CATARENA_THIRD_PARTY:-}" ]] && echo "$CATARENA_THIRD_PARTY"
  echo "$root/../shared/third-party"
  local origin
  origin=$(git -C "$root" config --get remote.origin.url 2>/dev/null || true)
  origin=${origin#file://}
  [[ -n "$origin" && -d "$origin" ]] && echo "$origin/../shared/third-party"
  return 0
}

build_recast() {
  local tarball="" dir file
  while read -r dir; do
    for file in "$dir"/recastnavigation-"$1"*.tar.gz; do
      [[ -f "$file" ]] && { tarball=$file; break 2; }
    done
  done < <(third_party_dirs)
  [[ -n "$tarball" ]] || { log "Recast/Detour $1 source not found in $(third_party_dirs | tr '\n' ' ')"; return 1; }
  tar -xzf "$tarball" -C "$src"
  cmake_lib "$(find "$src" -maxdepth 1 -type d -name "recastnavigation-$1*" | head -n1)" "${lto[@]}" \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
}

# SQLite's source tree makes its single-file amalgamation with tclsh and the host compiler;
# only that file is compiled for wasm.
build_sqlite() {
  local dir
  dir=$(unpack_debian sqlite3 "$1")
  if [[ ! -f "$dir/bld/sqlite3.c" ]]; then
    mkdir -p "$dir/bld"
    (cd "$dir/bld" && ../configure --disable-tcl >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1) ||
      { log "making sqlite3.c failed (needs tclsh)"; return 1; }
  fi
  local flags=(-O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=2)
  emcc "${flags[@]}" -c "$dir/bld/sqlite3.c" -o "$dir/bld/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/lib/pkgconfig"
  emar rcs "$prefix/lib/libsqlite3.a" "$dir/bld/sqlite3.o"
  cp "$dir/bld/sqlite3.h" "$dir/bld/../src/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$dir/bld/sqlite3.h" "$prefix/include/"
}

build_freetype() {
  cmake_lib "$(unpack_debian freetype "$1")" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# HarfBuzz on its own tables (no FreeType, GLib or ICU): the UI shapes from font bytes.
build_harfbuzz() {
  cmake_lib "$(unpack_debian harfbuzz "$1")" -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
}

# The page's HarfBuzz (libharfbuzz-page.a, beside the whole one): the same source compiled
# as one unit without what the page's text never uses: CFF outlines, variable fonts, AAT
# shaping, colour and bitmap glyphs, vertical text, glyph drawing, the MATH, meta, name
# and style tables, and the debugging and file APIs. The UI's fonts are static TrueType
# (glyf) without morx, fvar, COLR or bitmaps, shaped horizontally, so their shaping is the
# same; some 280 kB less wasm.
build_harfbuzzpage() {
  local dir
  dir=$(unpack_debian harfbuzz "$1")
  local config=(-DHB_NO_CFF -DHB_NO_VAR -DHB_NO_AAT -DHB_NO_COLOR -DHB_NO_BITMAP -DHB_NO_VERTICAL -DHB_NO_DRAW
    -DHB_NO_MATH -DHB_NO_META -DHB_NO_NAME -DHB_NO_STYLE -DHB_NO_METRICS -DHB_NO_OT_FONT_GLYPH_NAMES
    -DHB_NO_FACE_COLLECT_UNICODES -DHB_NO_LAYOUT_COLLECT_GLYPHS -DHB_NO_BUFFER_SERIALIZE -DHB_NO_BUFFER_MESSAGE
    -DHB_NO_BUFFER_VERIFY -DHB_NO_OPEN -DHB_NO_MMAP -DHB_NO_GETENV -DHB_NO_ATEXIT -DHB_NO_ERRNO
    -DHB_DISABLE_DEPRECATED -DHB_NO_MT)
  mkdir -p "$dir/build-page" "$prefix/lib"
  em++ -O3 -DNDEBUG -fno-rtti -fno-exceptions -fno-threadsafe-statics -std=c++11 "${config[@]}" \
    -c "$dir/src/harfbuzz.cc" -o "$dir/build-page/harfbuzz.o"
  rm -f "$prefix/lib/libharfbuzz-page.a"
  emar rcs "$prefix/lib/libharfbuzz-page.a" "$dir/build-page/harfbuzz.o"
}

# FriBidi's release source ships its Unicode tables; autotools builds the library alone.
build_fribidi() {
  local dir
  dir=$(unpack_debian fribidi "$1")
  # --host only tells configure it cross-compiles (its config.sub predates wasm); emcc builds.
  (cd "$dir" && emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" --disable-shared --enable-static >"$dir.log" 2>&1 &&
    emmake make -C lib -j "$jobs" >>"$dir.log" 2>&1 && emmake make -C lib install >>"$dir.log" 2>&1) ||
    { tail -n 30 "$dir.log" >&2; return 1; }
}

build_sdl2mixer() {
  cmake_lib "$(unpack_debian libsdl2-mixer "$1")" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON
}

build_sdl2image() {
  cmake_lib "$(unpack_debian libsdl2-image "$1")" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_INSTALL=ON
}

# Header-only libraries come from their Debian packages; linked into the prefix one by
# one so the wasm build never sees the host's whole /usr/include.
mkdir -p "$prefix/include"
for header_dir in glm nlohmann spdlog fmt CLI; do
  if [[ -d "/usr/include/$header_dir" ]]; then
    ln -sfn "/usr/include/$header_dir" "$prefix/include/$header_dir"
  else
    log "/usr/include/$header_dir missing: scripts/install-deps.sh installs it"
  fi
done

for entry in "${LIBS[@]}"; do
  IFS=: read -r name _ version recipe <<<"$entry"
  stamp="$prefix/.built-$name-$version${recipe:+-r$recipe}"
  [[ -f "$stamp" ]] && continue
  log "building $name $version for wasm"
  start=$SECONDS
  "build_$name" "$version"
  touch "$stamp"
  log "$name $version built in $((SECONDS - start)) s"
done
echo "$prefix"
