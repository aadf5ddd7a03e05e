#!/usr/bin/env bash
# Installs the Debian packages catarena builds, runs and tests with, when missing.
# Idempotent and quiet when everything is there; refreshes the package lists only
# when something has to be installed. `install-deps.sh web` adds the browser build's
# toolchain (Debian's emscripten), Chromium for its tests, and a deb-src entry so the
# wasm libraries can be built from Debian's source packages (scripts/web-deps.sh).
set -euo pipefail
mode=${1:-desktop}

PACKAGES=(
  # toolchain and test tools
  g++ cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # engine libraries
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libharfbuzz-dev libfribidi-dev libfreetype-dev
  libepoxy-dev libglm-dev
  libbullet-dev librecast-dev
  libsqlite3-dev nlohmann-json3-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libcli11-dev libspdlog-dev libfmt-dev
  # assets that packages ship
  fonts-comfortaa fonts-dejavu-core famfamfam-flag-png librsvg2-bin
  # the UI font chain (src/platform/sdl/font_chain.txt): Noto for the scripts
  # Comfortaa lacks, Droid Sans Fallback (4 MB) for Chinese, Japanese and Korean
  fonts-noto-core fonts-droid-fallback
  # rendering tests and desktop services; ImageMagick composes the contact sheets
  xvfb xauth libx11-dev libgl1-mesa-dri glslang-tools ffmpeg imagemagick
  # a window manager that draws title bars, and the X tools that move, close and
  # measure windows (tests/cli/window_position.sh)
  openbox wmctrl x11-utils
  libnotify-bin dbus dbus-x11 dunst
  # installing and packaging: the desktop-entry and AppStream validators, what
  # CPack's Debian generator runs (dpkg-shlibdeps, file), Debian's package checker and
  # man to read the manual page with
  desktop-file-utils appstream dpkg-dev file lintian man-db
)

if [[ "$mode" == "web" ]]; then
  # fonttools: the page's UI font subset (tools/web/fonts.py); brotli and gzip: the
  # page's pre-compressed files (tools/web/site.py)
  PACKAGES+=(emscripten node-acorn chromium tcl dpkg-dev python3 fonttools brotli gzip)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

# npm fetches the flag artwork below; a Node.js that already brings npm is kept as it is.
command -v npm >/dev/null 2>&1 || missing+=(npm)

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# The wasm libraries are built from the same suites' source packages: a copy of the
# system's deb822 sources with the type changed.
need_update=0
if [[ "$mode" == "web" ]]; then
  debsrc=/etc/apt/sources.list.d/catarena-deb-src.sources
  if [[ ! -f "$debsrc" && -f /etc/apt/sources.list.d/debian.sources ]]; then
    echo "install-deps: adding a deb-src entry for Debian's source packages"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$debsrc" >/dev/null
    need_update=1
  fi
fi

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  need_update=0
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if ((need_update)); then $SUDO apt-get update -qq; fi

# Flag artwork: the MIT-licensed flag-icons SVGs, kept in the user's cache and never in
# the repository; cmake/Flags.cmake rasterises them at build time. When npm or the
# registry is unavailable the build falls back to the famfamfam PNGs.
FLAG_ICONS_VERSION=7.6.0
NPM_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/catarena/npm"
flag_icons_json="$NPM_DIR/node_modules/flag-icons/package.json"
if ! grep -q "\"version\": \"$FLAG_ICONS_VERSION\"" "$flag_icons_json" 2>/dev/null; then
  if command -v npm >/dev/null 2>&1; then
    echo "install-deps: fetching flag-icons $FLAG_ICONS_VERSION into $NPM_DIR"
    mkdir -p "$NPM_DIR"
    npm install --prefix "$NPM_DIR" --no-audit --no-fund --no-package-lock --silent \
      "flag-icons@$FLAG_ICONS_VERSION" >/dev/null ||
      echo "install-deps: flag-icons not installed; the build uses the small famfamfam flags" >&2
  fi
fi
