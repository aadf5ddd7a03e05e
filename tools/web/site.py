#!/usr/bin/env python3
"""Publishes a folder of the browser page: stamps the version into the service worker,
the file sizes into the loader, and writes each file's brotli and gzip copies beside it.

  site.py [--index web/index.html] [--sw web/sw.js] SITE

With --index and --sw the page's templates are copied into SITE first (the build);
without them the copies already in SITE are stamped again (a folder changed by hand,
as the browser tests do to publish a second version).

The version is a hash of every file the page loads; the service worker names its cache
after it and carries each file's SHA-256, so it never keeps a file of another version.
Files under fonts/ are fetched when the game needs them; all others before the game
starts (the service worker caches those at install).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

VARIANTS = {".br": ["brotli", "-q", "11", "-f", "-o"], ".gz": None}
SW_NAME = "sw.js"
LAZY_PREFIX = "fonts/"
# The loader shows the download progress of these against their decoded sizes (a
# compressed response's Content-Length is not the size of its bytes).
TRACKED = ["catarena.wasm", "catarena.data"]


def page_files(site):
    out = []
    for base, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(base, name), site).replace(os.sep, "/")
            if rel.endswith(tuple(VARIANTS)) or rel.endswith(".part") or rel == SW_NAME:
                continue
            out.append(rel)
    return sorted(out)


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest()


def stamp_line(path, name, value):
    """Replaces the line `const NAME = ...;` of a template or an already stamped file."""
    text = open(path, encoding="utf-8").read()
    stamped, count = re.subn(rf"^([ \t]*)const {name} = .*;$", lambda m: f"{m.group(1)}const {name} = {value};", text,
                             count=1, flags=re.M)
    if count != 1:
        sys.exit(f"site.py: {path} has no line 'const {name} = ...;'")
    if stamped != text:
        with open(path + ".part", "w", encoding="utf-8") as f:
            f.write(stamped)
        os.replace(path + ".part", path)


def compress(path):
    """Writes path.br and path.gz unless they are newer than path; a copy that saves
    less than 5 % is not kept (PNG icons, already packed)."""
    done = []
    for ext in VARIANTS:
        target = path + ext
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            continue
        part = target + ".part"
        if ext == ".br":
            subprocess.run(VARIANTS[ext] + [part, path], check=True)
        else:
            with open(part, "wb") as out:
                subprocess.run(["gzip", "-9", "-n", "-c", path], stdout=out, check=True)
        if os.path.getsize(part) < 0.95 * os.path.getsize(path):
            os.replace(part, target)
            done.append(target)
        else:
            os.remove(part)
            if os.path.exists(target):
                os.remove(target)
    return done


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--index")
    parser.add_argument("--sw")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("CATARENA_JOBS", os.cpu_count() or 2)))
    parser.add_argument("site")
    args = parser.parse_args()
    for tool in ("brotli", "gzip"):
        if not shutil.which(tool):
            sys.exit(f"site.py: {tool} is missing (scripts/install-deps.sh web installs it)")
    site = args.site
    index, sw = os.path.join(site, "index.html"), os.path.join(site, SW_NAME)
    for template, target in ((args.index, index), (args.sw, sw)):
        if template and (not os.path.exists(target) or open(template, "rb").read() != open(target, "rb").read()):
            shutil.copyfile(template, target)

    # The stale copies of a file that is gone.
    for base, _, names in os.walk(site):
        for name in names:
            for ext in VARIANTS:
                if name.endswith(ext) and not os.path.exists(os.path.join(base, name[: -len(ext)])):
                    os.remove(os.path.join(base, name))

    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in TRACKED if os.path.exists(os.path.join(site, name))}
    stamp_line(index, "kFileSizes", json.dumps(sizes, sort_keys=True, separators=(",", ":")))
    files = {rel: {"sha256": sha256(os.path.join(site, rel)), "size": os.path.getsize(os.path.join(site, rel)),
                   "lazy": rel.startswith(LAZY_PREFIX)} for rel in page_files(site)}
    version = hashlib.sha256("".join(f"{k}:{v['sha256']}\n" for k, v in sorted(files.items())).encode()).hexdigest()[:16]
    stamp_line(sw, "VERSION", json.dumps(version))
    stamp_line(sw, "FILES", json.dumps(files, sort_keys=True, separators=(",", ":")))

    targets = [os.path.join(site, rel) for rel in page_files(site)] + [sw]
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for future in [pool.submit(compress, path) for path in targets]:
            future.result()
    print(f"site: {site} version {version}, {len(files)} files")


if __name__ == "__main__":
    main()
