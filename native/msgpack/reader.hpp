// The MessagePack stream decoder: markers, lengths and payloads read forward from
// borrowed bytes under a depth budget, with the decoder's own error texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "msgpack/error.hpp"

namespace ov::mp {

class Reader {
 public:
  explicit Reader(std::string_view in, std::uint16_t depth = 1024)
      : p_(reinterpret_cast<const std::uint8_t*>(in.data())), end_(p_ + in.size()), depth_(depth) {}

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  // Where the next byte is read from: the bytes between two positions are what was read between them.
  const char* here() const { return reinterpret_cast<const char*>(p_); }

  // Takes the next marker: the pending one if a reader put one back, else one byte.
  bool marker(std::uint8_t& m, Err& e) {
    if (pending_ >= 0) {
      m = static_cast<std::uint8_t>(pending_);
      pending_ = -1;
      return true;
    }
    if (p_ == end_) return e.fail(std::string(kMarkerEof));
    m = *p_++;
    return true;
  }
  void put_back(std::uint8_t m) { pending_ = m; }

  // A big-endian unsigned integer of `n` bytes (a length, a count or a number).
  bool be(unsigned n, std::uint64_t& out, Err& e) {
    if (remaining() < n) return e.fail(std::string(kDataEof));
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p_[i];
    p_ += n;
    out = v;
    return true;
  }

  // A string, binary or extension payload of `len` bytes, sliced from the input.
  bool payload(std::uint64_t len, std::string_view& out, Err& e) {
    if (remaining() < len) return e.fail(std::string(kPayloadEof));
    out = std::string_view(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(len));
    p_ += len;
    return true;
  }

  // Takes one unit of the depth budget for a container or extension being entered.
  bool enter(Err& e) {
    if (depth_ <= 1) return e.fail(std::string(kDepthLimit));
    --depth_;
    return true;
  }
  void leave() { ++depth_; }
  // Whether one more container could be entered now.
  bool can_enter() const { return depth_ > 1; }

  // Slots to reserve for a container of `n` elements being read: at most the
  // bytes left (each element takes one at least) less the slots already granted
  // to the containers still open around it, so all grants together never exceed
  // the input, however many nested headers promise 2^32-1 elements.
  std::size_t grant(std::uint64_t n) {
    const std::size_t left = remaining() > granted_ ? remaining() - granted_ : 0;
    const std::size_t k = n < left ? static_cast<std::size_t>(n) : left;
    granted_ += k;
    return k;
  }
  void release(std::size_t k) { granted_ -= k; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  int pending_ = -1;
  std::uint16_t depth_;
  std::size_t granted_ = 0;
};

// Marker families.
inline bool is_map_marker(std::uint8_t m) { return (m & 0xf0) == 0x80 || m == 0xde || m == 0xdf; }
inline bool is_array_marker(std::uint8_t m) { return (m & 0xf0) == 0x90 || m == 0xdc || m == 0xdd; }
inline bool is_str_marker(std::uint8_t m) { return (m & 0xe0) == 0xa0 || (m >= 0xd9 && m <= 0xdb); }
inline bool is_bin_marker(std::uint8_t m) { return m >= 0xc4 && m <= 0xc6; }
inline bool is_ext_marker(std::uint8_t m) { return (m >= 0xc7 && m <= 0xc9) || (m >= 0xd4 && m <= 0xd8); }

// Reads the count of a container (after its marker), or the byte length of a str/bin.
bool read_len(Reader& r, std::uint8_t m, std::uint64_t& n, Err& e);

// What the stream offers for a value that a reader does not take: reads the value's
// scalar payload (or a container's count) and describes it. A str holding invalid
// UTF-8 is described as bytes unless `utf8_error` is set, in which case the UTF-8
// error is raised instead.
bool stream_unexpected(Reader& r, std::uint8_t m, Unexpected& u, Err& e, bool utf8_error);

// Text read straight from the stream: a str of valid UTF-8, or a bin holding valid
// UTF-8. The slice points into the input.
bool read_string(Reader& r, std::string_view& out, Err& e);

}  // namespace ov::mp
