#!/usr/bin/env bash
# The main job on the embedded default: a demo restaurant in SQLite under <build>/demo/, the
# tollmere executable started there with its own registry file, INI file and device map
# (ports mapped to plain files), and what happened shown as readable text. See README.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
demo="$build/demo"
root=$(cd "$(dirname "$0")/.." && pwd)

# The registry file names the database by its path and the library reads it as GBK: a folder
# whose name GBK cannot write would reach the library as another path, so say so before anything.
if ! printf '%s' "$demo" | iconv -f UTF-8 -t GBK > /dev/null 2>&1; then
  echo "演示无法运行: 文件夹 $demo 的名称含有GBK无法表示的字符,注册表文件写不下数据库的路径;请在名称只含GBK字符的文件夹中构建" >&2
  exit 1
fi

# What the demo starts or makes for its print scheduler goes on every way out, a failed step
# and an interrupt included, so the trap stands before the first of them.
sched="" cupsd_pid="" listener_pid=""
stop() { # ends a process the demo started: asked first, then for sure
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
end_scheduler() {
  stop "$listener_pid"; listener_pid=""
  stop "$cupsd_pid"; cupsd_pid=""
  if [ -n "$sched" ]; then rm -rf "$sched"; fi
  sched=""
}
trap end_scheduler EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

echo "Built: $build/bin/tollmere, $build/bin/Zentor"

rm -rf "$demo"
mkdir -p "$demo/printers"

# The database: the schema first, then every other script of db/ in name order.
sqlite3 "$demo/restaurant.db" < "$root/db/schema.sql"
for sql in "$root"/db/*.sql; do
  [ "$(basename "$sql")" = schema.sql ] || sqlite3 "$demo/restaurant.db" < "$sql"
done

# The registry file holds the database login, so only its owner may read it. It is GBK, as the
# library reads it, the database's path with the rest.
iconv -f UTF-8 -t GBK > "$demo/registry.ini" <<EOF
[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Ormbel\\4.0\\SQLCA]
DBMS=SQLite
Database=$demo/restaurant.db
ServerName=
LogId=cashier
LogPass=demo-password
EOF
chmod 600 "$demo/registry.ini"

# Every port the receipt, drawer and display code may open lands in a file.
{
  echo "[ports]"
  for n in 1 2 3 4 5 6 7 8; do echo "COM$n=$demo/printers/COM$n.out"; done
  for n in 1 2 3 4; do echo "LPT$n=$demo/printers/LPT$n.out"; done
} > "$demo/devices.ini"
for f in "$demo"/printers/COM{1..8}.out "$demo"/printers/LPT{1..4}.out; do : > "$f"; done

# The installation's settings, in GBK as the library reads them.
printf '[pos]\r\nprintertype=Epson TM-U220\r\nprinter=COM1\r\ntitle=演示餐厅\r\nfooter=谢谢惠顾\r\nprt_len=40\r\nprint_time_row=0\r\n' |
  iconv -f UTF-8 -t GBK > "$demo/Ormbelv4.ini"

show() { # a device file as text: GBK to UTF-8, control bytes as <hex>
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
out, i = [], 0
while i < len(data):
    b = data[i]
    if b >= 0x81 and i + 1 < len(data):
        try:
            out.append(data[i:i + 2].decode('gbk')); i += 2; continue
        except UnicodeDecodeError:
            pass
    out.append(chr(b) if 0x20 <= b < 0x7f or b == 0x0a else '<%02X>' % b)
    i += 1
print(''.join(out))
EOF
}

# A private print scheduler (its own folder, reached through a socket there), started before the
# first run so that every run asks it and none asks a scheduler of this machine the demo did not
# start. Its queue "前台" hands a job's bytes to a file: terminal 2's printer-driver route below.
# It runs as whoever runs the demo: its socket lies in a folder only that account can enter.
# up_within_30s <pid> <test...>: true once the test holds; false when 30 s pass or <pid> ends first.
up_within_30s() {
  local pid=$1 _
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  "$@"
}
scheduler=""
cupsd_bin=$(command -v cupsd || echo /usr/sbin/cupsd)
lpadmin_bin=$(command -v lpadmin || echo /usr/sbin/lpadmin)
if [ -x "$cupsd_bin" ] && [ -x "$lpadmin_bin" ]; then
  scheduler=yes
  sched=$(mktemp -d "${TMPDIR:-/tmp}/tollmere-demo-cups.XXXXXX")
  sock="$sched/run/cups.sock"
  if [ "$(printf '%s' "$sock" | wc -c)" -ge 108 ]; then
    echo "演示无法运行: 打印调度程序的套接字路径 $sock 太长(最多107字节);请把TMPDIR设为较短的文件夹" >&2
    exit 1
  fi
  mkdir -p "$sched/etc" "$sched/run" "$sched/spool/tmp" "$sched/cache" "$sched/state" "$sched/log"
  # As root, the scheduler's backends run as the print user, which must reach the spool.
  if [ "$(id -u)" = 0 ] && getent group lp >/dev/null; then
    chown root:lp "$sched/spool" "$sched/spool/tmp" "$sched/cache" "$sched/state" "$sched/log"
  fi
  chmod 755 "$sched"; chmod 700 "$sched/run"; chmod 710 "$sched/spool"; chmod 1770 "$sched/spool/tmp"
  chmod 770 "$sched/cache"
  {
    echo "ServerRoot $sched/etc"; echo "RequestRoot $sched/spool"; echo "TempDir $sched/spool/tmp"
    echo "CacheDir $sched/cache"; echo "StateDir $sched/state"; echo "ErrorLog $sched/log/error_log"
    echo "AccessLog $sched/log/access_log"; echo "PageLog $sched/log/page_log"; echo "Printcap $sched/state/printcap"
    echo "SystemGroup root"
  } > "$sched/etc/cups-files.conf"
  # The scheduler's built-in policy leaves setting up queues to its system group (root), which an
  # ordinary account is not in: this one lets through whoever reaches the socket.
  printf '%s\n' "Listen $sock" "LogLevel warn" "Browsing Off" "WebInterface No" "DefaultAuthType None" \
    "DefaultPolicy demo" "<Policy demo>" "  <Limit All>" "    Order deny,allow" "  </Limit>" "</Policy>" \
    "<Location />" "  Order allow,deny" "  Allow all" "</Location>" > "$sched/etc/cupsd.conf"
  "$cupsd_bin" -f -c "$sched/etc/cupsd.conf" -s "$sched/etc/cups-files.conf" &
  cupsd_pid=$!
  if ! up_within_30s "$cupsd_pid" test -S "$sock"; then
    echo "演示无法运行: 打印调度程序没有启动,它的记录:" >&2
    cat "$sched/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  # A raw queue hands the job's bytes unchanged to a listener on the loopback interface.
  python3 - "$demo/printers/driver.pdf" "$sched/port" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(300)
open(sys.argv[2], "w").write(str(server.getsockname()[1]))
conn, _ = server.accept()
with open(sys.argv[1], "wb") as out:
    while True:
        data = conn.recv(65536)
        if not data:
            break
        out.write(data)
PY
  listener_pid=$!
  if ! up_within_30s "$listener_pid" test -s "$sched/port"; then
    echo "演示无法运行: 回环接口上接收打印任务的程序没有启动" >&2
    exit 1
  fi
  "$lpadmin_bin" -h "$sock" -p 前台 -v "socket://127.0.0.1:$(cat "$sched/port")" -E
  export CUPS_SERVER="$sock"
else
  echo "-- no print scheduler (packages cups and cups-client): no printers are listed, and the printer-driver route is not shown"
fi

status=0
run() { # what the window showed, its messages and its exit status, for one start of tollmere
  local rc=0
  echo
  echo "== tollmere${*:+ $*} started in $demo"
  # Without a display the settings editor reports what it shows instead of waiting for a person.
  (cd "$demo" && env -u DISPLAY -u WAYLAND_DISPLAY TOLLMERE_REGISTRY="$demo/registry.ini" \
    TOLLMERE_DEVICES="$demo/devices.ini" "$build/bin/tollmere" "$@") > "$demo/tollmere.out" 2> "$demo/tollmere.err" || rc=$?
  echo "-- window:"
  cat "$demo/tollmere.out"
  if [ -s "$demo/tollmere.err" ]; then echo "-- messages:"; cat "$demo/tollmere.err"; fi
  echo "-- exit status: $rc"
  [ "$rc" = 0 ] || status=$rc
}

run             # no parameter: the terminal-to-printer settings window
run A01,001,1   # table, operator, terminal: the pre-bill of A01 on terminal 1's printer (COM1)

# The settings editor as a person sees it, drawn off screen into a picture.
if [ -x "$build/bin/tollmere_editor_picture" ]; then
  rc=0
  (cd "$demo" && TOLLMERE_REGISTRY="$demo/registry.ini" TOLLMERE_DEVICES="$demo/devices.ini" \
    "$build/bin/tollmere_editor_picture" "$demo/settings-editor.png") 2> "$demo/picture.err" || rc=$?
  echo
  if [ "$rc" = 0 ]; then
    echo "== the settings editor's window, drawn off screen: $demo/settings-editor.png"
  else
    echo "== the settings editor's picture failed (exit status $rc):"; cat "$demo/picture.err"
    status=$rc
  fi
fi

for f in "$demo"/printers/*.out; do
  if [ -s "$f" ]; then echo "-- $(basename "$f" .out) received:"; show "$f"; fi
done

# The printer-driver route: terminal 2 prints on the scheduler's printer "前台"; the pre-bill of
# A01 is printed through it and its first page shown as a PNG.
driver_png="$demo/prebill-A01-driver.png"
if [ -n "$scheduler" ]; then
  rc=0
  echo
  echo "== tollmere A01,001,2 started in $demo (terminal 2: the scheduler's printer 前台)"
  (cd "$demo" && env -u DISPLAY -u WAYLAND_DISPLAY TOLLMERE_REGISTRY="$demo/registry.ini" \
    TOLLMERE_DEVICES="$demo/devices.ini" "$build/bin/tollmere" A01,001,2) > "$demo/tollmere.out" 2> "$demo/tollmere.err" || rc=$?
  if [ -s "$demo/tollmere.err" ]; then echo "-- messages:"; cat "$demo/tollmere.err"; fi
  echo "-- exit status: $rc"
  [ "$rc" = 0 ] || status=$rc
  # The job is done when the listener has read it to its end.
  for _ in $(seq 300); do kill -0 "$listener_pid" 2>/dev/null || break; sleep 0.1; done
  end_scheduler
  unset CUPS_SERVER
  if [ -s "$demo/printers/driver.pdf" ]; then
    pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$demo/printers/driver.pdf" "${driver_png%.png}"
    echo "-- 前台 received a PDF document; its text:"
    pdftotext -layout "$demo/printers/driver.pdf" - | sed '/^[[:space:]]*$/d'
    echo "-- its first page as a picture: $driver_png"
  else
    echo "-- 前台 received nothing"
  fi
fi

# Customer displays: the small display host (built, not installed) starts the library in its
# own folder with the display on COM2 (a file), greets the model and shows one amount.
mkdir -p "$demo/display"
printf '[ports]\nCOM2=%s\n' "$demo/display/COM2.out" > "$demo/display/devices.ini"
for model in "DSP-811" "亚仿PD-5220" "DIY-POS"; do
  : > "$demo/display/COM2.out"
  printf '[pos]\r\ncustdisp_type=%s\r\ncustdisp_port=COM2\r\n' "$model" | iconv -f UTF-8 -t GBK > "$demo/display/Ormbelv4.ini"
  rc=0
  (cd "$demo/display" && TOLLMERE_REGISTRY="$demo/registry.ini" TOLLMERE_DEVICES="$demo/display/devices.ini" \
    "$build/bin/tollmere_display_demo" 12.50) 2> "$demo/display/messages.txt" || rc=$?
  echo
  echo "== customer display $model on COM2, greeting and the amount 12.50 (exit status $rc)"
  if [ -s "$demo/display/messages.txt" ]; then echo "-- messages:"; cat "$demo/display/messages.txt"; fi
  echo "-- COM2 received (hex):"
  python3 -c 'import sys
data = open(sys.argv[1], "rb").read()
for i in range(0, len(data), 16):
    print(" ".join("%02X" % b for b in data[i:i + 16]))' "$demo/display/COM2.out"
  [ "$rc" = 0 ] || status=$rc
done
exit "$status"
