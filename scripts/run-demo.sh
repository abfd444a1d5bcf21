#!/usr/bin/env bash
# Runs one demo report headless (the invoices of a county in a period, with
# its totals) to PDF, HTML and CSV, and says where they are. Expects a build
# in ${BUILD_DIR:-build} (scripts/build.sh); the files go to
# ${DEMO_OUTPUT:-$BUILD_DIR/demo-output}.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${DEMO_OUTPUT:-$BUILD_DIR/demo-output}
CALVORO="$BUILD_DIR/bin/calvoro"
REPORT="$BUILD_DIR/examples/reports/Facturi_Judet_Perioada.rpt"
if [ ! -x "$CALVORO" ] || [ ! -f "$REPORT" ]; then
  echo "The calvoro tool or the demo reports are not built (run scripts/build.sh)." >&2
  exit 1
fi
mkdir -p "$OUT"
for EXT in pdf html csv; do
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$CALVORO" run "$REPORT" --data "$BUILD_DIR/examples/data" \
    -p Judet=Cluj -p Data_De_La=01/01/2024 -p Data_Pana_La=31/12/2024 \
    -o "$OUT/facturi_cluj_2024.$EXT" --no-write-back >/dev/null
done
echo "Demo report 'Facturile clientilor unui judet intr-o perioada' (Cluj, 2024):"
for EXT in pdf html csv; do
  echo "  $(cd "$OUT" && pwd)/facturi_cluj_2024.$EXT"
done
