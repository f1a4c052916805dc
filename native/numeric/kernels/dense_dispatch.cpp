// Chooses the build of the cubic dense kernels (dense_routines.hpp) once per
// process.
#include "numeric/kernels/dense_routines.hpp"

#include <cstdlib>
#include <cstring>

namespace ov::num {

namespace dense_base {
extern const dense::Routines routines;
}
#if defined(ORVANE_NUMERIC_AVX2_VARIANT)
namespace dense_avx2 {
extern const dense::Routines routines;
}
#endif

namespace dense {

const Routines& baseline() { return dense_base::routines; }

const Routines* accelerated() {
#if defined(ORVANE_NUMERIC_AVX2_VARIANT) && (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
  // The CPU probe runs once, on the first call, because a function-local static is initialised
  // only once, and the result is reused for every later call.
  static const bool supported = [] {
    __builtin_cpu_init();  // harmless when the loader already ran it
    // Both features must be reported, because the accelerated build is compiled for AVX2 together
    // with FMA.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return supported ? &dense_avx2::routines : nullptr;
#else
  return nullptr;
#endif
}

const Routines& choose(const char* dispatch_setting) {
  // Only the exact string "baseline" forces the baseline build; any other value, or an unset
  // variable, falls through to the CPU check.
  if (dispatch_setting != nullptr && std::strcmp(dispatch_setting, "baseline") == 0) return baseline();
  const Routines* fast = accelerated();
  return fast != nullptr ? *fast : baseline();
}

const Routines& active() {
  // The environment is read once, on the first call, so changing the variable afterwards does not
  // change the build in use.
  static const Routines& chosen = choose(std::getenv("ORVANE_NUMERIC_DISPATCH"));
  return chosen;
}

}  // namespace dense

}  // namespace ov::num
