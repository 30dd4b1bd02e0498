#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (on Freedoom's IWAD when no IWAD is known).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec ./build/varnel "$@"
