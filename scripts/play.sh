#!/usr/bin/env bash
# Fresh machine to running presentation: set up (only what playing needs), build, start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
bash scripts/build.sh
cd build
exec ./ostrel
