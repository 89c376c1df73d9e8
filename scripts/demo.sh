#!/usr/bin/env bash
# The main job on the embedded default: grows with the system. See README.
set -euo pipefail
build=${1:-build}
echo "Built: $(ls "$build/bin")"
