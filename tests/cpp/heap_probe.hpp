// A heap probe for tests: what the current thread allocates through the global
// operator new while a probe is open (the test binary replaces operator new and
// delete, in heap_probe.cpp, to count).
#pragma once

#include <cstddef>

namespace ov::test {

class HeapProbe {
 public:
  HeapProbe();
  ~HeapProbe();
  HeapProbe(const HeapProbe&) = delete;
  HeapProbe& operator=(const HeapProbe&) = delete;

  std::size_t largest() const;  // the largest single allocation
  std::size_t total() const;    // bytes allocated, whatever was freed since
  std::size_t peak() const;     // the most bytes held at once beyond those held when the probe opened
};

}  // namespace ov::test
