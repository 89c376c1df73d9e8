#!/usr/bin/env bash
# Loads the restaurant database into an existing PostgreSQL database: the server objects and
# the tables generated from db/schema.sql, with --demo the demo restaurant of db/demo.sql, and
# with --desk-login ROLE the rights the front desks' login needs. psql reaches the server as
# it always does (PGHOST, PGPORT, PGUSER, PGPASSWORD or ~/.pgpass). See README, "A database
# server".
#   scripts/postgresql_load.sh [--demo] [--desk-login ROLE [--desk-password-file FILE]] DATABASE
# With a password for the login (the first line of FILE, or else $DESK_LOGIN_PASSWORD; never an
# argument, which any user could read in the process list) the login is made, or its password
# set, without a prompt. Only its SCRAM-SHA-256 verifier, made here, reaches the server.
# Everything goes in as one transaction: a load that stops part way leaves the database as it
# was. Run again it changes nothing and says so: tables that are there are kept, and the demo
# rows go only into tables that hold none of them yet (else it names the tables that hold rows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=0
login=""
password_file=""
while [ $# -gt 1 ]; do
  case "$1" in
    --demo) demo=1; shift ;;
    --desk-login) login="$2"; shift 2 ;;
    --desk-password-file) password_file="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 [--demo] [--desk-login ROLE [--desk-password-file FILE]] DATABASE" >&2
  exit 2
fi
database="$1"
if { [ -n "$password_file" ] || [ -n "${DESK_LOGIN_PASSWORD:-}" ]; } && [ -z "$login" ]; then
  echo "$0: a desk password needs --desk-login ROLE" >&2
  exit 2
fi

# The SCRAM-SHA-256 verifier of the desk login's password, read from the file or the variable
# inside python (so it is never an argument); empty when no password is given.
verifier=$(DESK_PASSWORD_FILE="$password_file" python3 - <<'PY'
import base64, hashlib, hmac, os, sys
path = os.environ.get("DESK_PASSWORD_FILE", "")
if path:
    with open(path, "rb") as f:
        password = f.read().split(b"\n", 1)[0].rstrip(b"\r")
else:
    password = os.environ.get("DESK_LOGIN_PASSWORD", "").encode()
if not password:
    if path:
        sys.exit("desk password file %s holds no password" % path)
    sys.exit(0)
salt, rounds = os.urandom(16), 4096
salted = hashlib.pbkdf2_hmac("sha256", password, salt, rounds)
client = hmac.new(salted, b"Client Key", "sha256").digest()
server = hmac.new(salted, b"Server Key", "sha256").digest()
b64 = lambda b: base64.b64encode(b).decode()
print("SCRAM-SHA-256$%d:%s$%s:%s" % (rounds, b64(salt), b64(hashlib.sha256(client).digest()), b64(server)))
PY
)

# The tables of the schema and those the demo writes, as lists of quoted SQL literals.
names_after() { grep -oiE "^[[:space:]]*$1[[:space:]]+[a-z0-9_]+" "$2" | awk '{print tolower($NF)}' | sort -u; }
literals() { sed "s/.*/('&')/" | paste -sd, -; }
schema_tables=$(names_after "CREATE TABLE IF NOT EXISTS" "$root/db/schema.sql" | literals)
demo_tables=$(names_after "INSERT INTO" "$root/db/demo.sql" | literals)

script=$(mktemp)
trap 'rm -f "$script"' EXIT
{
  echo "BEGIN;"
  # "already exists, skipping" for each table kept would bury what the run says.
  echo "SET LOCAL client_min_messages = warning;"
  echo "SELECT count(*) AS missing_tables FROM (VALUES $schema_tables) AS t(name) WHERE to_regclass(name) IS NULL \\gset"
  python3 "$root/scripts/postgresql_schema.py" "$root/db/schema.sql"
  echo "\\set demo_loaded 0"
  echo "\\set demo_kept ''"
  if [ "$demo" = 1 ]; then
    # Which of the demo's tables already hold rows: the demo goes in only where none does, so a
    # second load adds no copies and a site's own rows never meet the demo's.
    cat <<SQL
CREATE TEMP TABLE load_filled (name text) ON COMMIT DROP;
DO \$\$
DECLARE t text;
BEGIN
    FOR t IN SELECT name FROM (VALUES $demo_tables) AS d(name) LOOP
        EXECUTE format('INSERT INTO load_filled SELECT %L WHERE EXISTS (SELECT 1 FROM %I)', t, t);
    END LOOP;
END
\$\$;
SELECT coalesce(string_agg(name, ', ' ORDER BY name), '') AS demo_kept FROM load_filled \\gset
SELECT :'demo_kept' = '' AS demo_wanted \\gset
\\if :demo_wanted
\\i '$root/db/demo.sql'
\\i '$root/db/postgresql/after_data.sql'
\\set demo_loaded 1
\\endif
SQL
  fi
  if [ -n "$verifier" ]; then
    # The verifier holds base64 and "$:" only: safe inside the quotes of \set.
    echo "\\set desk_verifier '$verifier'"
    cat <<'SQL'
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login') AS create_login \gset
\if :create_login
CREATE ROLE :"login" LOGIN PASSWORD :'desk_verifier';
\else
ALTER ROLE :"login" LOGIN PASSWORD :'desk_verifier';
\endif
SQL
  fi
  if [ -n "$login" ]; then
    # The login goes in as a quoted identifier, never as statement text of its own.
    cat <<'SQL'
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"login";
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO :"login";
SQL
  fi
  echo "COMMIT;"
  echo "\\echo :missing_tables :demo_loaded :demo_kept"
} > "$script"

result=$(psql -X -q -v ON_ERROR_STOP=1 -v login="$login" --dbname="$database" -f "$script")
read -r missing loaded kept <<< "$result"
if [ -n "$kept" ]; then
  echo "demo rows not loaded: $database already holds rows in $kept"
fi
if [ "$missing" = 0 ] && [ "$loaded" = 0 ]; then
  echo "nothing loaded: $database already holds the tables${kept:+ and those rows}"
else
  echo "loaded into $database"
fi
