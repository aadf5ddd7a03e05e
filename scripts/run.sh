#!/usr/bin/env bash
# Installs what is missing, builds Release and runs the game. Extra arguments go to catarena.
# `scripts/run.sh --web [--port N] [--host 0.0.0.0]` builds the browser page instead and
# serves it on 127.0.0.1 (or, with --host, where a phone on the network reaches it) with
# scripts/serve-web.py until Ctrl+C; it prints the address to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ "${1:-}" == "--web" ]]; then
  shift
  "$root/scripts/install-deps.sh" web
  "$root/scripts/build.sh" web >/dev/null
  exec python3 "$root/scripts/serve-web.py" --dir "$root/build/web/site" "$@"
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release >/dev/null
exec "$root/build/release/catarena" "$@"
