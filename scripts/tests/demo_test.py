#!/usr/bin/env python3
"""scripts/demo.sh, what `make demo` runs, on this build's programs from a checkout whose folder
name holds Chinese characters and a blank: as this account and as an ordinary one (nobody, when
the tests run as root, with an ordinary account's PATH) it ends with exit 0 and shows the
scheduler's printer and the demo's slip; a step that fails once the scheduler runs, and a folder
whose name GBK cannot write, end it early. Whichever way it ends, no process it started is left
and no temporary folder of its own remains.

usage: demo_test.py <source dir> <bin dir> <case>
cases: RunsFromChineseFolder, RunsAsOrdinaryAccount, FailedStepLeavesNothing, RefusesFolderGbkCannotName
Exit 1 and one line per failure."""
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

PROGRAMS = ("tollmere", "tollmere_editor_picture", "tollmere_display_demo")
ORDINARY_PATH = "/usr/local/bin:/usr/bin:/bin"  # an ordinary account's, without the sbin folders
SKIPPED = 77  # the tests' SKIP_RETURN_CODE


@dataclass
class Case:
    folder: str  # the checkout's folder
    ordinary: bool  # run as an ordinary account
    failing_lpadmin: bool = False  # an lpadmin that refuses, first on the PATH
    succeeds: bool = True


CASES = {
    "RunsFromChineseFolder": Case("演示 项目", ordinary=False),
    "RunsAsOrdinaryAccount": Case("演示 项目", ordinary=True),
    "FailedStepLeavesNothing": Case("演示 项目", ordinary=True, failing_lpadmin=True, succeeds=False),
    "RefusesFolderGbkCannotName": Case("데모 项目", ordinary=False, succeeds=False),
}


def ordinary_account():
    """(uid, gid) to run as, or None when this account is an ordinary one already."""
    if os.geteuid() != 0:
        return None
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


def own(path, account):
    if account:
        os.chown(path, *account)


def prepare(temp, source, bindir, case, account):
    """A checkout of the demo's script and db/ with the built programs in its build/bin, a home
    and a temporary folder for the account that runs it."""
    checkout = temp / case.folder
    (checkout / "scripts").mkdir(parents=True)
    shutil.copy(source / "scripts" / "demo.sh", checkout / "scripts" / "demo.sh")
    (checkout / "db").mkdir()
    for sql in (source / "db").glob("*.sql"):
        shutil.copy(sql, checkout / "db" / sql.name)
    (checkout / "build" / "bin").mkdir(parents=True)
    for name in PROGRAMS:
        if not (bindir / name).exists():
            continue
        try:  # the sanitizer builds are large: a link where the file system allows one
            os.link(bindir / name, checkout / "build" / "bin" / name)
        except OSError:
            shutil.copy2(bindir / name, checkout / "build" / "bin" / name)
    shutil.copy(source / "testing" / "lsan.supp", temp / "lsan.supp")
    fake = temp / "fakebin"
    fake.mkdir()
    if case.failing_lpadmin:
        (fake / "lpadmin").write_text("#!/bin/sh\necho 'lpadmin: Forbidden' >&2\nexit 1\n")
        (fake / "lpadmin").chmod(0o755)
    for sub in ("home", "run", "tmp"):
        (temp / sub).mkdir()
    (temp / "run").chmod(0o700)
    # Everything but the linked programs (whose owner is the build's) belongs to the account.
    for path in [temp / "home", temp / "run", temp / "tmp", checkout, checkout / "scripts", checkout / "db",
                 checkout / "build", *(checkout / "scripts").iterdir(), *(checkout / "db").iterdir()]:
        own(path, account)
    for path in [temp, temp / "tmp", checkout / "build"]:
        path.chmod(0o755)
    return checkout


def processes_under(path):
    """Processes whose command line or environment names a path below `path`: what the demo
    started (its scheduler and listener) wherever it put their files."""
    needle = os.fsencode(str(path))
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            cmdline = Path(f"/proc/{entry}/cmdline").read_bytes()
            environ = Path(f"/proc/{entry}/environ").read_bytes()
        except OSError:
            continue
        if needle in cmdline or needle in environ:
            found.append((int(entry), cmdline.replace(b"\0", b" ").decode(errors="replace").strip()))
    return found


