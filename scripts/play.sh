#!/usr/bin/env bash
# play.sh [game flags...]: installs what is missing, builds, and starts the game. In a desktop session
# it opens a window. With no display and no flags, the autopilot plays ten minutes of the game headless
# in a throwaway data folder (a player's saves are never touched) and the run's report is kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  report="$root/build/play-report.json"
  echo "play.sh: no display; the autopilot plays ten minutes of the game headless (report: $report)"
  exec "$root/build/app/zemba" --headless --autopilot --frames 36000 --fixed-dt 0.0166667 \
    --data-dir "$(mktemp -d)" --report "$report"
fi
exec "$root/build/app/zemba" "$@"
