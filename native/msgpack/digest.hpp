// Framed SHA-256 and the two text forms of a 32-byte digest.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ov::mp {

using Digest32 = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kFramedSha256Tag = "ov/framed-sha256/v1";
inline constexpr std::string_view kDigestDomainError = "digest domain is empty or too large";
inline constexpr std::string_view kDigestFieldCountError = "digest field count exceeds the framing limit";
inline constexpr std::string_view kHex32Error = "value must be exactly 32 bytes encoded as lowercase hex";

// Plain SHA-256 of `data`.
Digest32 sha256(std::string_view data);

// Domain-separated SHA-256 over the framing
//   tag, 0x00, u32be(|domain|), domain, u32be(#fields), { u64be(|field|), field }*
// streamed straight into the hash state. Returns the digest or the error text
// (kDigestDomainError / kDigestFieldCountError); the domain check comes first.
std::variant<Digest32, std::string> framed_sha256(std::string_view domain,
                                                  std::span<const std::string_view> fields);

// Exactly 64 characters from [0-9a-f]; anything else (capitals included) is refused.
std::optional<Digest32> parse_hex32(std::string_view text) noexcept;

// Two lowercase hex digits per byte, high nibble first.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// "sha256:" followed by the 64 lowercase hex digits of `digest`; always 71 characters.
std::string fmt_sha256_digest(const Digest32& digest);

}  // namespace ov::mp
