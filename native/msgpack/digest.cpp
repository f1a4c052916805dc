/*
 * Computes SHA-256 through OpenSSL's EVP interface, wrapped in a small class that owns one digest
 * context and turns every OpenSSL failure into std::bad_alloc. Plain and framed hashes both stream
 * their input into that class, so the framed input is never assembled in one buffer. The framed
 * form checks its sizes before it creates a context. Hex parsing and printing share one lookup
 * table in each direction.
 */
#include "msgpack/digest.hpp"

#include <openssl/evp.h>

#include <new>

namespace ov::mp {
namespace {

// The largest value a 4-byte length field can hold; the domain size and the field count are
// written as 4 bytes and are checked against it first.
constexpr std::uint64_t kU32Max = 0xffff'ffffu;
constexpr char kHexDigits[] = "0123456789abcdef";

// OpenSSL only fails to hash in-memory bytes when it cannot allocate its context;
// that is reported like any other exhaustion of memory, which entry points catch.
[[noreturn]] void hash_failure() { throw std::bad_alloc(); }

// One streaming SHA-256 computation.
class Sha256Stream {
 public:
  Sha256Stream() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) hash_failure();
  }
  ~Sha256Stream() { EVP_MD_CTX_free(ctx_); }
  // Copying is deleted because the object owns ctx_ and frees it in the destructor; two copies
  // would free the same context twice.
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void update(const void* data, std::size_t size) {
    // Zero-length writes are skipped, so an empty view, whose data pointer may be null, never
    // reaches OpenSSL.
    if (size != 0 && EVP_DigestUpdate(ctx_, data, size) != 1) hash_failure();
  }
  void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
  template <unsigned Width>
  void update_be(std::uint64_t value) {
    std::uint8_t buf[Width];
    // Writes the low Width bytes of value, most significant first: update_be<4>(5) feeds 00 00 00
    // 05. Bytes above Width are dropped, which is why framed_sha256 checks its sizes first.
    for (unsigned i = 0; i < Width; ++i) buf[i] = static_cast<std::uint8_t>(value >> (8 * (Width - 1 - i)));
    update(buf, Width);
  }
  Digest32 finish() {
    Digest32 out{};
    unsigned int len = 0;
    // A length other than 32 is treated as a failure too, so out is never returned partly filled.
    if (EVP_DigestFinal_ex(ctx_, out.data(), &len) != 1 || len != out.size()) hash_failure();
    return out;
  }

 private:
  EVP_MD_CTX* ctx_;
};

// Nibble value of a lowercase hex digit, or 0xff.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> t{};
  // Every byte starts as 0xff and only 0-9 and a-f are overwritten, so capitals and all other
  // bytes stay marked invalid.
  t.fill(0xff);
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<std::uint8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<std::uint8_t>(c - 'a' + 10);
  return t;
}();

}  // namespace

Digest32 sha256(std::string_view data) {
  Sha256Stream s;
  s.update(data);
  return s.finish();
}

std::variant<Digest32, std::string> framed_sha256(std::string_view domain,
                                                  std::span<const std::string_view> fields) {
  if (domain.empty() || static_cast<std::uint64_t>(domain.size()) > kU32Max) return std::string(kDigestDomainError);
  if (static_cast<std::uint64_t>(fields.size()) > kU32Max) return std::string(kDigestFieldCountError);
  Sha256Stream s;
  // For domain "d" and one field "ab", the stream is the tag, 00, 00 00 00 01, 'd', 00 00 00 01,
  // then 00 00 00 00 00 00 00 02 and "ab". The length prefixes keep field boundaries apart.
  s.update(kFramedSha256Tag);
  s.update_be<1>(0);
  s.update_be<4>(domain.size());
  s.update(domain);
  s.update_be<4>(fields.size());
  for (std::string_view field : fields) {
    s.update_be<8>(field.size());
    s.update(field);
  }
  return s.finish();
}

std::optional<Digest32> parse_hex32(std::string_view text) noexcept {
  if (text.size() != 64) return std::nullopt;
  // Every character is validated before any byte is built, so a bad digit at the end still yields
  // nullopt and no partial digest.
  for (char c : text)
    if (kHexValue[static_cast<unsigned char>(c)] == 0xff) return std::nullopt;
  Digest32 out{};
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>(kHexValue[static_cast<unsigned char>(text[2 * i])] << 4 |
                                       kHexValue[static_cast<unsigned char>(text[2 * i + 1])]);
  return out;
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  std::string out(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Byte 0x3c becomes "3c": the high nibble is written first.
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 0x0f];
  }
  return out;
}

std::string fmt_sha256_digest(const Digest32& digest) {
  std::string out = "sha256:";
  out += hex_lower(digest);
  return out;
}

}  // namespace ov::mp
