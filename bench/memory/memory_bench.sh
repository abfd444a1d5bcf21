#!/usr/bin/env bash
# Peak resident memory of `calvoro run` of the customer list, to PDF and to
# CSV, at 100 000 and 300 000 customers, beside the goal (PDF at most 60 MB
# at 100 000 rows and 100 MB at 300 000). The data are made once into WORK
# (kept, and reused by the next run: only Clienti.DB is read) and are not
# measured; each figure is the least of three runs' "Maximum resident set
# size" (/usr/bin/time -v).
#
# usage: bench/memory/memory_bench.sh [WORK]
# Expects a build in ${BUILD_DIR:-build}; CALVORO_BENCH_BIN=<a build>/bin
# measures another build's calvoro on the same data.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=$(cd "${BUILD_DIR:-build}" && pwd)
BIN=${CALVORO_BENCH_BIN:-$BUILD_DIR/bin}
WORK=${1:-/tmp/calvoro-memory-bench}
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)

for N in 100000 300000; do
    if [ ! -f "$WORK/data$N/Clienti.DB" ]; then
        echo "making the data ($N customers) in $WORK/data$N"
        "$BUILD_DIR/bin/calvoro_demodata" --data "$WORK/data$N" --size small --customers "$N"
    fi
done
"$BUILD_DIR/bin/calvoro_demoreports" --out "$WORK/reports" >/dev/null
REPORT="$WORK/reports/Lista_Clienti.rpt"

export QT_QPA_PLATFORM=offscreen
mkdir -p -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime"

# The least peak of three runs, in MB.
peak() {
    local Best=
    for _ in 1 2 3; do
        local Kb
        Kb=$(/usr/bin/time -v "$BIN/calvoro" run "$REPORT" --data "$1" -o "$2" --no-write-back 2>&1 >/dev/null \
            | awk '/Maximum resident set size/ { print $NF }')
        [ -n "$Kb" ] || { echo "calvoro run failed on $1 -> $2" >&2; exit 1; }
        if [ -z "$Best" ] || [ "$Kb" -lt "$Best" ]; then Best=$Kb; fi
    done
    echo $(((Best + 512) / 1024))
}

printf '%-28s %8s %8s\n' "customer list, peak RSS" "ours MB" "goal MB"
for N in 100000 300000; do
    Goal=$([ "$N" -eq 100000 ] && echo 60 || echo 100)
    printf '%-28s %8s %8s\n' "PDF, $N rows" "$(peak "$WORK/data$N" "$WORK/list.pdf")" "$Goal"
    printf '%-28s %8s %8s\n' "CSV, $N rows" "$(peak "$WORK/data$N" "$WORK/list.csv")" "-"
done
