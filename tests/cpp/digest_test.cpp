/*
 * Tests the SHA-256 helpers: plain hashing against fixed inputs with known digests, and a framed
 * hash that prefixes a version tag, a length-counted domain and each field's length before
 * hashing. frame_by_hand rebuilds that message byte by byte, so framed_sha256 can be compared with
 * sha256 of it independently of the streaming code. The refusal tests cover an empty domain.
 * Through reserved but untouched address space, they also cover domains and field counts past the
 * 32-bit length fields. The last tests pin parse_hex32 to exactly 64 lowercase hex digits and
 * check that the sha256:-prefixed display form parses back only once the prefix is stripped.
 */
#include "msgpack/digest.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>
#include <vector>

namespace ov::mp {
namespace {

// Unwraps a result. On an error it records a test failure and returns a static default digest, so
// the calling test can continue.
const Digest32& must(const std::variant<Digest32, std::string>& r) {
  static const Digest32 kNone{};
  if (const auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "unexpected error: " << *e;
    return kNone;
  }
  return std::get<Digest32>(r);
}

Digest32 framed(std::string_view domain, std::vector<std::string_view> fields) {
  return must(framed_sha256(domain, fields));
}

// Encodes v big-endian in width bytes, most significant first; be(300, 8) gives six zero bytes
// then 0x01 0x2c. Bytes above width are dropped.
std::string be(std::uint64_t v, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

// The framed message assembled independently of the streaming implementation.
std::string frame_by_hand(std::string_view domain, const std::vector<std::string_view>& fields) {
  // Layout: the 19-byte tag, a NUL, a 4-byte domain length, the domain, a 4-byte field count, then
  // an 8-byte length and the bytes of each field.
  std::string m = "ov/framed-sha256/v1";
  m.push_back('\0');
  m += be(domain.size(), 4);
  m += domain;
  m += be(fields.size(), 4);
  for (auto f : fields) {
    m += be(f.size(), 8);
    m += f;
  }
  return m;
}

TEST(Sha256, KnownVectors) {
  struct Case { std::string input; const char* hex; };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_lower(sha256(c.input)), c.hex) << c.input.size();
}

TEST(FramedSha256, MatchesTheDocumentedFramingExample) {
  // Domain 0x64, fields (0x61 0x62, empty).
  std::string expected = "ov/framed-sha256/v1";
  // Literal pieces are split so each hex escape ends before the next byte, and explicit lengths
  // keep the embedded NULs.
  expected += std::string("\x00" "\x00\x00\x00\x01" "\x64" "\x00\x00\x00\x02", 10);
  expected += std::string("\x00\x00\x00\x00\x00\x00\x00\x02" "\x61\x62", 10);
  expected += std::string(8, '\0');
  ASSERT_EQ(expected, frame_by_hand("d", {"ab", ""}));
  EXPECT_EQ(framed("d", {"ab", ""}), sha256(expected));
}

TEST(FramedSha256, MatchesIndependentFraming) {
  const std::string big(300, 'q');          // length needs two non-zero bytes
  const std::string bin("\x00\xff\x80", 3);  // arbitrary bytes, NUL included
  const std::string long_domain(70'000, 'D');
  struct Case { std::string_view domain; std::vector<std::string_view> fields; std::size_t framed_size; };
  // Expected sizes are summed from the layout. The second case is 19 + 1 + 4 + 22 for the domain,
  // 4 for the count, three 8-byte lengths and 300 + 3 + 0 field bytes, 377 in all.
  const Case cases[] = {
      {"d", {}, 29},  // 19 + 1 + 4 + 1 + 4
      {"ov/sql-source-batch/v1", {big, bin, ""}, 19 + 1 + 4 + 22 + 4 + 3 * 8 + 303},
      {long_domain, {"x"}, 19 + 1 + 4 + 70'000 + 4 + 8 + 1},
  };
  for (const auto& c : cases) {
    const std::string msg = frame_by_hand(c.domain, c.fields);
    EXPECT_EQ(msg.size(), c.framed_size);
    EXPECT_EQ(framed(c.domain, c.fields), sha256(msg)) << c.domain.substr(0, 30);
  }
}

TEST(FramedSha256, DistinctInputsGiveDistinctDigests) {
  struct Pair { std::string_view domain_a; std::vector<std::string_view> a; std::string_view domain_b; std::vector<std::string_view> b; };
  // Each pair differs only by moving bytes between fields, the domain and the field count; the
  // framing lengths are what keep them apart.
  const Pair pairs[] = {
      {"d", {"x", ""}, "d", {"x"}},            // an empty field still counts
      {"d", {""}, "d", {}},
      {"d", {"", ""}, "d", {""}},
      {"d", {"xy", "z"}, "d", {"x", "yz"}},    // boundaries move
      {"d", {"x", "y"}, "d", {"y", "x"}},      // order matters
      {"d1", {"x"}, "d2", {"x"}},              // domain separates
      {"dx", {}, "d", {"x"}},                  // domain bytes are not field bytes
      {"ov/a", {"b"}, "ov/ab", {}},
  };
  for (const auto& p : pairs)
    EXPECT_NE(framed(p.domain_a, p.a), framed(p.domain_b, p.b)) << p.domain_a << " vs " << p.domain_b;
  // The same input twice gives the same digest, so the inequalities above do not come from
  // nondeterminism.
  EXPECT_EQ(framed("d", {"x", ""}), framed("d", {"x", ""}));
}

TEST(FramedSha256, EmptyDomainIsRefusedWhateverTheFields) {
  const std::vector<std::vector<std::string_view>> field_lists = {{}, {""}, {"a", "b"}};
  for (const auto& fields : field_lists) {
    const auto r = framed_sha256("", fields);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r), "digest domain is empty or too large");
  }
}

// Address space reserved but never touched: lets the length checks see sizes
// past the 32-bit framing limits without committing memory.
struct Reservation {
  // A read-only anonymous mapping with MAP_NORESERVE. base is null when mmap fails, so the test
  // can skip rather than crash.
  explicit Reservation(std::size_t n) : size(n) {
    void* p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base = p == MAP_FAILED ? nullptr : p;
  }
  ~Reservation() { if (base) munmap(base, size); }
  void* base;
  std::size_t size;
};

TEST(FramedSha256, OversizedDomainAndFieldCountAreRefused) {
  constexpr std::size_t kOver = std::size_t{1} << 32;  // 4,294,967,296
  Reservation domain_bytes(kOver);
  Reservation field_views(kOver * sizeof(std::string_view));
  if (!domain_bytes.base || !field_views.base) GTEST_SKIP() << "cannot reserve address space";
  const std::string_view huge_domain(static_cast<const char*>(domain_bytes.base), kOver);
  // A span over kOver string_views that are never written; the expected refusals are decided from
  // its size.
  const std::span<const std::string_view> huge_fields(static_cast<const std::string_view*>(field_views.base), kOver);
  const std::vector<std::string_view> one_field = {"x"};

  struct Case { std::string_view domain; std::span<const std::string_view> fields; const char* error; };
  const Case cases[] = {
      {huge_domain, one_field, "digest domain is empty or too large"},
      {"d", huge_fields, "digest field count exceeds the framing limit"},
      {huge_domain, huge_fields, "digest domain is empty or too large"},  // domain is checked first
      {"", huge_fields, "digest domain is empty or too large"},
  };
  for (const auto& c : cases) {
    const auto r = framed_sha256(c.domain, c.fields);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r), c.error);
  }
}

