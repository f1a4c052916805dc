# Sourced by scripts/test-sanitized.sh and scripts/fuzz.sh: makes sure clang and
# its sanitizer/libFuzzer runtime (Debian's packages) are installed, and sets
#   OV_CLANG       the clang++ driver
#   OV_ASAN_RT     the shared AddressSanitizer runtime, for LD_PRELOAD into Python
# The normal setup (scripts/setup.sh) does not need them.
OV_CLANG_VERSION="${OV_CLANG_VERSION:-14}"
OV_CLANG="clang++-${OV_CLANG_VERSION}"

ov_install_clang() {
  local pkgs=("clang-${OV_CLANG_VERSION}" "libclang-rt-${OV_CLANG_VERSION}-dev") missing=() pkg
  for pkg in "${pkgs[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "[toolchain] installing ${missing[*]}" >&2
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -q >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
  fi
  OV_ASAN_RT="$("$OV_CLANG" --print-runtime-dir)/libclang_rt.asan-$(uname -m).so"
  if [[ ! -f "$OV_ASAN_RT" ]]; then
    echo "[toolchain] no AddressSanitizer runtime at $OV_ASAN_RT" >&2
    return 1
  fi
}

# Configures (once) and builds an instrumented tree: ov_configure_instrumented DIR [cmake -D options...]
ov_configure_instrumented() {
  local dir="$1"; shift
  local venv="$ROOT/.venv"
  "$venv/bin/cmake" -S "$ROOT" -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$OV_CLANG" \
    -DCMAKE_MAKE_PROGRAM="$venv/bin/ninja" \
    -DPython_EXECUTABLE="$venv/bin/python" \
    -DORVANE_SANITIZE=ON "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; return 1; }
}
