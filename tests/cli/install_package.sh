#!/usr/bin/env bash
# The game as a desktop user gets it: `cmake --install` into a fresh prefix lays out
# the program, its assets, the desktop entry, the icons, the AppStream metadata, the
# manual page and the copyright file, which pass their validators; the .deb made by
# scripts/package.sh passes Debian's own checker (lintian: no error, no warning) and,
# unpacked with dpkg -x into an empty root, plays matches and takes a screenshot from
# there, finding its assets beside itself. Needs a built tree (the one holding the
# binary given).
set -uo pipefail
bin=$(readlink -f "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export SDL_AUDIODRIVER=dummy
unset CATARENA_ASSET_DIR

build=$(dirname "$bin")
while [[ ! -f "$build/CMakeCache.txt" && "$build" != / ]]; do build=$(dirname "$build"); done
[[ -f "$build/CMakeCache.txt" ]] || fail "no build tree above $bin"
for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps cpack lintian; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool missing (scripts/install-deps.sh installs it)"
done

# --- cmake --install into a prefix
prefix="$tmp/prefix"
out=$(cmake --install "$build" --prefix "$prefix" 2>&1) || fail "cmake --install failed: $out"
[[ -x "$prefix/bin/catarena" ]] || fail "no bin/catarena"
built_flags=$(find "$build/assets/flags" -name '*.png' | wc -l)
installed_flags=$(find "$prefix/share/catarena/flags" -name '*.png' | wc -l)
[[ $built_flags -gt 0 && $installed_flags -eq $built_flags ]] ||
  fail "share/catarena/flags holds $installed_flags of the $built_flags built flags"
for size in 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/catarena.png"
  [[ -f "$icon" ]] || fail "no ${size}px icon"
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "icon: $(file "$icon")"
  # a blank picture packs into a few hundred bytes
  [[ $(stat -c %s "$icon") -gt 2000 ]] || fail "the ${size}px icon looks empty ($(stat -c %s "$icon") bytes)"
done
desktop="$prefix/share/applications/catarena.desktop"
metainfo="$prefix/share/metainfo/catarena.metainfo.xml"
[[ -f "$desktop" && -f "$metainfo" ]] || fail "desktop entry or metainfo missing: $(find "$prefix/share" -maxdepth 2)"
for doc in share/man/man6/catarena.6.gz share/doc/catarena/copyright share/doc/catarena/changelog.gz; do
  [[ -s "$prefix/$doc" ]] || fail "no $doc in the prefix"
done
# The installed program carries no path into the build tree.
! grep -qF "$build" "$prefix/bin/catarena" || fail "bin/catarena names the build tree $build"

# --- validators (their words are printed for the log)
echo "== desktop-file-validate $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejected the desktop entry"
echo "== appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejected the metainfo"
grep -q '<launchable type="desktop-id">catarena.desktop</launchable>' "$metainfo" || fail "metainfo launches no catarena.desktop"
shots=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|')
[[ $(wc -w <<<"$shots") -ge 2 ]] || fail "fewer than two screenshots: $shots"
for shot in $shots; do
  [[ -f "$src/docs/screenshots/$shot" ]] || fail "the metainfo shows $shot, which docs/screenshots lacks"
done

# --- the Debian package
deb=$(bash "$src/scripts/package.sh" "$build" "$tmp/pkg") || fail "scripts/package.sh failed"
[[ -f "$deb" ]] || fail "package.sh named no package: '$deb'"
depends=$(dpkg-deb -f "$deb" Depends)
# FFmpeg is loaded at run time, out of the linker's sight, and must still be named.
for need in fonts-comfortaa fonts-dejavu-core libsdl2-2.0-0 libc6 "libavcodec[0-9][0-9]*" "libavformat[0-9][0-9]*" \
  "libswscale[0-9][0-9]*" "libswresample[0-9][0-9]*" "libavutil[0-9][0-9]*"; do
  grep -q "\b$need\b" <<<"$depends" || fail "Depends lacks $need: $depends"
done
# Debian's checker: no E: or W: line (informational I: tags may stay). Its words are
# printed for the log.
echo "== lintian $(basename "$deb")"
lintian --info "$deb" >"$tmp/lintian" 2>&1
lintian_rc=$?
grep -v '^N:' "$tmp/lintian" | grep -v 'running with root privileges'
grep -q '^[EW]: ' "$tmp/lintian" && fail "lintian reports errors or warnings: $(grep '^[EW]: ' "$tmp/lintian")"
[[ $lintian_rc -eq 0 ]] || fail "lintian exited $lintian_rc: $(cat "$tmp/lintian")"
# Debian's policy puts a game's program in /usr/games; the copyright file is the
# machine-readable kind and names the flags' set.
dpkg-deb -c "$deb" >"$tmp/contents" || fail "dpkg-deb -c failed"
grep -q ' \./usr/games/catarena$' "$tmp/contents" || fail "no usr/games/catarena in the package"
! grep -q ' \./usr/bin/' "$tmp/contents" || fail "the package still installs into usr/bin"
root="$tmp/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
copyright="$root/usr/share/doc/catarena/copyright"
head -n1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/' || fail "the copyright file is not machine-readable"
grep -q '^Files: usr/share/catarena/flags/' "$copyright" || fail "the copyright file names no flag set"
zcat "$root/usr/share/doc/catarena/changelog.gz" | head -n1 | grep -qF "catarena ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog's first entry is not this version: $(zcat "$root/usr/share/doc/catarena/changelog.gz" | head -n1)"
game="$root/usr/games/catarena"
[[ -x "$game" && -f "$root/usr/share/applications/catarena.desktop" &&
  -f "$root/usr/share/icons/hicolor/512x512/apps/catarena.png" ]] || fail "unpacked package: $(find "$root" -maxdepth 4)"

# The unpacked game plays the same matches as the built one.
"$game" sim --matches 2 --seed 1 --log-level warn >"$tmp/sim_pkg" 2>"$tmp/sim_pkg.err" ||
  fail "sim from the package exited $?: $(cat "$tmp/sim_pkg.err")"
"$bin" sim --matches 2 --seed 1 --log-level warn >"$tmp/sim_build" 2>/dev/null || fail "sim from the build failed"
[[ $(grep -c '^match ' "$tmp/sim_pkg") -eq 2 ]] && grep -q '^summary: 2 matches, ' "$tmp/sim_pkg" ||
  fail "sim from the package: $(cat "$tmp/sim_pkg")"
cmp -s "$tmp/sim_pkg" "$tmp/sim_build" || { diff "$tmp/sim_build" "$tmp/sim_pkg"; fail "package and build differ"; }

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "ok (the screenshot skipped: no xvfb-run)"
  exit 0
fi
# A match on screen, its flags read from the unpacked root's share/catarena.
out=$(cd "$tmp" && timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' "$game" --screenshot "$tmp/shot.png" \
  --frames 30 --scene match --data-dir "$tmp/data" --log-level debug 2>&1) || fail "screenshot exited $?: $out"
grep -q "assets: $root/usr/share/catarena\$" <<<"$out" || fail "assets not taken from the package: $(grep assets <<<"$out")"
! grep -q "flags: cannot load" <<<"$out" || fail "flags missing: $(grep flags: <<<"$out" | head -3)"
file "$tmp/shot.png" | grep -q "PNG image data, 1280 x 720" || fail "screenshot: $(file "$tmp/shot.png")"
echo ok
