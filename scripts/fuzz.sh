#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ on the sanitizer build (clang, ASan +
# UBSan, coverage; build/fuzz) and runs them from their seed corpora. Its debug
# information is line tables only: reports keep function, file and line of
# every frame, and the instrumented libraries compile faster than with -g.
#   scripts/fuzz.sh --short [TARGET...]   about a minute per target (CI)
#   scripts/fuzz.sh --long  [TARGET...]   hours per target, several jobs each
#   scripts/fuzz.sh --build [TARGET...]   build the targets only
# Environment: OV_FUZZ_SECONDS (time per target), OV_FUZZ_JOBS (targets run
# side by side in --short, fuzzing jobs per target in --long; at most 3 by
# default), OV_JOBS (build jobs).
# The growing corpus stays in build/fuzz/corpus/<target>; a finding is written
# to build/fuzz/findings/<target>/ and fails the run. Turn each one into a
# regression case of the normal test suite, then fix it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

mode="${1:-}"
case "$mode" in
  --short) seconds="${OV_FUZZ_SECONDS:-60}" ;;
  --long) seconds="${OV_FUZZ_SECONDS:-14400}" ;;
  --build) seconds=0 ;;
  *) echo "usage: scripts/fuzz.sh --short|--long|--build [TARGET...]" >&2; exit 2 ;;
esac
shift
TARGETS=(request_frame_fuzzer sql_source_batch_fuzzer sql_source_json_fuzzer row_policy_fuzzer numeric_boundary_fuzzer)
if (($#)); then TARGETS=("$@"); fi
cores="$(nproc)"
jobs="${OV_FUZZ_JOBS:-$((cores < 3 ? cores : 3))}"

[[ -x .venv/bin/cmake ]] || scripts/setup.sh
# shellcheck source=../fuzz/toolchain.sh
source fuzz/toolchain.sh
ov_install_clang

BUILD="$ROOT/build/fuzz"
export CCACHE_BASEDIR="$ROOT"
mkdir -p build
ov_configure_instrumented "$BUILD" -DORVANE_BUILD_FUZZERS=ON -DORVANE_INSTRUMENT_DEBUG_INFO=-gline-tables-only
echo "[fuzz] building ${TARGETS[*]}" >&2
.venv/bin/cmake --build "$BUILD" -j "${OV_JOBS:-$cores}" --target "${TARGETS[@]}"
if [[ "$mode" == --build ]]; then exit 0; fi

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# run_target TARGET SECONDS FORK_JOBS: the working corpus starts from the seeds.
run_target() {
  local t="$1" secs="$2" fork="$3"
  local corpus="$BUILD/corpus/$t" findings="$BUILD/findings/$t" log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$findings" "$BUILD/logs"
  local args=(-max_total_time="$secs" -timeout=20 -rss_limit_mb=3072 -max_len=16384
              -print_final_stats=1 -artifact_prefix="$findings/")
  if ((fork > 1)); then args+=(-fork="$fork" -ignore_crashes=0); fi
  if [[ -f "$ROOT/fuzz/$t.dict" ]]; then args+=(-dict="$ROOT/fuzz/$t.dict"); fi
  local rc=0
  "$BUILD/fuzz/$t" "${args[@]}" "$corpus" "$ROOT/fuzz/seeds/$t" >"$log" 2>&1 || rc=$?
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{s += $2} END {print s + 0}')"
  if ((fork > 1)); then
    runs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  fi
  if ((rc == 0)); then
    echo "[fuzz] $t: ${runs:-0} executions in ${secs}s, no finding"
  else
    echo "[fuzz] $t: FINDING after ${runs:-?} executions (exit $rc); input in $findings/, log $log" >&2
    grep -E 'ERROR|violated|runtime error|SUMMARY' "$log" | head -n 20 >&2 || true
  fi
  return "$rc"
}

failed=0
nfailed=0
pids=()
names=()
for t in "${TARGETS[@]}"; do
  if [[ "$mode" == --long ]]; then
    run_target "$t" "$seconds" "$jobs" || { failed=1; nfailed=$((nfailed + 1)); }
    continue
  fi
  run_target "$t" "$seconds" 1 &
  pids+=("$!")
  names+=("$t")
  if ((${#pids[@]} >= jobs)); then
    wait "${pids[0]}" || { failed=1; nfailed=$((nfailed + 1)); }
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || { failed=1; nfailed=$((nfailed + 1)); }; done
echo "fuzz: $((${#TARGETS[@]} - nfailed)) passed, $nfailed failed"
if ((failed)); then
  echo "[fuzz] findings: see build/fuzz/findings/" >&2
  exit 1
fi
