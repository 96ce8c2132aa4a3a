#!/usr/bin/env bash
# Configures and builds both architectures: the 32-bit programs and every test into build/
# (program folder build/dist), then the 64-bit programs alone in build/x64 (program
# folder build/dist-x64), for a site whose Telecom component is 64-bit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)"
# The 64-bit tree takes the SQLite amalgamation that the 32-bit one generated.
cmake -S "$root" -B "$root/build/x64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DDRAVLINK_TESTS=OFF -DDRAVLINK_DIST_DIR="$root/build/dist-x64" \
      -DSQLITE_AMALGAMATION_DIR="$root/build/sqlite-src" >/dev/null
cmake --build "$root/build/x64" -j"$(nproc)" \
      --target dravlink dravpush_pc sqlite_dll telecom termsim korvanet_template operator_guide installer
