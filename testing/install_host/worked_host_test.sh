#!/usr/bin/env bash
# The worked host of examples/host, built against an installed library through its CMake
# package and run on the demo restaurant, in a SQLite file (db/schema.sql and db/demo.sql) and,
# given the socket folder of a PostgreSQL server that holds the demo template tollmere_demo, in a
# database of that server logged into as the cashier with the password from a ~/.pgpass-style
# file; every port mapped to a file. What each device received and what reached the database are
# checked byte for byte, on both engines alike.
# usage: worked_host_test.sh <install prefix> [flags the library was built with that a host needs too]
#                            [server socket folder]
set -euo pipefail
prefix=$1
flags=${2:-}
server=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d /tmp/tollmere-worked-host.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "worked host: $*" >&2; exit 1; }

cmake -S "$root/examples/host" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/configure.log" ||
  { cat "$work/configure.log"; fail "find_package(tollmere 2) failed"; }
cmake --build "$work/build" > "$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the example did not build"; }

# One desk: its folder, device map and settings, and the host run there on a database ($2, with
# the server as $3 when there is one). The receipt printer on COM4, the drawer on COM3, the
# display on COM2; terminal 1's bill printer is COM1 in the demo database. No pause between
# lines, so the run is quick.
run_desk() {
  local name=$1
  shift
  desk=$work/$name
  mkdir -p "$desk"
  {
    echo "[ports]"
    for n in 1 2 3 4; do echo "COM$n=$desk/COM$n.out"; : > "$desk/COM$n.out"; done
  } > "$desk/devices.ini"
  printf '[pos]\r\nprintertype=Epson TM-U220\r\nprinter=COM4\r\nprint_time_row=0\r\ndrawer=COM3\r\ncustdisp_type=DSP-811\r\ncustdisp_port=COM2\r\n' |
    iconv -f UTF-8 -t GBK > "$desk/Ormbelv4.ini"
  local rc=0
  (cd "$desk" && CUPS_SERVER="$desk/no-scheduler.sock" TOLLMERE_DEVICES="$desk/devices.ini" \
    "$work/build/front_desk_host" "$1" A01 1 "${@:2}") > "$work/out.txt" 2> "$work/err.txt" || rc=$?
  [ "$rc" = 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "the example ended with status $rc on $name"; }
}

# What the run printed and what the devices and the count file received; $1 is A01's count and
# state after the run, as count|state.
check_desk() {
python3 - "$work/out.txt" "$desk" "$1" <<'EOF'
import struct
import sys

out, desk, record = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")


def device(name):
    return open(f"{desk}/{name}.out", "rb").read()


def gbk(text):
    return text.encode("gbk")


# A01 of the demo: service 6.96, shortfall to its minimum 30.40, and one voucher for every 10
# spent on its hot dish of 28.
expect("what the host printed", open(out, encoding="utf-8").read().splitlines(), [
    "bill B001: service 6.96, minimum-charge shortfall 30.40, gift vouchers 2.80, small change off 37.04: 0.04",
    "receipt printed on COM4",
    "pre-bill of A01 printed for terminal 1",
    "drawer COM3 opened for cashier 007",
    "display DSP-811 shows 12.50",
])

receipt = device("COM4")
if gbk("宫保鸡丁     1    28.00\n") not in receipt:
    failures.append(f"COM4 lacks the receipt line: {receipt!r}")

slip = device("COM1")
for line in [" " * 15 + "预打结账单(1)\n", "抹零:-0.04      应收:37.00\n"]:
    if gbk(line) not in slip:
        failures.append(f"COM1 lacks {line!r}: {slip!r}")

expect("COM3 (the drawer's kick)", device("COM3"), bytes([27, 112, 0, 128, 128]))

# The greeting 0.00, then the amount: ESC Q A, right-aligned in 11 positions, CR.
display = device("COM2")
amount = b"\x1bQA" + b"\x3b" * 7 + b"12.50\r"
if not display.endswith(amount) or b"\x1bQA" + b"\x3b" * 8 + b"0.00\r" not in display:
    failures.append(f"COM2 shows no greeting and amount: {display!r}")

expect("A01 after the committed pre-bill (count|state)", record, "1|P")

# The count file: a dBase III file with one record for cashier 007, one opening (dBase cuts
# field names to ten bytes).
data = open(f"{desk}/opendrawer.dbf", "rb").read()
records, header_length, record_length = struct.unpack_from("<IHH", data, 4)
fields = []
for offset in range(32, header_length - 1, 32):
    name = data[offset:offset + 11].split(b"\0")[0].decode()
    fields.append((name, data[offset + 16]))
row, at = {}, header_length + 1  # a record opens with its deletion flag
for name, width in fields:
    row[name] = data[at:at + width].decode("gbk").strip()
    at += width
expect("count records", records, 1)
row.pop("oper_date", None)  # the day of the run
expect("count of cashier 007", row, {"cashier_id": "007", "open_numbe": "1", "other1": ""})

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
EOF
}

a01="select u.int_print, t.ch_state from mesk_u_table u join mesk_bt_table t using (ch_tableno) where ch_tableno = 'A01'"

mkdir -p "$work/file"
sqlite3 "$work/file/restaurant.db" < "$root/db/schema.sql"
sqlite3 "$work/file/restaurant.db" < "$root/db/demo.sql"
run_desk file "$work/file/restaurant.db"
check_desk "$(sqlite3 "$work/file/restaurant.db" "$a01")" || fail "on SQLite"
echo "the worked host ran as the README shows on SQLite"

[ -n "$server" ] || exit 0
# A database of its own on the server, dropped at the end whatever happens.
database=worked_host_$$_$RANDOM
psql_admin() { psql -h "$server" -U postgres -v ON_ERROR_STOP=1 -qAt "$@"; }
psql_admin -d postgres -c "CREATE DATABASE $database TEMPLATE tollmere_demo" > /dev/null
trap 'psql_admin -d postgres -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" > /dev/null || true; rm -rf "$work"' EXIT
printf '*:*:*:cashier:Desk-Pass-4711\n' > "$work/pgpass"
chmod 600 "$work/pgpass"
PGUSER=cashier PGPASSFILE=$work/pgpass run_desk server "$database" "$server"
check_desk "$(psql_admin -d "$database" -F '|' -c "$a01")" || fail "on PostgreSQL"
echo "the worked host ran as the README shows on PostgreSQL"
