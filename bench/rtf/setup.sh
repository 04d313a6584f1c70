#!/usr/bin/env bash
# Installs the converters bench_rtf compares itself with (not needed to build or run merkos).
set -euo pipefail
missing=()
command -v unrtf >/dev/null || missing+=(unrtf)
command -v catdoc >/dev/null || missing+=(catdoc)
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
