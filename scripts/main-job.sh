#!/usr/bin/env bash
# Installs what is missing, builds, and shows the add-on at work: under a
# display the demo host opens its window; headless it prints what the host
# loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -x "$BUILD_DIR/bin/calvoro-host" ]; then
  if [ -n "${DISPLAY:-}" ]; then
    exec "$BUILD_DIR/bin/calvoro-host" --data "$BUILD_DIR/examples/data"
  else
    QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/calvoro-host" --data "$BUILD_DIR/examples/data" --list
  fi
else
  echo "The demo host is not built yet."
fi
