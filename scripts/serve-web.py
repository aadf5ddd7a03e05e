#!/usr/bin/env python3
"""Serves the browser build (build/web by default) on 127.0.0.1, or on a chosen address.

The right MIME types for .wasm and .data and no caching (a rebuilt page is seen at once).
No cross-origin isolation headers: the page has no threads, and browsers reject those
headers with a console error on a plain-HTTP network address. Usage: serve-web.py [--port N] [--dir DIR]
[--host ADDRESS]: --host 0.0.0.0 lets a phone on the same network open the page.
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".json": "application/json",
        ".mp4": "video/mp4",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def copyfile(self, source, outputfile):
        try:
            super().copyfile(source, outputfile)
        except (ConnectionResetError, BrokenPipeError):
            pass  # the page went away mid-download (a closed tab, a test moving on)

    def log_message(self, fmt, *args):
        if os.environ.get("CATARENA_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--dir", default=os.path.join(root, "build", "web"))
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every network)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve-web: no index.html in {args.dir}; run scripts/build.sh web first")
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    shown = "127.0.0.1" if args.host in ("", "0.0.0.0") else args.host
    print(f"catarena: serving {args.dir} at http://{shown}:{server.server_port}/", flush=True)
    if args.host in ("", "0.0.0.0"):
        print("catarena: listening on every network: open this machine's address on the phone", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
