#!/usr/bin/python3
"""Build step of the browser page: the UI font cut down to what the first frame draws,
and the whole font chain as files the page fetches one script at a time.

  fonts.py --chain FontFiles.cpp --texts DIR... --ui-out DIR --site DIR

--ui-out gets the first face of the chain (the UI font, regular and bold) subset to the
game's own texts (every character of a string literal under the --texts folders) and the
Latin ranges a player's name needs at first; the page carries those in catarena.data at
the font's own path. --site gets fonts/<file> for every file of the chain as Debian ships
it, and fonts.json: the chain's entries in order, each with its files (URL and path in
the page's file system) and the code points its faces cover, so the page fetches the
first entry that has a character the game lacks. The UI font's own entry writes the full
face over the subset: the subset keeps the full face's glyph ids, so glyphs already drawn
stay right and the game only has to open the face again.
"""
import argparse
import json
import os
import re
import shutil
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("fonts.py: fontTools is missing (Debian's fonttools package; scripts/install-deps.sh web)")

# What a player's name needs before any other script's font is fetched: Latin with its
# accents (Latin-1, Extended-A and -B, Extended Additional, combining marks), general
# punctuation, currency signs, the trade mark sign and the replacement character.
FIRST_RANGES = [(0x20, 0x7E), (0xA0, 0x24F), (0x300, 0x36F), (0x1E00, 0x1EFF), (0x2000, 0x206F),
                (0x20A0, 0x20CF), (0x2122, 0x2122), (0xFFFD, 0xFFFD)]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(?:u([0-9a-fA-F]{4})|U([0-9a-fA-F]{8}))")


def chain_of(source):
    """[(regular, bold or None)] in the order of UiFontChain()."""
    text = open(source, encoding="utf-8").read()
    entries = re.findall(r'\{\s*"(/usr/share/fonts/[^"]+)",\s*(?:"(/usr/share/fonts/[^"]+)"|nullptr)\s*\}', text)
    if not entries:
        sys.exit(f"fonts.py: no font entries in {source}")
    return [(regular, bold or None) for regular, bold in entries]


def text_codepoints(folders):
    """Every character outside ASCII in a string literal of the C++ sources (the game's
    own texts; ASCII is kept whole anyway)."""
    found = set()
    for folder in folders:
        for base, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    for literal in LITERAL.findall(f.read()):
                        found.update(ord(c) for c in literal if ord(c) > 0x7E)
                        for short, long in ESCAPE.findall(literal):
                            found.add(int(short or long, 16))
    return found


def ranges_of(codepoints):
    out = []
    for c in sorted(codepoints):
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def make_subset(source, target, codepoints):
    options = subset.Options()
    # The full face's glyph ids, outlines, metrics, hinting and layout tables stay as they
    # are, so a glyph of the subset draws and shapes exactly as the full face's.
    options.retain_gids = True
    options.notdef_outline = True
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.legacy_kern = True
    options.drop_tables = []
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    font.save(target + ".part")
    os.replace(target + ".part", target)


def check_subset(full_path, subset_path):
    """Fails unless every character the subset has maps to the same glyph, with the same
    outline and advance, as in the full face."""
    full, part = TTFont(full_path), TTFont(subset_path)
    full_cmap, part_cmap = full.getBestCmap(), part.getBestCmap()
    full_order, part_order = full.getGlyphOrder(), part.getGlyphOrder()
    for cp, name in part_cmap.items():
        gid = part_order.index(name) if name in part_order else -1
        if full_cmap.get(cp) is None or full_order.index(full_cmap[cp]) != gid:
            sys.exit(f"fonts.py: {subset_path}: U+{cp:04X} is not glyph {gid} of the full face")
        full_name = full_cmap[cp]
        if full["hmtx"][full_name] != part["hmtx"][name]:
            sys.exit(f"fonts.py: {subset_path}: U+{cp:04X} has another advance than in the full face")
        a, b = full["glyf"][full_name], part["glyf"][name]
        if a.compile(full["glyf"]) != b.compile(part["glyf"]):
            sys.exit(f"fonts.py: {subset_path}: U+{cp:04X} has another outline than in the full face")
    return len(part_cmap)


def copy_if_changed(source, target):
    if os.path.exists(target) and os.path.getsize(target) == os.path.getsize(source) and \
            os.path.getmtime(target) >= os.path.getmtime(source):
        return
    shutil.copyfile(source, target + ".part")
    os.replace(target + ".part", target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chain", required=True)
    parser.add_argument("--texts", nargs="+", required=True)
    parser.add_argument("--ui-out", required=True)
    parser.add_argument("--site", required=True)
    args = parser.parse_args()

    chain = chain_of(args.chain)
    wanted = set()
    for low, high in FIRST_RANGES:
        wanted.update(range(low, high + 1))
    wanted |= text_codepoints(args.texts)

    os.makedirs(args.ui_out, exist_ok=True)
    for path in filter(None, chain[0]):
        target = os.path.join(args.ui_out, os.path.basename(path))
        make_subset(path, target, wanted)
        check_subset(path, target)

    fonts_dir = os.path.join(args.site, "fonts")
    os.makedirs(fonts_dir, exist_ok=True)
    packages, names = [], set()
    for regular, bold in chain:
        files, covered = [], set()
        for path in filter(None, (regular, bold)):
            name = os.path.basename(path)
            if name in names:
                sys.exit(f"fonts.py: two fonts of the chain are called {name}")
            names.add(name)
            copy_if_changed(path, os.path.join(fonts_dir, name))
            files.append({"url": "fonts/" + name, "path": path})
            covered.update(TTFont(path).getBestCmap())
        package = re.sub(r"-(Regular|Bold)$", "", os.path.splitext(os.path.basename(regular))[0])
        packages.append({"name": package, "files": files, "ranges": ranges_of(covered)})
    # Fonts of an earlier chain that the build no longer ships.
    for stale in set(os.listdir(fonts_dir)) - names:
        os.remove(os.path.join(fonts_dir, stale))
    listing = json.dumps({"packages": packages}, separators=(",", ":")) + "\n"
    target = os.path.join(args.site, "fonts.json")
    if not os.path.exists(target) or open(target, encoding="utf-8").read() != listing:
        with open(target + ".part", "w", encoding="utf-8") as f:
            f.write(listing)
        os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
