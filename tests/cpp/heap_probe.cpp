/*
 * Replaces the global operator new and delete so that, while a HeapProbe is open on the current
 * thread, each allocation adds its requested size to a running total and to a largest-size record.
 * Usable block sizes are added on allocation and subtracted on free to track the bytes held and
 * their peak. All counters are thread_local, so other threads' allocations never count. Opening a
 * probe zeroes the counters; closing it only stops counting.
 */
#include "heap_probe.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool g_probing = false;
thread_local std::size_t g_largest = 0;
thread_local std::size_t g_total = 0;
// Bytes held beyond those held at the probe's start (below zero when older
// blocks are freed), and the highest it reached.
thread_local long long g_held = 0;
thread_local long long g_peak = 0;

void count_new(void* p, std::size_t n) {
  if (!g_probing) return;
  g_total += n;
  if (n > g_largest) g_largest = n;
  // Held bytes use the block's usable size, which can exceed n, because a free knows only the
  // pointer and subtracts that same amount.
  g_held += static_cast<long long>(malloc_usable_size(p));
  if (g_held > g_peak) g_peak = g_held;
}

void count_delete(void* p) {
  if (g_probing && p) g_held -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) {
    count_new(p, n);
    return p;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  count_delete(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace ov::test {

HeapProbe::HeapProbe() {
  g_largest = g_total = 0;
  g_held = g_peak = 0;
  g_probing = true;
}
HeapProbe::~HeapProbe() { g_probing = false; }

std::size_t HeapProbe::largest() const { return g_largest; }
std::size_t HeapProbe::total() const { return g_total; }
std::size_t HeapProbe::peak() const { return static_cast<std::size_t>(g_peak); }

}  // namespace ov::test
