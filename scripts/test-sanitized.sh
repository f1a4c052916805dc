#!/usr/bin/env bash
# The whole test suite against a build instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, ORVANE_SANITIZE=ON, in build/asan): the C++
# unit tests under ctest with leak detection, then the Python tests against the
# instrumented modules. The interpreter itself is not instrumented, so the
# shared ASan runtime is preloaded into it, Python's own allocator is bypassed
# (every object through malloc) and leak detection is off for that part (the
# interpreter keeps its objects at exit).
#   scripts/test-sanitized.sh [pytest args...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
[[ -x .venv/bin/pytest && -x .venv/bin/cmake ]] || scripts/setup.sh
# shellcheck source=../fuzz/toolchain.sh
source fuzz/toolchain.sh
ov_install_clang

BUILD="$ROOT/build/asan"
JOBS="${OV_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$ROOT"
mkdir -p build
ov_configure_instrumented "$BUILD" -DORVANE_BUILD_TESTS=ON
echo "[sanitized] building (ASan + UBSan)" >&2
.venv/bin/cmake --build "$BUILD" -j "$JOBS" --target ov_unit_tests numeric engine

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Left out under the sanitizer, each with its reason:
#  - tests that prove the deepest accepted nesting fits a 512 KiB thread stack:
#    instrumented frames are several times larger (the fuzzers cover the same
#    depths on the main thread's stack).
CPP_EXCLUDED=(
  CodecJsonDepth.DeepestValuesFitA512KiBStack
)
echo "[sanitized] C++ unit tests" >&2
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
  .venv/bin/ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -E "^($(IFS='|'; echo "${CPP_EXCLUDED[*]}"))\$"

# Deselected under the sanitizer, each with its reason:
#  - an address-space cap (RLIMIT_AS) in a child process: ASan reserves
#    terabytes of shadow address space, so the cap cannot work as meant
#    (tests/python/test_limits.py skips its own by OV_SANITIZED);
#  - the deepest nesting on a 512 KiB thread stack: instrumented frames are
#    several times larger.
DESELECT=(
  "tests/python/test_memory_exhaustion.py::test_exhausted_memory_raises_memory_error_and_the_module_keeps_working"
  "tests/python/test_mutation_nesting.py::test_deepest_nesting_decodes_writes_and_frees_on_a_small_stack"
  "tests/python/test_request_frame.py::test_nesting_limit_on_a_small_thread_stack"
  "tests/python/test_query_depth.py::test_five_hundred_nested_not_on_a_small_stack"
  "tests/python/test_query_depth.py::test_two_hundred_fifty_nested_fusions_on_a_small_stack"
  "tests/python/test_query_depth.py::test_a_failure_deep_inside_is_returned_unchanged"
  "tests/python/test_cep_requests.py::test_within_nests_until_the_depth_budget"
  "tests/python/test_storage_series_requests.py::test_deep_expression_trees_on_a_small_stack"
)
args=()
for t in "${DESELECT[@]}"; do args+=(--deselect "$t"); done

echo "[sanitized] Python tests" >&2
OV_SANITIZED=1 LD_PRELOAD="$OV_ASAN_RT" PYTHONMALLOC=malloc \
ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1" \
  scripts/dev-pytest.sh "$BUILD" -q -p no:randomly "${args[@]}" "${@:-tests/python}"
