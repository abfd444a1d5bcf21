#!/usr/bin/env bash
# Installs what is missing, builds, runs a predefined demo report headless to
# PDF, HTML and CSV (and says where they are), then shows the add-on at work:
# under a display the demo host opens its window; headless it prints what the
# host loaded.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR

# A predefined demo report, headless, to PDF, HTML and CSV.
bash scripts/run-demo.sh

HOST="$BUILD_DIR/bin/calvoro-host"
if [ ! -x "$HOST" ]; then
  echo "The demo host is not built." >&2
  exit 1
fi
# The demo data directory and catalogue, when the build has made them.
HOST_ARGS=()
if [ -d "$BUILD_DIR/examples/data" ]; then
  HOST_ARGS+=(--data "$BUILD_DIR/examples/data")
else
  echo "No demo data in $BUILD_DIR/examples/data; the host uses the current folder." >&2
fi
# The demo reports in a catalogue of the build's own, so that "Additionale"
# lists them with no set-up.
REGISTRY="$BUILD_DIR/examples/registry.reg"
if compgen -G "$BUILD_DIR/examples/reports/*.rpt" > /dev/null; then
  echo "The demo reports in the catalogue $REGISTRY:"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/calvoro" catalogue add "$BUILD_DIR"/examples/reports/*.rpt --registry "$REGISTRY"
fi
if [ -f "$REGISTRY" ]; then
  HOST_ARGS+=(--registry "$REGISTRY")
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$HOST" "${HOST_ARGS[@]}"
else
  echo "No display: what the host loaded from the add-on:"
  QT_QPA_PLATFORM=offscreen "$HOST" "${HOST_ARGS[@]}" --list
fi
