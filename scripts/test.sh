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
# The unit tests join the build tree of the wheel just installed (build/release,
# the build-dir of pyproject.toml): the libraries under test are the wheel's own
# Release objects, so they are compiled once per run, not twice. Configuring
# only adds the test target; the wheel build keeps building just its modules.
BUILD="$ROOT/build/release"
"$VENV/bin/cmake" -S . -B "$BUILD" -DORVANE_BUILD_TESTS=ON \
  >build/unit-tests-configure.log 2>&1 || { cat build/unit-tests-configure.log >&2; exit 1; }
"$VENV/bin/cmake" --build "$BUILD" --target ov_unit_tests -j "$JOBS"
"$VENV/bin/ctest" --test-dir "$BUILD" --output-on-failure -j "$JOBS"

# The fuzz targets build beside the Python tests, which run in one process: at
# a lower priority, the build takes the core that pytest leaves idle. It runs in
# a process group of its own, ended with this script if the tests fail.
fuzz_build=""
if [[ "${OV_FUZZ:-1}" != 0 ]]; then
  setsid nice -n 10 scripts/fuzz.sh --build >build/fuzz-build.log 2>&1 &
  fuzz_build=$!
  trap 'if [[ -n "$fuzz_build" ]]; then kill -- "-$fuzz_build" 2>/dev/null || true; fi' EXIT
fi

echo "[test] Python tests" >&2
# The package sources live in python/orvane, which is never on sys.path here:
# the tests import the installed wheel.
"$VENV/bin/python" -m pytest tests/python -q

# A short run of every fuzz target on the sanitizer build (about a minute each);
# OV_FUZZ=0 leaves it out of a quick local run.
if [[ -n "$fuzz_build" ]]; then
  if ! wait "$fuzz_build"; then
    fuzz_build=""
    tail -n 100 build/fuzz-build.log >&2
    echo "[test] building the fuzz targets failed (log: build/fuzz-build.log)" >&2
    exit 1
  fi
  fuzz_build=""
  grep -E '(warning|error):' build/fuzz-build.log >&2 || true
  echo "[test] short fuzz run" >&2
  scripts/fuzz.sh --short
fi
