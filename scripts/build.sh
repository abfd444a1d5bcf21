#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}; extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Test discovery runs the test programs at build time; widgets need no display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Without a desktop login no runtime folder is set, and each of those test
# programs would warn of it: name Qt's own fallback folder, if it is ours.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
  if mkdir -p -m 0700 "$RUNTIME_DIR" 2>/dev/null && [ -d "$RUNTIME_DIR" ] && [ ! -L "$RUNTIME_DIR" ] && [ -O "$RUNTIME_DIR" ]; then
    chmod 0700 "$RUNTIME_DIR"
    export XDG_RUNTIME_DIR="$RUNTIME_DIR"
  fi
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
