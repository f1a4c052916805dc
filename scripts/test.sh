#!/usr/bin/env bash
# Set up (if needed), then run the whole test suite: C++ unit tests and Python tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
scripts/setup.sh

VENV="$ROOT/.venv"
JOBS="$(nproc)"
export CCACHE_BASEDIR="$ROOT"

echo "[test] C++ unit tests" >&2
"$VENV/bin/cmake" -S . -B build/cpp-tests -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
  -DORVANE_BUILD_TESTS=ON \
  -DPython_EXECUTABLE="$VENV/bin/python" \
  >build/cpp-tests-configure.log 2>&1 || { cat build/cpp-tests-configure.log >&2; exit 1; }
"$VENV/bin/cmake" --build build/cpp-tests --target ov_unit_tests -j "$JOBS"
"$VENV/bin/ctest" --test-dir build/cpp-tests --output-on-failure -j "$JOBS"

echo "[test] Python tests" >&2
# The package sources live in python/orvane, which is never on sys.path here:
# the tests import the installed wheel.
"$VENV/bin/python" -m pytest tests/python -q

# A short run of every fuzz target on the sanitizer build (about a minute each);
# OV_FUZZ=0 leaves it out of a quick local run.
if [[ "${OV_FUZZ:-1}" != 0 ]]; then
  echo "[test] short fuzz run" >&2
  scripts/fuzz.sh --short
fi
