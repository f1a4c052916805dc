// The counting allocator of the fuzz binaries and the shared property checks.
//
// Every replaceable form of operator new/delete is defined here, so the
// fuzzers' own copies win over the sanitizer runtime's (ASan still sees every
// block, through malloc). Each block carries a header with its size, so that
// delete can subtract exactly what new added.
#include "fuzz_support.hpp"

#include <atomic>
#include <cstdint>
#include <new>

namespace ov::fuzz {
namespace {

// g_live counts the bytes requested by callers, without headers. g_peak holds the largest g_live
// since the last reset_peak. Relaxed ordering is enough, because no other data is published
// through these counters.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

// The header is twice the default alignment, so the user pointer keeps that alignment. For
// example, with alignof 16 the header is 32 bytes, and the size sits in its last sizeof(size_t)
// bytes.
constexpr std::size_t kHeader = 2 * alignof(std::max_align_t);  // keeps the default alignment

void note_alloc(std::size_t n) noexcept {
  // fetch_add returns the old value, so adding n gives the new total.
  const std::size_t now = g_live.fetch_add(n, std::memory_order_relaxed) + n;
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // Raises the peak only while now is larger. A failed compare_exchange reloads peak, so the loop
  // ends once any thread has stored a value at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* alloc(std::size_t n, std::size_t align) noexcept {
  // For over-aligned requests the header becomes the alignment itself; align 64 gives a 64-byte
  // header, keeping base + header aligned.
  const std::size_t header = align > kHeader ? align : kHeader;
  // Guards header + n against overflow; the null result becomes bad_alloc in the throwing forms.
  if (n > SIZE_MAX - header) return nullptr;
  // aligned_alloc needs a size that is a multiple of the alignment, so the total is rounded up.
  // For example, align 64, header 64 and n 10 give (64 + 10 + 63) / 64 × 64 = 128.
  void* raw = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (header + n + align - 1) / align * align)
                                                : std::malloc(header + n);
  if (!raw) return nullptr;
  auto* base = static_cast<unsigned char*>(raw);
  *reinterpret_cast<std::size_t*>(base + header - sizeof(std::size_t)) = n;
  note_alloc(n);
  return base + header;
}

// Must receive the same alignment as the matching alloc so that it recomputes the same header
// offset. Both malloc and aligned_alloc blocks are returned with free.
void release(void* p, std::size_t align) noexcept {
  if (!p) return;
  const std::size_t header = align > kHeader ? align : kHeader;
  auto* user = static_cast<unsigned char*>(p);
  const std::size_t n = *reinterpret_cast<std::size_t*>(user - sizeof(std::size_t));
  // Subtracts the recorded size, so live bytes return to their level before the allocation. The
  // peak is left as it is.
  g_live.fetch_sub(n, std::memory_order_relaxed);
  std::free(user - header);
}

void* alloc_or_throw(std::size_t n, std::size_t align) {
  // A zero-byte request becomes 1 byte so that a distinct non-null pointer comes back; the counter
  // records that 1 byte.
  void* p = alloc(n ? n : 1, align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

std::size_t live_bytes() noexcept { return g_live.load(std::memory_order_relaxed); }
std::size_t peak_bytes() noexcept { return g_peak.load(std::memory_order_relaxed); }
// Sets the peak to the current live bytes, so the next peak measures growth from this point.
void reset_peak() noexcept { g_peak.store(g_live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

bool valid_utf8(std::string_view s) noexcept {
  std::size_t i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  while (i < s.size()) {
    const unsigned c = b[i];
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // A byte below 0x80 is ASCII, one byte long. Lead bytes C0, C1 (always overlong) and F5 and
    // above are rejected, as are stray continuation bytes.
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xc2 && c <= 0xdf) { len = 2; cp = c & 0x1f; }
    else if (c >= 0xe0 && c <= 0xef) { len = 3; cp = c & 0x0f; }
    else if (c >= 0xf0 && c <= 0xf4) { len = 4; cp = c & 0x07; }
    else return false;
    // A sequence cut off by the end of the text is invalid.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((b[i + k] & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3f);
    }
    // Rejects overlong 3- and 4-byte forms, surrogates and values above U+10FFFF. For example, E0
    // 80 80 decodes to 0 (below 0x800), ED A0 80 to D800, and F4 90 80 80 to 0x110000.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff))) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)))
      return false;
    i += len;
  }
  return true;
}

void check_refusal(std::string_view error, std::string_view prefix, std::size_t max_text) {
  // Each failed check aborts through fail, so only the first violation found is reported.
  if (error.substr(0, prefix.size()) != prefix) fail("refusal without the system's prefix", error);
  const std::string_view text = error.substr(prefix.size());
  if (text.empty()) fail("refusal with an empty reason", error);
  // Only the first 400 bytes of an over-long refusal are printed.
  if (text.size() > max_text) fail("refusal text longer than its bound", error.substr(0, 400));
  if (!valid_utf8(text)) fail("refusal text is not UTF-8", error);
  if (text.substr(0, prefix.size()) == prefix) fail("refusal prefix repeated", error);
}

}  // namespace ov::fuzz

// ---- the replaceable allocation functions ---------------------------------------

void* operator new(std::size_t n) { return ov::fuzz::alloc_or_throw(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return ov::fuzz::alloc_or_throw(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return ov::fuzz::alloc_or_throw(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return ov::fuzz::alloc_or_throw(n, static_cast<std::size_t>(a)); }
// The nothrow forms return null on failure instead of throwing; zero sizes become 1 as in the
// throwing forms.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return ov::fuzz::alloc(n ? n : 1, alignof(std::max_align_t)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return ov::fuzz::alloc(n ? n : 1, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return ov::fuzz::alloc(n ? n : 1, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return ov::fuzz::alloc(n ? n : 1, static_cast<std::size_t>(a));
}
// Every delete form goes to release with the alignment of its matching new. Sized forms ignore the
// size and rely on the header instead.
void operator delete(void* p) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
void operator delete[](void* p) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
void operator delete(void* p, std::size_t) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
void operator delete[](void* p, std::size_t) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
// Aligned forms pass the alignment on, so the header offset matches the one used at allocation.
void operator delete(void* p, std::align_val_t a) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ov::fuzz::release(p, alignof(std::max_align_t)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { ov::fuzz::release(p, static_cast<std::size_t>(a)); }
