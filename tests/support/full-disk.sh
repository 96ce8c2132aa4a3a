#!/usr/bin/env bash
# The file system that the disk-full tests fill up: a small tmpfs of their own.
#   full-disk.sh mount DIR    mounts it at DIR; where mounting is not allowed, DIR stays an
#                             ordinary folder holding the reason, and the tests skip with it
#   full-disk.sh unmount DIR  removes it again
set -u
dir=$2
case "$1" in
mount)
  mountpoint -q "$dir" 2>/dev/null && umount "$dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  if reason=$(mount -t tmpfs -o size=4m,mode=0777 dravlink-full-disk "$dir" 2>&1); then
    echo "tmpfs mounted at $dir"
  else
    echo "no tmpfs could be mounted at $dir: $reason" | tee "$dir/not-mounted.txt"
  fi
  ;;
unmount)
  mountpoint -q "$dir" 2>/dev/null && umount "$dir"
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 mount|unmount DIR" >&2
  exit 2
  ;;
esac
exit 0
