// Source ingestion: the counting byte sink that measures a batch's canonical
// encoding, the checkpoint digest, and the ingestion rules of a batch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "msgpack/writer.hpp"
#include "protocol/ingest/source.hpp"
#include "roundtrip.hpp"

namespace {

using ov::mp::Writer;

// Every kind of write, with lengths on both sides of each header boundary.
void write_sample(Writer& w) {
  w.nil();
  w.boolean(true);
  for (std::uint64_t v : {0ull, 127ull, 128ull, 255ull, 256ull, 65535ull, 65536ull, 0xffffffffull, 0x100000000ull}) w.uint(v);
  for (std::int64_t v : {-1ll, -32ll, -33ll, -128ll, -129ll, -32768ll, -32769ll, -2147483648ll, -2147483649ll}) w.sint(v);
  w.f32(1.5f);
  w.f64(-0.25);
  for (std::size_t n : {0u, 31u, 32u, 255u, 256u, 65535u, 65536u}) w.str(std::string(n, 'x'));
  for (std::size_t n : {0u, 255u, 256u}) w.bin(std::string(n, '\0'));
  for (std::uint64_t n : {0ull, 15ull, 16ull, 65535ull, 65536ull}) {
    w.array_header(n);
    w.map_header(n);
  }
  w.raw("\x93\x01\x02\x03");
}

TEST(SourceIngestCountingSink, CountsTheBytesOfTheOrdinaryWriterAndHoldsNone) {
  Writer plain;
  write_sample(plain);
  auto counting = Writer::counting(SIZE_MAX);
  write_sample(counting);
  EXPECT_FALSE(counting.failed);
  EXPECT_EQ(counting.size(), plain.out.size());
  EXPECT_EQ(plain.size(), plain.out.size());
  EXPECT_TRUE(counting.out.empty());
  EXPECT_EQ(counting.out.capacity(), Writer().out.capacity());  // nothing was ever buffered
}

// At every limit the counting sink takes and refuses exactly the writes that a
// writer capped at that limit takes and refuses: the write that would pass the
// limit is refused whole, and nothing after it is taken.
TEST(SourceIngestCountingSink, RefusesWhereTheCappedWriterRefuses) {
  Writer plain;
  write_sample(plain);
  const std::size_t total = plain.out.size();
  for (std::size_t limit = 0; limit <= total + 1; limit += (limit < 600 || limit + 600 > total) ? 1 : 97) {
    Writer capped(limit);
    write_sample(capped);
    auto counting = Writer::counting(limit);
    write_sample(counting);
    ASSERT_EQ(counting.failed, limit < total) << limit;
    ASSERT_EQ(counting.failed, capped.failed) << limit;
    ASSERT_EQ(counting.over_cap, capped.failed) << limit;
    ASSERT_EQ(counting.size(), capped.out.size()) << limit;
    ASSERT_LE(counting.size(), limit);
    ASSERT_EQ(capped.out, plain.out.substr(0, capped.out.size())) << limit;
    ASSERT_TRUE(counting.out.empty());
  }
}

TEST(SourceIngestCountingSink, AWriteIsTakenWholeOrNotAtAll) {
  auto w = Writer::counting(10);
  w.str("abcdefgh");  // a8 and 8 bytes: 9
  EXPECT_EQ(w.size(), 9u);
  w.uint(300);  // cd 01 2c: would make 12
  EXPECT_TRUE(w.failed);
  EXPECT_TRUE(w.over_cap);
  EXPECT_EQ(w.size(), 9u);
  w.nil();  // nothing is taken after a refusal
  EXPECT_EQ(w.size(), 9u);

  auto exact = Writer::counting(10);
  exact.str("abcdefgh");
  exact.nil();
  EXPECT_FALSE(exact.failed);
  EXPECT_EQ(exact.size(), 10u);

  // A str whose payload does not fit is refused after its header was taken.
  auto payload = Writer::counting(40);
  payload.str(std::string(40, 'y'));  // d9 28 and 40 bytes
  EXPECT_TRUE(payload.over_cap);
  EXPECT_EQ(payload.size(), 2u);
}

// A count too large for a 32-bit header fails the write without being a refusal
// of the limit.
TEST(SourceIngestCountingSink, AHeaderCountTooLargeIsNotTheLimitsRefusal) {
  auto w = Writer::counting(SIZE_MAX);
  w.map_header(std::uint64_t{1} << 32);
  EXPECT_TRUE(w.failed);
  EXPECT_FALSE(w.over_cap);
  Writer plain;
  plain.array_header(std::uint64_t{1} << 32);
  EXPECT_TRUE(plain.failed);
  EXPECT_FALSE(plain.over_cap);
}

// The codec's writer drives a counting sink unchanged.
TEST(SourceIngestCountingSink, MeasuresACanonicalTree) {
  using ov::codec::Ctx, ov::codec::Node, ov::codec::t_json;
  const std::string input = ov::codec::testing::H("83 a1 62 92 01 cb 3f f8 00 00 00 00 00 00 a1 61 c0 a1 63 a3 78 79 7a");
  const auto o = ov::codec::testing::run(t_json, input);
  ASSERT_TRUE(o.ok) << o.error;
  Ctx c;
  Node n;
  ov::mp::Reader r(input);
  ov::mp::Value v;
  ASSERT_TRUE(ov::mp::decode_value(r, v, c.err));
  ASSERT_TRUE(ov::codec::read(t_json, v, n, c));
  auto counting = Writer::counting(o.bytes.size());
  ov::codec::write(counting, n);
  EXPECT_FALSE(counting.failed);
  EXPECT_EQ(counting.size(), o.bytes.size());
  auto short_by_one = Writer::counting(o.bytes.size() - 1);
  ov::codec::write(short_by_one, n);
  EXPECT_TRUE(short_by_one.over_cap);
}

// ---- the checkpoint digest

namespace ig = ov::protocol::ingest;
using ov::test::a;
using ov::test::Entries;
using ov::test::m;
using ov::test::s;

const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Reads `hex` as `t` (no write); the test fails on a decode error. The input is
// kept in `c`, since the tree's texts point into it.
ov::codec::Node read_hex(const ov::codec::Type& t, const std::string& hex, ov::codec::Ctx& c) {
  const std::string_view input = c.keep(ov::codec::testing::H(hex));
  ov::mp::Reader r(input);
  ov::mp::Value v;
  ov::codec::Node n;
  EXPECT_TRUE(ov::mp::decode_value(r, v, c.err)) << c.err.text;
  EXPECT_TRUE(ov::codec::read(t, v, n, c)) << c.err.text;
  return n;
}

std::string digest_hex(const std::string& checkpoint_hex) {
  ov::codec::Ctx c;
  const ov::codec::Node n = read_hex(ig::t_source_checkpoint, checkpoint_hex, c);
  return ov::mp::hex_lower(ig::source_checkpoint_digest(n));
}

const Entries kCheckpoint{{{"stream", s("orders")},
                           {"position", m({s("b"), "01", s("a"), a({"c3", "c0", "cb3ff8000000000000"})})},
                           {"content_hash", s(kDigest)}, {"watermark", s("w1")}}};

// Known answers: SHA-256 over "ov/framed-sha256/v1", 0x00, the 23-byte domain
// "ov/source-checkpoint/v1" with its 32-bit length, the field count 5, then each
// field with its 64-bit length: stream, the position's canonical JSON text
// ({"a":[true,null,1.5],"b":1} here), the hash's 32 bytes, the two watermarks.
TEST(SourceCheckpointDigest, KnownAnswers) {
  EXPECT_EQ(digest_hex(kCheckpoint.map()), "75c3036d7cfda98244f59d6a633ffd2af32a01fc1dc5d723460b26b1eb980024");
  EXPECT_EQ(digest_hex(m({s("stream"), s("orders"), s("position"), "c0"})),
            "b5bf1fbb4ad7f9a76fba82955de413b21285171046892e251672aca6248ed02a");
}

TEST(SourceCheckpointDigest, EqualExactlyWhenTheFieldBytesAreEqual) {
  const std::string base = digest_hex(kCheckpoint.map());
  // Equal: keys in another order or by index, members of the position in another
  // order, an empty pending watermark where there was none.
  EXPECT_EQ(digest_hex(kCheckpoint.reversed().map()), base);
  EXPECT_EQ(digest_hex(m({"00", s("orders"), "01", m({s("a"), a({"c3", "c0", "cb3ff8000000000000"}), s("b"), "01"}),
                          "02", s(kDigest), "03", s("w1")})),
            base);
  EXPECT_EQ(digest_hex(kCheckpoint.with("pending_watermark", s("")).map()), base);
  EXPECT_EQ(digest_hex(kCheckpoint.with("pending_watermark", "c0").map()), base);
  // Different: any field's bytes, or the same text under the other watermark.
  const std::string other_hash = std::string(63, '0') + "1";
  for (const Entries& changed : {
           kCheckpoint.with("stream", s("orders2")),
           kCheckpoint.with("position", m({s("b"), "02", s("a"), a({"c3", "c0", "cb3ff8000000000000"})})),
           kCheckpoint.with("position", m({s("b"), "01", s("a"), a({"c3", "c0", "cb3ff8000000000001"})})),
           kCheckpoint.with("content_hash", s(other_hash)),
           kCheckpoint.without("content_hash"),
           kCheckpoint.with("watermark", s("w2")),
           kCheckpoint.without("watermark"),
           kCheckpoint.without("watermark").with("pending_watermark", s("w1")),
       })
    EXPECT_NE(digest_hex(changed.map()), base) << changed.map();
}

// ---- the rules, run by the batch type as soon as a batch is read

const Entries kEntity1{{{"stream", s("orders")}, {"record_id", s("r1")}}};
const Entries kEntity2{{{"stream", s("orders")}, {"record_id", s("r2")}}};
const Entries kProvenance{{{"connector", s("crm")}, {"adapter_kind", s("mcp")}, {"server", s("srv")},
                           {"tool", s("list")}, {"tool_schema_sha256", s(kDigest)}, {"source_uri", s("crm://o")}}};
const Entries kRecord{{{"stream", s("orders")}, {"record_id", s("r1")}, {"mapping_reference", s("map")},
                       {"payload", m({s("a"), "01"})}, {"provenance", kProvenance.map()}}};
const Entries kRelationship{{{"source", kEntity1.map()}, {"target", kEntity2.map()}, {"relation_reference", s("rel")},
                             {"provenance", kProvenance.map()}}};

// A reconcile batch that every rule accepts.
Entries reconcile() {
  return Entries{{{"connector", s("crm")}, {"mode", s("reconcile")}, {"strict_schema", "c2"},
                  {"records", a({kRecord.map()})}, {"relationships", a({kRelationship.map()})},
                  {"provider_checkpoint", m({s("stream"), s("orders"), s("position"), "01"})},
                  {"expected_previous_checkpoint", "c0"}, {"authoritative_live_ids", a({kEntity1.map(), kEntity2.map()})},
                  {"empty_authoritative_approval", "c0"}, {"withdrawals", "90"}}};
}

TEST(SourceIngestRules, TheBatchTypeChecksEveryBatchItReads) {
  using ov::test::err;
  const Entries ok = reconcile();
  const std::string ordinary = ok.map();
  const ov::test::Case cases[] = {
      {ordinary, ordinary},
      {ok.reversed().map(), ordinary},
      {ok.with("authoritative_live_ids", a({kEntity1.map()})).map(),
       err("reconciled relationship endpoints must be authoritative live ids")},
      {ok.with("authoritative_live_ids", a({kEntity2.map()})).map(),
       err("every reconciled source record must be in authoritative_live_ids")},
      {ok.with("authoritative_live_ids", "c0").map(), err("reconcile ingestion requires authoritative_live_ids")},
      {ok.with("mode", s("full")).map(), err("full ingestion is non-authoritative and cannot declare reconciliation state")},
      {ok.with("mode", s("delta")).map(), err("delta ingestion cannot declare an authoritative live set")},
      {ok.with("records", a({kRecord.map(), kRecord.map()})).map(),
       err("source ingestion batch contains a duplicate source identity")},
      {ok.with("records", a({kRecord.with("payload", "c0").map()})).map(), err("source record payload must be a JSON object")},
      {ok.with("records", a({kRecord.with("record_id", s(std::string(8193, 'r'))).map()})).map(),
       err("source record id exceeds 8192 bytes")},
      {ok.with("relationships", a({kRelationship.with("target", kEntity1.map()).map()})).map(),
       err("source relationship endpoints must differ")},
  };
  ov::test::check(ig::t_source_ingestion_batch, cases);
}

TEST(SourceIngestRules, EnvelopeMeasureCountsTheCanonicalBatch) {
  ov::codec::Ctx c;
  const std::string input = reconcile().reversed().map();
  const ov::codec::Node batch = read_hex(ig::t_source_ingestion_batch, input, c);
  ov::mp::Writer w;
  ov::codec::write(w, batch);
  ASSERT_EQ(ov::test::compact_hex(w.out), reconcile().map());
  EXPECT_EQ(ig::measure_source_ingestion_envelope(batch), std::nullopt);
  // The same count against smaller limits: the canonical size is the boundary.
  auto exact = ov::mp::Writer::counting(w.out.size());
  ov::codec::write(exact, batch);
  EXPECT_FALSE(exact.failed);
  auto short_by_one = ov::mp::Writer::counting(w.out.size() - 1);
  ov::codec::write(short_by_one, batch);
  EXPECT_TRUE(short_by_one.over_cap);
}

}  // namespace
