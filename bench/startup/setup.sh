#!/usr/bin/env bash
# Installs what bench_startup compares merkos with and runs it on (not needed to build or run
# merkos): Xpad, and Xvfb for the fresh X servers.
set -euo pipefail
missing=()
command -v xpad >/dev/null || missing+=(xpad)
command -v Xvfb >/dev/null || missing+=(xvfb)
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
