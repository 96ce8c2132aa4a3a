#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# deb-src entries, so that the SQLite amalgamation can be generated from Debian's source
# package: copies of the machine's own Debian entries (their deb lines and Types: deb
# stanzas of this release), so the sources come from the mirror the machine already uses.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
shopt -s nullglob
list_files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
stanza_files=(/etc/apt/sources.list.d/*.sources)
shopt -u nullglob
if ! grep -qs '^[[:space:]]*deb-src[[:space:]]' "${list_files[@]}" &&
   ! grep -qsi '^Types:.*deb-src' "${stanza_files[@]}"; then
  # One-line form: "deb [options] uri suite components"
  { cat "${list_files[@]}" 2>/dev/null || true; } | awk -v release="$codename" '
    $1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      suite = $(i + 1)
      if (suite == release || index(suite, release "-") == 1 || index(suite, release "/") == 1) {
        sub(/^deb/, "deb-src"); print
      }
    }' > /tmp/dravlink-src.list
  # deb822 form: stanzas separated by blank lines
  { cat "${stanza_files[@]}" 2>/dev/null || true; } | awk -v release="$codename" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && ours) {
        print stanza; print ""
      }
      stanza = ""; types = ""; enabled = ""; ours = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    {
      line = $0
      if (tolower($1) == "types:") { types = $0; sub(/^[^:]*:[[:space:]]*/, "", types); line = "Types: deb-src" }
      stanza = stanza (stanza == "" ? "" : "\n") line
      if (tolower($1) == "enabled:") enabled = tolower($2)
      if (tolower($1) == "suites:")
        for (i = 2; i <= NF; i++)
          if ($i == release || index($i, release "-") == 1) ours = 1
    }
    END { flush() }' > /tmp/dravlink-src.sources
  for form in list sources; do
    if [ -s "/tmp/dravlink-src.$form" ]; then
      $SUDO cp "/tmp/dravlink-src.$form" "/etc/apt/sources.list.d/dravlink-src.$form"
      stamp_update=1
    fi
    rm -f "/tmp/dravlink-src.$form"
  done
fi

# The shipped programs are 32-bit and the tests run them under Wine's 32-bit half, which
# comes from Debian's i386 architecture (multiarch); the 64-bit build is made beside.
if [ "$(dpkg --print-architecture)" = amd64 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  stamp_update=1
fi

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine64 wine32:i386 wine xvfb xauth x11-apps tcl cmake make googletest imagemagick dpkg-dev gcc libc6-dev
  fonts-wine fonts-dejavu-core sqlite3 python3 locales nsis
)
# the converter of the operator's guide (docs/guide/) into HTML
packages+=(python3-markdown)
# libFuzzer with the address and undefined-behaviour sanitizers, for the native fuzz tests
packages+=(clang libclang-rt-14-dev)
# zlib for the compressed link: linked statically into the Windows programs (the package
# holds both architectures), and the system's own for the native fuzzers
packages+=(libz-mingw-w64-dev zlib1g-dev)
packages+=(osslsigncode openssl)  # code signing (scripts/sign.sh) and its test's throwaway certificate

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ] || [ -n "${stamp_update:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
fi
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page (1251) from the Russian locale
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  $SUDO sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
