#!/usr/bin/env bash
# Generates sqlite3.c and sqlite3.h from Debian's sqlite3 source package into $1.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
if [ ! -f sqlite3.c ]; then
  rm -rf pkg && mkdir pkg && cd pkg
  apt-get source -qq sqlite3 >/dev/null
  cd sqlite3-*/
  ./configure >/dev/null
  make sqlite3.c >/dev/null
  cp sqlite3.c sqlite3.h "$out/"
  cd "$out" && rm -rf pkg
fi
