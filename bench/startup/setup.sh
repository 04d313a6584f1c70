#!/usr/bin/env bash
# Installs what bench_startup compares merkos with and runs it on (not needed to build or run
# merkos): Xpad, and Xvfb for the fresh X servers; then builds the benchmarks.
set -euo pipefail
exec "$(dirname "$0")/../../scripts/setup" --bench
