#!/usr/bin/env bash
# play.sh [game flags...]: installs what is missing, builds, and starts the game. In a desktop session
# it opens a window; with no display the game says so and plays headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
exec "$root/build/app/zemba" "$@"