def run_demo(temp, checkout, case, account):
    """The demo's exit status (None when it did not end), its stdout and stderr. Its output goes
    to files, so a process it leaves behind holding them does not hold up the test."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "CUPS_SERVER", "XDG_RUNTIME_DIR", "TOLLMERE_REGISTRY",
                        "TOLLMERE_DEVICES")}
    # A session's own folders, as a login gives them: Qt keeps its runtime files in the one named
    # by XDG_RUNTIME_DIR, and makes one in TMPDIR when none is named.
    path = ORDINARY_PATH if case.ordinary else os.environ.get("PATH", ORDINARY_PATH)
    env.update(PATH=f"{temp / 'fakebin'}:{path}", HOME=str(temp / "home"), TMPDIR=str(temp / "tmp"),
               XDG_RUNTIME_DIR=str(temp / "run"), LSAN_OPTIONS=f"suppressions={temp / 'lsan.supp'}")
    extra = {"user": account[0], "group": account[1], "extra_groups": []} if account else {}
    with open(temp / "demo.out", "wb") as out, open(temp / "demo.err", "wb") as err:
        demo = subprocess.Popen([str(checkout / "scripts" / "demo.sh"), "build"], cwd=checkout, env=env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True, **extra)
    try:
        status = demo.wait(timeout=500)
    except subprocess.TimeoutExpired:
        os.kill(demo.pid, signal.SIGKILL)
        demo.wait()
        status = None
    read = lambda name: (temp / name).read_bytes().decode(errors="replace")
    return status, read("demo.out"), read("demo.err")


def check_success(status, out):
    failures = []
    if status != 0:
        failures.append(f"exit status {status}, not 0")
    if "printers: [前台]" not in out:
        failures.append("the settings window does not list the scheduler's printer 前台")
    slip = out.partition("-- COM1 received:")[2]
    if "演示餐厅" not in slip or "预打结账单(1)" not in slip:
        failures.append("COM1 did not receive the demo's slip (演示餐厅, 预打结账单(1))")
    if "前台 received a PDF document" not in out:
        failures.append("the scheduler's printer 前台 received no job")
    return failures


def main(argv):
    if len(argv) != 4 or argv[3] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    source, bindir, case = Path(argv[1]), Path(argv[2]), CASES[argv[3]]
    if not shutil.which("cupsd", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin"):
        print("cupsd is not installed (package cups): the demo has no scheduler to show")
        return SKIPPED
    account = ordinary_account() if case.ordinary else None
    temp = Path(tempfile.mkdtemp(prefix="tollmere-demo-test."))
    try:
        checkout = prepare(temp, source, bindir, case, account)
        status, out, err = run_demo(temp, checkout, case, account)
        if status is None:
            failures = ["did not end within 500 s"]
        elif case.succeeds:
            failures = check_success(status, out)
        elif case.failing_lpadmin:
            failures = [] if status != 0 else ["exit status 0 although lpadmin failed"]
            if "lpadmin: Forbidden" not in err:
                failures.append("lpadmin's line is not shown")
        else:
            failures = [] if status == 1 else [f"exit status {status}, not 1"]
            if f"演示无法运行: 文件夹 {checkout}/build/demo 的名称含有GBK无法表示的字符" not in err:
                failures.append("no line refuses the folder's name")
            if (checkout / "build" / "demo").exists():
                failures.append("build/demo was made before the folder's name was refused")
        # Whatever the demo started has ended by the time it exits; a process only just gone may
        # still be listed for a moment on a busy machine.
        deadline = time.monotonic() + 30
        while processes_under(temp) and time.monotonic() < deadline:
            time.sleep(0.2)
        left = processes_under(temp)
        for pid, cmdline in left:
            failures.append(f"left running: {cmdline}")
            os.kill(pid, signal.SIGKILL)
        leftovers = sorted(p.name for p in (temp / "tmp").iterdir())
        if leftovers:
            failures.append(f"left in the temporary folder: {', '.join(leftovers)}")
    finally:
        shutil.rmtree(temp, ignore_errors=True)
    for f in failures:
        print(f)
    if failures:
        print(out + err)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
