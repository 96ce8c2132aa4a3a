#!/usr/bin/env bash
# Authenticode signatures for the shipped programs, the installer and the uninstaller,
# made with osslsigncode from the code-signing certificate given to the build:
#   DRAV_SIGN_PFX             the certificate with its private key (PKCS#12)
#   DRAV_SIGN_PASSWORD_FILE   a file holding the PKCS#12 password
#   DRAV_SIGN_TIMESTAMP_URL   the RFC 3161 time-stamping server to use (optional)
# Without DRAV_SIGN_PFX nothing is signed, and it says so.
#
#   sign.sh FILE...        signs each file in place (an earlier signature is replaced)
#   sign.sh --stamp FILE   writes the signing settings into FILE when they changed, so
#                          that the build signs everything again after a change
set -euo pipefail

pfx=${DRAV_SIGN_PFX:-}
password_file=${DRAV_SIGN_PASSWORD_FILE:-}
timestamp_url=${DRAV_SIGN_TIMESTAMP_URL:-}

if [ "${1:-}" = --stamp ]; then
  stamp=$2
  settings="unsigned"
  if [ -n "$pfx" ]; then
    settings="$(sha256sum "$pfx" | cut -d' ' -f1) $pfx $password_file $timestamp_url"
  fi
  [ "$(cat "$stamp" 2>/dev/null)" = "$settings" ] || echo "$settings" > "$stamp"
  exit 0
fi

# osslsigncode writes the new file beside it, which then takes the file's place.
replace_with() {
  chmod --reference="$1" "$2"
  mv -f "$2" "$1"
}

if [ -z "$pfx" ]; then
  echo "sign.sh: no code-signing certificate (DRAV_SIGN_PFX): not signed: $*"
  # A program signed by an earlier build of the same tree would keep that signature.
  if command -v osslsigncode >/dev/null; then
    for file in "$@"; do
      rm -f "$file.signing"
      if osslsigncode remove-signature -in "$file" -out "$file.signing" >/dev/null 2>&1; then
        replace_with "$file" "$file.signing"
        echo "sign.sh: removed the signature of an earlier build from $file"
      fi
      rm -f "$file.signing"
    done
  fi
  exit 0
fi
if [ ! -r "$pfx" ] || [ -z "$password_file" ] || [ ! -r "$password_file" ]; then
  echo "sign.sh: DRAV_SIGN_PFX and DRAV_SIGN_PASSWORD_FILE must name readable files" >&2
  exit 1
fi
timestamp=()
if [ -n "$timestamp_url" ]; then
  timestamp=(-ts "$timestamp_url")
else
  echo "sign.sh: no time-stamping server (DRAV_SIGN_TIMESTAMP_URL): signed without a timestamp, so the signatures are valid only while the certificate is"
fi

for file in "$@"; do
  rm -f "$file.signing"
  if ! osslsigncode sign -pkcs12 "$pfx" -readpass "$password_file" -h sha256 -n Dravlink \
      "${timestamp[@]}" -in "$file" -out "$file.signing" >/dev/null; then
    rm -f "$file.signing"
    echo "sign.sh: signing $file failed" >&2
    exit 1
  fi
  replace_with "$file" "$file.signing"
  echo "sign.sh: signed $file"
done
