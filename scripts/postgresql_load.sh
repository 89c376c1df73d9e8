#!/usr/bin/env bash
# Loads the restaurant database into an existing PostgreSQL database: the server objects and
# the tables generated from db/schema.sql, with --demo the demo restaurant of db/demo.sql, and
# with --desk-login ROLE the rights the front desks' login needs. psql reaches the server as
# it always does (PGHOST, PGPORT, PGUSER, PGPASSWORD or ~/.pgpass). See README, "A database
# server".
#   scripts/postgresql_load.sh [--demo] [--desk-login ROLE] DATABASE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=0
login=""
while [ $# -gt 1 ]; do
  case "$1" in
    --demo) demo=1; shift ;;
    --desk-login) login="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 [--demo] [--desk-login ROLE] DATABASE" >&2
  exit 2
fi
database="$1"
run_psql() { psql -X -q -v ON_ERROR_STOP=1 --dbname="$database" "$@"; }

python3 "$root/scripts/postgresql_schema.py" "$root/db/schema.sql" | run_psql
if [ "$demo" = 1 ]; then
  run_psql -f "$root/db/demo.sql"
  run_psql -f "$root/db/postgresql/after_data.sql"
fi
if [ -n "$login" ]; then
  # The login goes in as a quoted identifier, never as statement text of its own.
  run_psql -v login="$login" <<'SQL'
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"login";
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO :"login";
SQL
fi
echo "loaded into $database"