TEST(ParseHex32, DecodesPairsHighNibbleFirst) {
  Digest32 ascending{};
  // The bytes 7, 15, ..., 255 give every high nibble with both a 7 and an f low nibble, matching
  // the literal below.
  for (std::size_t i = 0; i < 32; ++i) ascending[i] = static_cast<std::uint8_t>(i * 8 + 7);
  Digest32 ones;
  ones.fill(0xff);
  Digest32 mixed{};
  mixed[0] = 0xab;
  mixed[31] = 0x1c;
  struct Case { std::string text; Digest32 bytes; };
  const Case cases[] = {
      {std::string(64, '0'), Digest32{}},
      {std::string(64, 'f'), ones},
      {"ab" + std::string(60, '0') + "1c", mixed},
      {"070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff", ascending},
  };
  for (const auto& c : cases) {
    const auto got = parse_hex32(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.bytes) << c.text;
  }
}

TEST(ParseHex32, RefusesAnythingButSixtyFourLowercaseHexDigits) {
  const std::string ok(64, 'a');
  // Among these are a length-64 text that starts with the display prefix, a NUL in the middle, and
  // a two-byte UTF-8 character that brings the length to 64.
  std::vector<std::string> refused = {
      "", std::string(63, '0'), std::string(65, '0'), std::string(128, '0'),
      "sha256:" + ok, "sha256:" + ok.substr(7),  // prefix kept, even at length 64
      "0x" + ok.substr(2), " " + ok.substr(1), ok.substr(1) + " ", ok.substr(1) + "\n",
      ok.substr(1) + "g", "g" + ok.substr(1), ok.substr(2) + "\xc3\xa9",
      std::string(32, '0') + std::string(1, '\0') + std::string(31, '0'),
      ok.substr(1) + "/", ok.substr(1) + ":", ok.substr(1) + "`",  // bytes adjacent to the ranges
  };
  for (char c = 'A'; c <= 'F'; ++c) {  // a single capital anywhere refuses the whole text
    refused.push_back(std::string(1, c) + std::string(63, '0'));
    refused.push_back(std::string(63, '0') + std::string(1, c));
  }
  for (const auto& t : refused) EXPECT_FALSE(parse_hex32(t).has_value()) << t;
  EXPECT_EQ(kHex32Error, "value must be exactly 32 bytes encoded as lowercase hex");
}

TEST(DigestText, HexAndDisplayForms) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xf0, 0xab, 0x9a};
  EXPECT_EQ(hex_lower(bytes), "000ff0ab9a");
  EXPECT_EQ(hex_lower({}), "");
  EXPECT_EQ(fmt_sha256_digest(Digest32{}), "sha256:" + std::string(64, '0'));
  EXPECT_EQ(fmt_sha256_digest(sha256("abc")),
            "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestText, DisplayFormRoundTripsThroughParse) {
  const Digest32 samples[] = {Digest32{}, sha256("abc"), framed("ov/source-checkpoint/v1", {"a", "", "b"})};
  for (const auto& d : samples) {
    const std::string shown = fmt_sha256_digest(d);
    // Seven prefix characters plus 64 digits; parse_hex32 must refuse the full form and accept
    // only the 64 digits after it.
    ASSERT_EQ(shown.size(), 71u);
    ASSERT_EQ(shown.substr(0, 7), "sha256:");
    EXPECT_FALSE(parse_hex32(shown).has_value());
    EXPECT_EQ(parse_hex32(shown.substr(7)), d);
  }
}

}  // namespace
}  // namespace ov::mp
