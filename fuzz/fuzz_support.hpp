// Shared pieces of the fuzz targets: a counting allocator that measures the
// peak of live heap bytes during one call, and the checks every target makes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ov::fuzz {

// Bytes currently allocated through operator new, and the highest value seen
// since the last reset. Maintained by the replacement operators of
// alloc_counter.cpp (the fuzz binaries only; the libraries are unchanged).
std::size_t live_bytes() noexcept;
std::size_t peak_bytes() noexcept;
void reset_peak() noexcept;

// Aborts (a finding for libFuzzer) with a message on stderr.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size() > 4000 ? 4000 : detail.size()), detail.data());
  std::abort();
}

// The heap bound of one call: decoding builds a tree of a few nodes per input
// byte (a decoded MessagePack value is 80 bytes, a vector may hold twice what
// it uses, and the typed tree and the output follow), so 256 bytes per input
// byte, plus a fixed 1 MiB for tables, name lists and small buffers. What
// must never happen is growth with a declared length or with nesting depth
// times the input.
inline constexpr std::size_t kHeapPerInputByte = 256;
inline constexpr std::size_t kHeapAllowance = std::size_t{1} << 20;

// Measures the heap growth of one call: the peak of live bytes above the level
// at construction must stay within `factor * input + allowance`.
class AllocWatch {
 public:
  AllocWatch() noexcept : base_(live_bytes()) { reset_peak(); }
  std::size_t growth() const noexcept { return peak_bytes() > base_ ? peak_bytes() - base_ : 0; }
  void check(std::size_t input, std::size_t factor, std::size_t allowance, const char* what) const {
    const std::size_t g = growth();
    if (g > factor * input + allowance)
      fail(what, "peak heap growth " + std::to_string(g) + " bytes for an input of " + std::to_string(input) + " bytes");
  }

 private:
  std::size_t base_;
};

// Whether `s` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool valid_utf8(std::string_view s) noexcept;

// A refusal must be one of the system's own messages: exactly `prefix`
// followed by a non-empty decoder text that is valid UTF-8, is at most
// `max_text` bytes long and does not repeat the prefix. (Texts may quote input
// verbatim, as "unknown variant `...`" does, so any character may occur.)
// Anything else aborts.
void check_refusal(std::string_view error, std::string_view prefix, std::size_t max_text);

}  // namespace ov::fuzz
