#!/usr/bin/env bash
# Installs the converters bench_rtf compares itself with (not needed to build or run merkos)
# and builds the benchmarks.
set -euo pipefail
exec "$(dirname "$0")/../../scripts/setup" --bench
