#!/usr/bin/env bash
# The join report (invoices of a county in a period) to CSV over the bench
# data (100,000 customers, 500,000 invoices): on the Paradox files, on a
# private PostgreSQL server the data was copied to (copy-to-server), and, for
# the server's own speed, psql \copy of the same statement. One run each.
# Expects a build in ${BUILD_DIR:-build}; needs the PostgreSQL 15 server
# programs (as root it runs the server as postgres through runuser).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=$(cd "${BUILD_DIR:-build}" && pwd)
PGBIN=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)}
WORK=$(mktemp -d /tmp/calvoro-pgbench-XXXXXX)
AS=()
if [ "$(id -u)" -eq 0 ]; then chown postgres "$WORK"; AS=(runuser -u postgres --); fi
stop() { "${AS[@]}" "$PGBIN/pg_ctl" -D "$WORK/pg" -m fast -w stop >/dev/null 2>&1 || true; rm -rf "$WORK"; }
trap stop EXIT
"${AS[@]}" "$PGBIN/initdb" -D "$WORK/pg" -U postgres -A trust -E UTF8 --no-locale >/dev/null
"${AS[@]}" "$PGBIN/pg_ctl" -D "$WORK/pg" -l "$WORK/pg.log" -w -o "-k $WORK -p 5432 -c listen_addresses='' -c fsync=off" start >/dev/null
SERVER="host=$WORK port=5432 dbname=postgres user=postgres"

mkdir -p "$WORK/data" "$WORK/catalog"
"$BUILD_DIR/bin/calvoro_demodata" --data "$WORK/data" --catalog "$WORK/catalog" --size bench
t0=$(date +%s.%N)
"$BUILD_DIR/bin/calvoro" copy-to-server --data "$WORK/data" --server "$SERVER" >/dev/null
t1=$(date +%s.%N)
"$PGBIN/psql" -X -q -c "ANALYZE" "$SERVER"

REPORT="$BUILD_DIR/examples/reports/Facturi_Judet_Perioada.rpt"
PARAMS=(-p Judet=Cluj -p Data_De_La=01/01/2020 -p Data_Pana_La=31/12/2030)
run() {
  local s e
  s=$(date +%s.%N)
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/calvoro" run "$REPORT" --data "$1" "${PARAMS[@]}" -o "$2" --no-write-back >/dev/null
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
files=$(run "$WORK/data" "$WORK/files.csv")
server=$(run "$SERVER" "$WORK/server.csv")
SQL="SELECT DISTINCT f.\"Data\", f.\"Nr_Factura\", c.\"Denumire\", c.\"Localitate\", f.\"Valoare\", f.\"TVA\", f.\"Total\"
FROM \"Clienti\" c, \"Facturi\" f WHERE c.\"Cod_Client\" = f.\"Cod_Client\" AND c.\"Judet\" = 'Cluj'
AND f.\"Data\" >= '2020-01-01' AND f.\"Data\" <= '2030-12-31' ORDER BY 1, 2, 3, 4, 5, 6, 7"
s=$(date +%s.%N)
"$PGBIN/psql" -X -q -c "\\copy ($(echo $SQL)) TO '$WORK/psql.csv' CSV" "$SERVER"
e=$(date +%s.%N)
psql=$(echo "$e - $s" | bc)
rows=$(wc -l < "$WORK/psql.csv")
same=$(cmp -s <(sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9:]{8}##' "$WORK/files.csv") \
              <(sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9:]{8}##' "$WORK/server.csv") && echo same || echo DIFFERENT)
printf 'copy-to-server (all tables): %.2f s\n' "$(echo "$t1 - $t0" | bc)"
printf 'report to CSV on the files:  %.2f s\n' "$files"
printf 'report to CSV on the server: %.2f s (CSV %s as on the files)\n' "$server" "$same"
printf 'psql \\copy of the statement: %.2f s (%s rows)\n' "$psql" "$rows"
