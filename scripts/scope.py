#!/usr/bin/env python3
"""Runs a command in a process scope, and stops whatever it leaves running.

A scope is a folder. Every process started in it carries PROCESS_SCOPE=<folder> in its
environment (Wine hands it on to the wineserver and to every Windows program it starts),
and its temporary files, Wine prefixes and wineserver sockets live in the folder
(TMPDIR). That tells a scope's processes apart from those of other runs on this machine,
which start the same programs: nothing is ever matched by its name.

  scope.py run [--name NAME] [--timeout SECONDS] -- COMMAND...
      Runs COMMAND in a new scope inside $PROCESS_SCOPE (or in /tmp). When it ends, fails,
      times out, or this runner is interrupted or killed, every process still running in
      the scope is stopped and named, and the folder is removed (KEEP_PREFIX=1 keeps it).
      A command that ends but leaves a process running fails.
  scope.py sweep FOLDER
      Stops and names every process of FOLDER's scope; fails when there was one.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MARK = "PROCESS_SCOPE"
STOPPED_LOG = "stopped.log"  # what guards of killed runners stopped, kept for the sweep


def ancestors():
    """This process and its parents: a sweep never stops the commands that run it."""
    pids, pid = set(), os.getpid()
    while pid > 1 and pid not in pids:
        pids.add(pid)
        try:
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return pids


def within(path, folder):
    return path is not None and (path == folder or path.startswith(folder + "/"))


def belongs(pid, folder):
    """Whether the process was started in the scope (or runs a Wine prefix inside it)."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            entries = f.read().split(b"\0")
    except OSError:
        return False
    for key in (MARK, "WINEPREFIX"):
        tag = f"{key}=".encode()
        for entry in entries:
            if entry.startswith(tag) and within(entry[len(tag):].decode(errors="replace"), folder):
                return True
    return False


def describe(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            text = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        text = "?"
    return f"{pid} {text[:160]}"


def members(folder):
    mine = ancestors()
    return {pid: describe(pid) for pid in (int(n) for n in os.listdir("/proc") if n.isdigit())
            if pid not in mine and belongs(pid, folder)}


def wait_empty(folder, seconds):
    deadline = time.time() + seconds
    while members(folder):
        if time.time() >= deadline:
            return False
        time.sleep(0.2)
    return True


def stop(folder):
    """Stops every process of the scope, TERM first, then KILL. Returns what ran."""
    seen = {}
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5), (signal.SIGKILL, 5)):
        running = members(folder)
        if not running:
            break
        seen.update(running)
        for pid in running:
            # Asked again just before the signal: the number may belong to someone else by now.
            if belongs(pid, folder):
                try:
                    os.kill(pid, sig)
                except OSError:
                    pass
        if wait_empty(folder, grace):
            break
    return seen


def report(title, processes, log=None):
    if not processes:
        return
    text = f"scope: {title}:\n" + "".join(f"  {line}\n" for line in processes.values())
    try:
        sys.stderr.write(text)
        sys.stderr.flush()
    except OSError:
        pass
    if log:
        try:
            with open(log, "a") as f:
                f.write(text)
        except OSError:
            pass


def remove(folder):
    if os.environ.get("KEEP_PREFIX") == "1":
        print(f"scope: kept {folder}", file=sys.stderr)
    else:
        shutil.rmtree(folder, ignore_errors=True)


class Interrupted(Exception):
    def __init__(self, signo):
        super().__init__(signo)
        self.signo = signo


def interrupt(signo, frame):
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, signal.SIG_IGN)  # a second Ctrl-C must not cut the clean-up short
    raise Interrupted(signo)


def run(args):
    parent = os.environ.get(MARK)
    base = os.path.realpath(parent) if parent and os.path.isdir(parent) else tempfile.gettempdir()
    # Named after the program it runs: the last argument that is a file.
    name = args.name or os.path.basename(
        next((a for a in reversed(args.command) if os.path.isfile(a)), args.command[0]))
    folder = tempfile.mkdtemp(prefix=f"{name}.", dir=base)
    env = dict(os.environ, **{MARK: folder, "TMPDIR": folder})

    # The guard outlives this runner: should the runner be killed (CTest kills a test's
    # process tree on its timeout with SIGKILL), the guard reads the end of the pipe and
    # stops the scope, which holds what left the tree (Xvfb, wineserver).
    guard_env = {k: v for k, v in os.environ.items() if k != MARK}
    read_end, write_end = os.pipe()
    subprocess.run([sys.executable, os.path.abspath(__file__), "guard", folder],
                   stdin=read_end, env=guard_env, start_new_session=True)
    os.close(read_end)

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, interrupt)
    rc, command = 0, None
    try:
        # Its own session: the terminal's Ctrl-C reaches this runner, which stops the lot.
        command = subprocess.Popen(args.command, env=env, start_new_session=True)
        try:
            rc = command.wait(timeout=args.timeout)
            rc = 128 - rc if rc < 0 else rc
            # Wine's own processes may take a moment to follow their wineserver out.
            if not wait_empty(folder, 5):
                report(f"{name} left these running; stopped", stop(folder))
                rc = rc or 1
        except subprocess.TimeoutExpired:
            print(f"scope: {name} timed out after {args.timeout:g} s", file=sys.stderr, flush=True)
            report("stopped", stop(folder))
            rc = 124
    except Interrupted as e:
        print(f"scope: {name} interrupted", file=sys.stderr, flush=True)
        report("stopped", stop(folder))
        rc = 128 + e.signo
    finally:
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(s, signal.SIG_IGN)
        if command:
            command.wait()
        try:
            os.write(write_end, b"done")
        except OSError:
            pass
        os.close(write_end)
        remove(folder)
    return rc


def guard(args):
    if os.fork():
        os._exit(0)  # out of the runner's process tree, so that a kill of the tree spares it
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    if sys.stdin.buffer.read() == b"done":
        return 0
    stopped = stop(args.folder)
    report(f"the runner of {args.folder} was killed; stopped", stopped,
           log=os.path.join(os.path.dirname(args.folder), STOPPED_LOG))
    remove(args.folder)
    return 0


def sweep(args):
    folder = os.path.realpath(args.folder)
    log = os.path.join(folder, STOPPED_LOG)
    if os.path.exists(log):
        with open(log) as f:
            sys.stderr.write(f.read())
    left = stop(folder)
    report(f"still running after the run in {folder}; stopped", left)
    return 1 if left else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    p = sub.add_parser("run")
    p.add_argument("--name")
    p.add_argument("--timeout", type=float)
    p.add_argument("command", nargs=argparse.REMAINDER)
    p.set_defaults(func=run)
    p = sub.add_parser("guard")
    p.add_argument("folder")
    p.set_defaults(func=guard)
    p = sub.add_parser("sweep")
    p.add_argument("folder")
    p.set_defaults(func=sweep)
    args = parser.parse_args()
    if args.what == "run":
        if args.command[:1] == ["--"]:
            args.command = args.command[1:]
        if not args.command:
            parser.error("run needs a command")
    sys.exit(args.func(args))


if __name__ == "__main__":
    main()
