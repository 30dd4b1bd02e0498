#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. With no settings and no arguments it finds
# Freedoom (installed by install-deps.sh) and opens freedoom2.wad's MAP01; arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: start this from a desktop session (or try: xvfb-run -a bash scripts/run.sh)." >&2
  exit 1
fi
exec ./build/varnel "$@"
