#!/usr/bin/env bash
# The build's signing with a throwaway code-signing certificate and a time-stamping
# server of the test's own on loopback, both made with openssl: a copy of the program
# folder goes through installer/build-installer.sh as in the build, and osslsigncode
# verifies the five programs, the installer and, installed in a fresh Wine prefix, the
# uninstaller. Without a certificate nothing is signed, and the script says so.
# signing.sh <program folder> <version> <icon> <work folder>
set -euo pipefail

dist=$1 version=$2 icon=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/installer-checks.sh"

keys=$work/keys
mkdir -p "$keys"
cat > "$keys/certificates.cnf" <<'CNF'
[req]
distinguished_name = dn
prompt = no
[dn]
CN = Dravlink test signing
[signing]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
[stamping]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = ./tsaserial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
CNF
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -config "$keys/certificates.cnf" -extensions signing \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" >/dev/null 2>&1
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -config "$keys/certificates.cnf" -extensions stamping \
  -subj "/CN=Dravlink test time stamps" -keyout "$keys/tsakey.pem" -out "$keys/tsacert.pem" >/dev/null 2>&1
cp "$keys/certificates.cnf" "$keys/tsa.cnf"
echo 01 > "$keys/tsaserial"
echo "a throwaway password" > "$keys/password"
openssl pkcs12 -export -inkey "$keys/key.pem" -in "$keys/cert.pem" -out "$keys/signing.pfx" -passout "file:$keys/password"

coproc TSA { exec python3 "$here/time-stamp-server.py" "$keys"; }
tsa_pid=$TSA_PID
trap 'kill $tsa_pid 2>/dev/null || true; wine_session_stop' EXIT
read -r -t 30 tsa_port <&"${TSA[0]}" || tsa_port=
check "time-stamping server listening" test -n "$tsa_port"

programs=(dravlink.exe dravpush_pc.exe telecom.dll termsim.exe sqlite_dll.dll)
mkdir -p "$work/dist"
cp "$dist"/* "$work/dist/"
setup=$work/dravlink-setup-$version.exe
echo "== the build's signing with a certificate and a time-stamping server"
output=$(DRAV_SIGN_PFX=$keys/signing.pfx DRAV_SIGN_PASSWORD_FILE=$keys/password \
  DRAV_SIGN_TIMESTAMP_URL=http://127.0.0.1:$tsa_port no_proxy=127.0.0.1 NO_PROXY=127.0.0.1 \
  bash "$here/../../installer/build-installer.sh" "$work/dist" "$setup" "$version" "$icon" x86-unicode)
echo "$output"

# A signature by the throwaway certificate over the file as it is, with a timestamp.
signed() {
  local report
  report=$(osslsigncode verify -CAfile "$keys/cert.pem" -TSA-CAfile "$keys/tsacert.pem" -in "$1" 2>&1) || {
    echo "$report" >&2
    return 1
  }
  grep -q "Signature verification: ok" <<<"$report" &&
    grep -q "Timestamp Server Signature verification: ok" <<<"$report" &&
    grep -q "Dravlink test signing" <<<"$report"
}
for file in "${programs[@]}"; do check "$file signed" signed "$work/dist/$file"; done
check "installer signed" signed "$setup"

$wine "$setup" /S
wine_wait_programs
check "installed uninstaller signed" signed "$program/uninstall.exe"
check "installed dravlink.exe is the signed one" cmp -s "$work/dist/dravlink.exe" "$program/dravlink.exe"
$wine "$program/uninstall.exe" /S
wine_wait_programs

echo "== without a time-stamping server: signed, and it says there is no timestamp"
cp "$dist/dravlink.exe" "$work/untimed.exe"
output=$(DRAV_SIGN_PFX=$keys/signing.pfx DRAV_SIGN_PASSWORD_FILE=$keys/password bash "$here/../../scripts/sign.sh" "$work/untimed.exe")
check "it says so" grep -q "no time-stamping server" <<<"$output"
untimed=$(osslsigncode verify -CAfile "$keys/cert.pem" -in "$work/untimed.exe" 2>&1 || true)
check "signed" grep -q "Signature verification: ok" <<<"$untimed"
not_timestamped() { ! grep -q "Timestamp time" <<<"$untimed"; }
check "without a timestamp" not_timestamped

echo "== without a certificate"
cp "$dist/dravlink.exe" "$work/unsigned.exe"
output=$(env -u DRAV_SIGN_PFX bash "$here/../../scripts/sign.sh" "$work/unsigned.exe")
check "it says nothing is signed" grep -q "not signed" <<<"$output"
check "nothing signed" cmp -s "$dist/dravlink.exe" "$work/unsigned.exe"
check "no signature" bash -c "! osslsigncode verify -in '$work/unsigned.exe' >/dev/null 2>&1"

echo "== without a certificate, after a build with one"
env -u DRAV_SIGN_PFX bash "$here/../../scripts/sign.sh" "$work/untimed.exe"
check "the earlier signature removed" bash -c "! osslsigncode verify -in '$work/untimed.exe' >/dev/null 2>&1"

echo "== a wrong password fails the build"
echo "not the password" > "$keys/wrong"
check "signing with a wrong password fails" bash -c \
  "! DRAV_SIGN_PFX='$keys/signing.pfx' DRAV_SIGN_PASSWORD_FILE='$keys/wrong' bash '$here/../../scripts/sign.sh' '$work/unsigned.exe' >/dev/null 2>&1"

kill "$tsa_pid" 2>/dev/null || true
finish
