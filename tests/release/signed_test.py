"""A signed release, with a throwaway self-signed certificate: both programs verify, the
password shows on no command line and in no output, and the signed program still installs.

The shipped installer is 32-bit and cannot run on this machine: the 32-bit release is
signed and verified (the installer, and the uninstaller taken out of its package); the
same release made as a 64-bit program is signed the same way and run quietly under
wine64, and the uninstaller it installs is verified where it landed and run."""
import os
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from release_support import (BUILT_FILES, INSTALLER, check, copy_sources,  # noqa: E402
                             package_of, release, scratch, sha256)
from support import Session, main, wait_for  # noqa: E402

PASSWORD = "throwaway pass 7Q!"
MODEL, PORT = "TL420", "LPT1:"


def make_certificate(folder):
    """A self-signed code-signing certificate: (PKCS#12 file, certificate in PEM)."""
    key, pem, pfx = folder / "key.pem", folder / "cert.pem", folder / "cert.pfx"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days", "2", "-nodes",
                    "-subj", "/CN=Throwaway Test Signer", "-addext", "extendedKeyUsage=codeSigning",
                    "-keyout", str(key), "-out", str(pem)], check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", str(key), "-in", str(pem), "-out", str(pfx),
                    "-passout", "env:RELEASE_CERT_PASSWORD"], check=True, capture_output=True,
                   env=dict(os.environ, RELEASE_CERT_PASSWORD=PASSWORD))
    return pfx, pem


def recording_tools(folder):
    """Stand-ins first on PATH for the tools that get the password: each writes its
    arguments to a log, then runs the real one."""
    folder.mkdir()
    log = folder / "arguments.log"
    for tool in ("osslsigncode", "openssl"):
        real = subprocess.run(["which", tool], capture_output=True, text=True, check=True).stdout.strip()
        script = folder / tool
        script.write_text(f'#!/bin/sh\nprintf "%s\\n" "{tool} $*" >> "{log}"\nexec "{real}" "$@"\n')
        script.chmod(0o755)
    return log


def verify(program, pem, what):
    r = subprocess.run(["osslsigncode", "verify", "-CAfile", str(pem), "-in", str(program)],
                       capture_output=True, text=True, errors="replace")
    out = r.stdout + r.stderr
    check(r.returncode == 0 and "Signature verification: ok" in out,
          f"{what}: osslsigncode verify failed ({r.returncode}):\n{out[-2000:]}")
    check(re.search(r"Message digest algorithm\s*:\s*SHA256", out), f"{what}: not a SHA-256 signature:\n{out}")
    print(f"verified: {what}", flush=True)


def signed_release(work, sources, pfx, arch):
    tools = recording_tools(work / f"tools-{arch}")
    env = dict(os.environ, RELEASE_CERT_PASSWORD=PASSWORD, PATH=f"{tools.parent}:{os.environ['PATH']}")
    dist = work / f"dist-{arch}"
    out = release(sources, dist, "--sign", str(pfx), "--arch", arch, env=env)
    calls = tools.read_text().splitlines()
    check(sum(c.startswith("osslsigncode sign") for c in calls) == 2,
          f"{arch}: expected two signings (uninstaller, installer):\n" + "\n".join(calls))
    kept = [f for folder in (dist, sources / "build" / f"release-{arch}") for f in folder.rglob("*")
            if f.is_file()]
    for where, text in [("a command line", "\n".join(calls)), ("release.sh's output", out)] + \
            [(str(f), f.read_bytes().decode("latin-1")) for f in kept]:
        check(PASSWORD not in text, f"{arch}: the password shows in {where}")
    return dist


def test_signed_release():
    work = scratch("signed")
    pfx, pem = make_certificate(work)
    sources = copy_sources(work / "src")

    # The shipped 32-bit release: both programs verify.
    dist = signed_release(work, sources, pfx, "i686")
    verify(dist / INSTALLER, pem, "32-bit installer")
    uninstaller = work / "Uninstaller-i686.exe"
    uninstaller.write_bytes(package_of(dist / INSTALLER)["Uninstaller.exe"])
    verify(uninstaller, pem, "32-bit uninstaller in the package")
    manifest = (dist / "manifest.txt").read_text()
    check("signed: Authenticode, SHA-256" in manifest and "Throwaway Test Signer" in manifest,
          f"the manifest does not say how it was signed:\n{manifest}")
    before = dict(reversed(line.split("  ", 1)) for line in manifest.splitlines()
                  if re.match(r"^[0-9a-f]{64}  ", line))
    check(set(before) == set(BUILT_FILES), f"the manifest's hashes before signing: {before}")
    check(before[INSTALLER] != sha256(dist / INSTALLER), "the signed installer has its unsigned hash")
    check(before["Uninstaller.exe.debug"] == sha256(dist / "Uninstaller.exe.debug"),
          "the uninstaller's debug file changed with signing")
    r = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist, capture_output=True, text=True)
    check(r.returncode == 0, f"sha256sum -c: {r.stdout}{r.stderr}")

    # The same release as a 64-bit program: it verifies, installs quietly under wine64,
    # and the uninstaller it leaves behind is signed too.
    dist64 = signed_release(work, sources, pfx, "x86_64")
    verify(dist64 / INSTALLER, pem, "64-bit installer")
    os.environ["SETUP_EXE"] = str(dist64 / INSTALLER)
    with Session("signed-quiet", display=os.environ.get("DISPLAY", "")) as s:
        r = subprocess.run(["wine", str(dist64 / INSTALLER), "/S", f"/model={MODEL}", f"/port={PORT}"],
                           env=s.env(), capture_output=True, text=True, errors="replace", timeout=240)
        check(r.returncode == 0, f"the signed installer's quiet run ended with {r.returncode}: "
                                 f"{(r.stdout + r.stderr)[-2000:]}")
        landed = [p for p in s.c_drive().rglob("Uninstaller.exe") if MODEL in str(p)]
        check(len(landed) == 1, f"installed uninstallers: {landed}")
        verify(landed[0], pem, f"64-bit uninstaller where it landed ({landed[0].relative_to(s.c_drive())})")
        # The signed uninstaller runs too, and takes the installation folder with it.
        r = subprocess.run(["wine", str(landed[0]), "/S"], env=s.env(), capture_output=True, text=True,
                           errors="replace", timeout=240)
        check(r.returncode == 0, f"the signed uninstaller's quiet run ended with {r.returncode}: "
                                 f"{(r.stdout + r.stderr)[-2000:]}")
        wait_for(lambda: not landed[0].parent.exists(), timeout=60, what="the installation folder to go")


if __name__ == "__main__":
    main([test_signed_release])
