#!/usr/bin/env bash
# The command line's three pages say the same: the README's "Command line" section is
# what catarena-manual prints from the table `catarena --help` is made from, every
# option --help lists (of the game and of sim) has its entry in the manual page and no
# entry names an option the program does not take, and man reads the page without a
# warning. Needs a built tree (the one holding the binary given).
set -uo pipefail
bin=$(readlink -f "$1")
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

build=$(dirname "$bin")
while [[ ! -f "$build/CMakeCache.txt" && "$build" != / ]]; do build=$(dirname "$build"); done
[[ -x "$build/catarena-manual" && -f "$build/catarena.6" ]] || fail "no catarena-manual or catarena.6 in $build"

# The README's section, between its markers, is what the tool prints now.
sed -n '/^<!-- made by catarena-manual markdown/,/^<!-- end of catarena-manual markdown/p' "$src/README.md" |
  sed '1d;$d' >"$tmp/readme.md"
[[ -s "$tmp/readme.md" ]] || fail "README.md has no section between the catarena-manual markers"
"$build/catarena-manual" markdown >"$tmp/table.md" || fail "catarena-manual markdown failed"
diff -u "$tmp/table.md" "$tmp/readme.md" >"$tmp/readme.diff" ||
  fail "README.md's command line differs from the table (paste \`$build/catarena-manual markdown\` between its markers):
$(cat "$tmp/readme.diff")"

# Options as --help lists them, and as the manual page heads its entries.
help_options() { sed -n '/^Options:/,/^$/p' | grep -oE '^  (-h,)?--[a-z-]+' | sed 's/^ *//; s/-h,//'; }
{
  "$bin" --help | help_options
  "$bin" sim --help | help_options
} | sort -u >"$tmp/help"
[[ $(wc -l <"$tmp/help") -ge 15 ]] || fail "too few options in --help: $(cat "$tmp/help")"
# An entry's heading is the line after .TP: "\fB\-\-seed\fR \fIS\fR" reads "--seed S".
sed -n '/^\.SH OPTIONS/,/^\.SH FILES/p' "$build/catarena.6" | grep -A1 '^\.TP' | grep -v '^\.TP\|^--$' |
  sed 's/\\f[BIR]//g; s/\\-/-/g' >"$tmp/headings"
grep -qx -- '-h, --help' "$tmp/headings" || fail "the manual page has no entry for -h, --help: $(cat "$tmp/headings")"
grep -oE -- '(^|, )--[a-z-]+' "$tmp/headings" | sed 's/^, //' | sort -u >"$tmp/man"
diff -u "$tmp/help" "$tmp/man" >"$tmp/options.diff" ||
  fail "--help and the manual page list other options (- --help, + the page):
$(cat "$tmp/options.diff")"
for o in $(cat "$tmp/help"); do
  grep -qF -- "\`$o" "$tmp/readme.md" || fail "README.md's table lacks $o"
done

# The page as man reads it: no groff warning, the sections a reader looks for.
command -v man >/dev/null 2>&1 || fail "man missing (man-db; scripts/install-deps.sh installs it)"
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 "$build/catarena.6" 2>&1 >"$tmp/page.bold")
[[ -z $warnings ]] || fail "man warns about catarena.6: $warnings"
sed 's/.\x08//g' "$tmp/page.bold" >"$tmp/page.txt" # bold and underline are overstruck
for section in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS FILES "EXIT STATUS"; do
  grep -q "^$section" "$tmp/page.txt" || fail "the manual page has no $section section"
done
grep -q "catarena - bump the other cats" "$tmp/page.txt" || fail "the page's NAME line: $(sed -n 3,4p "$tmp/page.txt")"
long=$(awk 'length($0) > 80' "$tmp/page.txt")
[[ -z $long ]] || fail "lines wider than the 80-column page: $long"
echo "ok ($(wc -l <"$tmp/help") options in --help, the manual page and the README)"
