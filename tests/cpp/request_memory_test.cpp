// The heap one canonicalisation holds, per frame byte, on frames built to make it
// large: values that are only refused or dropped, byte fields and number lists
// cost at most 32 bytes per frame byte, and a frame whose output is many times
// its size (a list of empty records written with their defaults) at most 256,
// each with a fixed 1 MiB besides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "heap_probe.hpp"
#include "protocol/method.hpp"

namespace {

using ov::codec::testing::H;

std::string fs(std::string_view s) { return std::string(1, static_cast<char>(0xa0 | s.size())) + std::string(s); }

// A 32-bit header (array 32 or bin 32) for `n` items.
std::string header32(std::uint8_t marker, std::size_t n) {
  std::string h(1, static_cast<char>(marker));
  for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<char>((n >> shift) & 0xff));
  return h;
}

// The envelope, then `entries` (each a key and its value).
std::string frame(const std::vector<std::string>& entries) {
  std::string out(1, static_cast<char>(0x80 | (4 + entries.size())));
  out += fs("id") + H("01") + fs("graph") + fs("g") + fs("auth_token") + fs("t") + fs("agent_id") + H("c0");
  for (const std::string& e : entries) out += e;
  return out;
}

constexpr std::size_t kN = 400'000;

std::string embedding(std::size_t n) { return H("82") + fs("node_id") + fs("n") + fs("embedding") + header32(0xdd, n) + std::string(n, '\0'); }

std::string cas_metadata(std::size_t n) {
  std::string req = H("8c") + fs("schema_version") + fs("1") + fs("tenant_ref") + fs("t") + fs("work_item_id") + fs("w") +
                    fs("expected_lease") + H("c0") + fs("expected_status") + H("90") + fs("expected_checkpoint_id") + H("c0") +
                    fs("set_checkpoint_id") + H("c0") + fs("expected_metadata_msgpack") + H("c0") + fs("set_metadata_msgpack") +
                    header32(0xc6, n) + std::string(n, '\xf7') + fs("expected_prio_bucket") + H("c0") + fs("set_prio_bucket") +
                    H("c0") + fs("now_ms") + H("01");
  return H("81") + fs("request") + req;
}

std::string cep_sequence(std::size_t n) {
  const std::string pattern = H("82") + fs("pattern") + H("81") + fs("Sequence") + header32(0xdd, n) + std::string(n, '\x80') +
                              fs("window") + H("81") + fs("Sliding") + H("81") + fs("size") + H("01");
  return H("81") + fs("plan") + H("81") + fs("ops") + H("91 81") + fs("Cep") + H("81") + fs("pattern") + pattern;
}

// A change-envelope draft whose one operation is a query carrying `plan`: the
// draft's checks look at its operations, so nothing below them is written early.
std::string draft_of(const std::string& params) {
  const std::string privacy = H("83") + fs("policy_version") + fs("1") + fs("sanitizer_version") + fs("1") +
                              fs("sanitized_payload_digest") + fs("x");
  const std::string content = H("84") + fs("object_id") + fs("o") + fs("digest_algorithm") + fs("sha256") + fs("digest") + fs("d") +
                              fs("source_version") + H("82") + fs("kind") + fs("sequence") + fs("value") + H("01");
  const std::string operation = H("84") + fs("ordinal") + H("00") + fs("surface") + fs("graph") + fs("domain") + fs("graph_rows") +
                                fs("method") + H("82") + fs("method") + fs("UnifiedQuery") + fs("params") + params;
  return H("81") + fs("draft") + H("85") + fs("schema_version") + H("01") + fs("envelope_id") + fs("d") + fs("privacy") + privacy +
         fs("content_version") + content + fs("mutation") + H("82") + fs("batch_id") + fs("b") + fs("operations") + H("91") + operation;
}

struct Hostile {
  const char* name;
  std::string frame;
  bool accepted;
  std::size_t per_byte;  // the bound on heap held per frame byte
};

TEST(RequestMemory, HeapPerFrameByteStaysBounded) {
  const std::vector<Hostile> cases = {
      {"fixints under an unknown key", frame({fs("method") + fs("Ping"), fs("zz") + header32(0xdd, kN) + std::string(kN, '\0')}), false, 32},
      {"empty maps under an unknown key", frame({fs("method") + fs("Ping"), fs("zz") + header32(0xdd, kN) + std::string(kN, '\x80')}), false, 32},
      {"a third operation entry", frame({fs("method") + fs("Ping"), fs("params") + H("80"), fs("params") + header32(0xdd, kN) + std::string(kN, '\x80')}), false, 32},
      {"metadata bytes as a bin", frame({fs("method") + fs("CasWorkItemMetadata"), fs("params") + cas_metadata(kN)}), true, 32},
      {"a number list last in the frame", frame({fs("method") + fs("AddEmbedding"), fs("params") + embedding(kN)}), true, 32},
      {"a number list before the method", frame({fs("params") + embedding(kN), fs("method") + fs("AddEmbedding")}), true, 32},
      {"a sequence of empty matchers", frame({fs("method") + fs("UnifiedQuery"), fs("params") + cep_sequence(kN)}), true, 256},
      {"the same inside a change draft", frame({fs("method") + fs("ApplyChangeEnvelopeDraft"), fs("params") + draft_of(cep_sequence(kN))}), true, 256},
  };
  for (const Hostile& c : cases) {
    std::string out, error;
    bool ok = false;
    std::size_t peak = 0;
    {
      ov::test::HeapProbe probe;
      ok = ov::protocol::canonical_request_body(c.frame, out, error);
      peak = probe.peak();
    }
    EXPECT_EQ(ok, c.accepted) << c.name << ": " << error;
    EXPECT_LE(peak, c.per_byte * c.frame.size() + (1u << 20)) << c.name << ": " << peak / c.frame.size() << " bytes per frame byte";
  }
}

}  // namespace
