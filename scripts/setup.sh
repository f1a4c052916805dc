#!/usr/bin/env bash
# Prepare a machine for building and testing orvane, then build and install it
# into the repository's virtualenv (.venv). Safe to run repeatedly: every step
# is skipped when already done, and the C++ build is incremental (build/release/,
# plus ccache).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

log() { printf '[setup] %s\n' "$*" >&2; }

# --- system packages ---------------------------------------------------------
APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libeigen3-dev libboost-dev libssl-dev libgtest-dev unicode-data
)
missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  if ! dpkg -s "$pkg" >/dev/null 2>&1; then
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  log "installing system packages: ${missing[*]}"
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- virtualenv --------------------------------------------------------------
VENV="$ROOT/.venv"
PY="$VENV/bin/python"
if [[ ! -x "$PY" ]]; then
  base=""
  for candidate in "${PYTHON:-}" python3.11 python3; do
    [[ -n "$candidate" ]] || continue
    if command -v "$candidate" >/dev/null 2>&1 &&
       "$candidate" -c 'import sys; sys.exit(sys.version_info < (3, 11))' 2>/dev/null; then
      base="$candidate"
      break
    fi
  done
  if [[ -z "$base" ]]; then
    log "no Python >= 3.11 found (set PYTHON=/path/to/python3.11)"
    exit 1
  fi
  log "creating virtualenv with $(command -v "$base")"
  "$base" -m venv "$VENV"
  "$PY" -m pip install -q --upgrade pip
fi

# Build tools: installed once per virtualenv, or again when pyproject.toml changes.
STAMP="$VENV/.orvane-build-tools"
tools_key="$(sha256sum pyproject.toml | cut -d' ' -f1)"
if [[ ! -f "$STAMP" || "$(cat "$STAMP")" != "$tools_key" ]]; then
  log "installing build tools"
  "$PY" -m pip install -q "scikit-build-core>=0.10" "cmake>=3.26" "ninja>=1.11"
  echo "$tools_key" >"$STAMP"
fi

# --- build and install the package -------------------------------------------
# Non-isolated, so the persistent build tree (build/release/) and ccache are
# reused and only changed sources recompile. A regular, non-editable install:
# imports always see the installed wheel, never the source tree. The test
# extras are installed alongside (pip skips those already satisfied).
export PATH="$VENV/bin:$PATH"
export CCACHE_BASEDIR="$ROOT"   # cache hits across checkouts in other folders
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
mkdir -p build
INSTALL_LOG="$ROOT/build/pip-install.log"
log "building and installing orvane (log: build/pip-install.log)"
if ! "$PY" -m pip install --no-build-isolation -v ".[test]" >"$INSTALL_LOG" 2>&1; then
  tail -n 150 "$INSTALL_LOG" >&2
  log "build or install failed"
  exit 1
fi
grep -E '(warning|error):' "$INSTALL_LOG" >&2 || true
grep -E '^ *(ninja: no work to do|\[[0-9]+/[0-9]+\] Linking)' "$INSTALL_LOG" | sed 's/^/[setup]   /' >&2 || true
log "orvane $("$PY" -c 'import importlib.metadata as m; print(m.version("orvane"))') installed in .venv"
