#!/bin/bash
# Signs a Windows program in place: Authenticode with SHA-256 digests, by osslsigncode.
#   sign.sh FILE
# The signing setting comes from the environment, as scripts/release.sh --sign sets it:
#   RELEASE_SIGN_CERT       the certificate and its key, a PKCS#12 (.pfx) file
#   RELEASE_CERT_PASSWORD   its password; handed to osslsigncode on its standard input,
#                           so that it is on no command line and in no log
#   RELEASE_TIMESTAMP_URL   an RFC 3161 time-stamping server; without it, no time stamp
set -eu -o pipefail
file=$1
cert=${RELEASE_SIGN_CERT:?RELEASE_SIGN_CERT is not set}
[ -n "${RELEASE_CERT_PASSWORD+set}" ] || { echo "sign.sh: RELEASE_CERT_PASSWORD is not set" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sign.XXXXXX")
trap 'rm -rf "$work"' EXIT
args=(sign -pkcs12 "$cert" -readpass /dev/stdin -h sha256 -in "$file" -out "$work/signed")
[ -z "${RELEASE_TIMESTAMP_URL:-}" ] || args+=(-ts "$RELEASE_TIMESTAMP_URL")
# printf is a shell builtin: the password goes down the pipe and into no process's arguments.
if ! printf '%s' "$RELEASE_CERT_PASSWORD" | osslsigncode "${args[@]}" >"$work/log" 2>&1; then
  echo "sign.sh: signing $file failed:" >&2
  cat "$work/log" >&2
  exit 1
fi
cat "$work/signed" >"$file"
echo "Signed $(basename "$file")"
