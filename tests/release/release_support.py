"""Makes releases with scripts/release.sh from copies of the sources, and reads them."""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import pe_size  # noqa: E402
from support import Failure, check  # noqa: E402,F401

INSTALLER = "LabelPrinterSetup.exe"
# The files of a release that a rebuild must give byte for byte.
BUILT_FILES = (INSTALLER, INSTALLER + ".debug", "Uninstaller.exe.debug")


def scratch(name):
    """A new folder in the test's scope (TMPDIR), removed with it."""
    return Path(tempfile.mkdtemp(prefix=name + "."))


def copy_sources(dest):
    """The sources as a fresh clone has them (tracked and new files), without .git."""
    dest.mkdir(parents=True)
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z", "-co", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode != 0:
        raise Failure(f"cannot list the sources: {listed.stderr.decode(errors='replace')}")
    for name in listed.stdout.decode().split("\0"):
        source = ROOT / name
        if name and source.is_file():
            (dest / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, dest / name)
    return dest


def release(sources, dist, *args, env=None, umask=None):
    """Runs the copy's release.sh; returns its output."""
    r = subprocess.run([str(sources / "scripts" / "release.sh"), "--dist", str(dist), *args],
                       env=env or os.environ, capture_output=True, text=True, errors="replace",
                       preexec_fn=None if umask is None else (lambda: os.umask(umask)))
    out = r.stdout + r.stderr
    check(r.returncode == 0, f"release.sh {' '.join(args)} failed ({r.returncode}):\n{out[-4000:]}")
    return out


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def package_of(exe):
    """The entries of the package an installer carries: name -> bytes."""
    blobs = [blob for kind, blob in pe_size.resources(Path(exe).read_bytes()) if kind == "INSTALL"]
    check(len(blobs) == 1, f"{exe} carries {len(blobs)} packages")
    data = blobs[0]
    count, at, entries = struct.unpack_from("<I", data, 0)[0], 4, {}
    for _ in range(count):
        name_size, packed_size = struct.unpack_from("<II", data, at)
        at += 8
        name = data[at:at + name_size].decode("ascii")
        at += name_size
        entries[name] = zlib.decompress(data[at:at + packed_size])
        at += packed_size
    return entries
