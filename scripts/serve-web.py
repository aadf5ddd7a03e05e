#!/usr/bin/env python3
"""Serves the browser page (build/web/site by default) on 127.0.0.1, or on a chosen address.

A plain static server for local use. The build writes the page into a folder of its own
with brotli (.br) and gzip (.gz) copies beside each file: a request whose Accept-Encoding
takes one gets that copy with its Content-Encoding, the original's Content-Type and
`Vary: Accept-Encoding`. Every response says `Cache-Control: no-cache` (use the copy you
have only after asking whether it changed; ETag and Last-Modified answer 304 when not):
the page's service worker keeps the offline copy, and a rebuilt page reaches it at the
next check. No cross-origin isolation headers: the page has no threads, and browsers
reject those headers with a console error on a plain-HTTP network address.
Usage: serve-web.py [--port N] [--dir DIR] [--host ADDRESS]: --host 0.0.0.0 lets a phone
on the same network open the page.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".ttf": "font/ttf",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".mp4": "video/mp4",
    ".txt": "text/plain; charset=utf-8",
}
# In the order a server prefers them when a request takes both.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings an Accept-Encoding header takes (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def respond(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in path.split("/") if p not in ("", ".")]
        if ".." in parts or any(p.startswith(".") or os.sep in p for p in parts):
            return self.fail(404)
        file = os.path.join(self.root, *parts)
        if os.path.isdir(file):
            if not path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", path + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            file = os.path.join(file, "index.html")
        name, ext = os.path.splitext(file)
        if ext in (".br", ".gz") or not os.path.isfile(file):
            return self.fail(404)
        send, encoding = file, None
        codings = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in codings and os.path.isfile(file + suffix):
                send, encoding = file + suffix, coding
                break
        stat = os.stat(send)
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}{"-" + encoding if encoding else ""}"'
        fresh = self.headers.get("If-None-Match") == tag
        if not fresh and "If-None-Match" not in self.headers and self.headers.get("If-Modified-Since"):
            try:
                since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"]).timestamp()
                fresh = int(stat.st_mtime) <= since
            except (TypeError, ValueError):
                pass
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        # Any file may have a compressed copy: caches keep one answer per encoding.
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        if fresh:
            self.end_headers()
            return
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if not body:
            return
        try:
            with open(send, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)
        except (ConnectionResetError, BrokenPipeError):
            pass  # the page went away mid-download (a closed tab, a test moving on)

    def fail(self, code):
        text = f"{code} {self.responses.get(code, ('',))[0]}\n".encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(text)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(text)

    def log_message(self, fmt, *args):
        if os.environ.get("CATARENA_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--dir", default=os.path.join(root, "build", "web", "site"))
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every network)")
    args = parser.parse_args()
    site = os.path.abspath(args.dir)
    if os.path.isfile(os.path.join(site, "CMakeCache.txt")):
        sys.exit(f"serve-web: {site} is a build folder; serve the page's own folder, {os.path.join(site, 'site')}")
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit(f"serve-web: no index.html in {site}; run scripts/build.sh web first")
    Handler.root = site
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    shown = "127.0.0.1" if args.host in ("", "0.0.0.0") else args.host
    print(f"catarena: serving {site} at http://{shown}:{server.server_port}/", flush=True)
    if args.host in ("", "0.0.0.0"):
        print("catarena: listening on every network: open this machine's address on the phone", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
