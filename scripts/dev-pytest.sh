#!/usr/bin/env bash
# Run Python tests against the modules of a CMake build directory instead of the
# installed wheel, so that several working trees or build directories can be
# tested side by side without reinstalling: scripts/dev-pytest.sh BUILD_DIR [pytest args...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"; shift
STAGE="$BUILD/pystage"
rm -rf "$STAGE" && mkdir -p "$STAGE/orvane"
for f in "$ROOT"/python/orvane/*.py; do ln -s "$f" "$STAGE/orvane/"; done
for so in "$BUILD"/native/numeric/numeric*.so "$BUILD"/native/engine/engine*.so; do ln -s "$so" "$STAGE/orvane/"; done
cd "$ROOT"
PYTHONPATH="$STAGE" exec "$ROOT/.venv/bin/python" -m pytest -p no:cacheprovider "$@"
