#!/usr/bin/env bash
# Builds the installer from a program folder: signs the programs in it (scripts/sign.sh,
# which signs nothing without a certificate), then makensis writes the installer, whose
# uninstaller and itself sign.sh signs as they are written.
# build-installer.sh <program folder> <setup.exe> <version> <icon> <NSIS target>
set -euo pipefail
dist=$1 setup=$2 version=$3 icon=$4 target=$5
here=$(cd "$(dirname "$0")" && pwd)
sign="$here/../scripts/sign.sh"

bash "$sign" "$dist"/dravlink.exe "$dist"/dravpush_pc.exe "$dist"/telecom.dll "$dist"/termsim.exe "$dist"/sqlite_dll.dll
"${MAKENSIS:-makensis}" -V2 -DVERSION="$version" -DDIST="$dist" -DOUTFILE="$setup" -DICON="$icon" -DTARGET="$target" "-DSIGN=bash $sign" \
  "$here/dravlink.nsi"
