#!/usr/bin/env bash
# Installs what is missing, builds Release and runs the game. Extra arguments go to catarena.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release >/dev/null
exec "$root/build/release/catarena" "$@"
