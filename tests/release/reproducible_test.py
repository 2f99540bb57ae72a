"""The same sources released in two folders, one after the other, with another time
zone, locale and umask: the installer and both debug files are byte for byte the same."""
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from release_support import (BUILT_FILES, INSTALLER, check, copy_sources, package_of,  # noqa: E402
                             release, scratch, sha256)
from support import main  # noqa: E402


def differing_entries(a, b):
    """Names of the package entries in which two installers differ."""
    pa, pb = package_of(a), package_of(b)
    return sorted(n for n in set(pa) | set(pb) if pa.get(n) != pb.get(n))


def test_two_folders_give_the_same_bytes():
    work = scratch("reproducible")
    # Folders of different depths and names; the second also has the build folder in
    # another place relative to the file system root.
    first = copy_sources(work / "a" / "labelprinter")
    second = copy_sources(work / "second-checkout" / "somewhere" / "else")
    release(first, work / "dist-a")
    env = dict(os.environ, TZ="Asia/Shanghai", LC_ALL="C.UTF-8", LANG="C.UTF-8")
    subprocess.run(["sleep", "1"], check=True)  # a later second for anything that keeps time
    out = release(second, work / "dist-b", env=env, umask=0o077)
    for name in BUILT_FILES:
        a, b = work / "dist-a" / name, work / "dist-b" / name
        if sha256(a) != sha256(b):
            detail = ""
            if name == INSTALLER:
                detail = f"; package entries that differ: {differing_entries(a, b) or 'none'}"
            check(False, f"{name} differs between the two folders: {sha256(a)} / {sha256(b)}{detail}")
        print(f"same bytes: {sha256(a)}  {name}")
    # Each release's checksums hold for its own files.
    for d in ("dist-a", "dist-b"):
        r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=work / d, capture_output=True, text=True)
        check(r.returncode == 0, f"sha256sum -c in {d}: {r.stdout}{r.stderr}")
    check("Release" in out and str(work / "dist-b") in out, f"release.sh did not say where: {out[-800:]}")


if __name__ == "__main__":
    main([test_two_folders_give_the_same_bytes])
