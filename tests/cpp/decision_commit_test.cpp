// Decision outcomes with their abstain reasons, abstention resolutions, outcome
// evaluations, and the params of the sealed-record retirement, decision commit
// and decision-log operations. Each case is read from hand-written MessagePack
// and written back in the one canonical form; an accepted output must read back
// to itself.
#include <gtest/gtest.h>

#include <string>

#include "protocol/decision/decision.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace dc = ov::protocol::decision;
using ov::codec::K;
using ov::codec::Type;

const Type t_retire{.k = K::Record, .rec = &dc::kRetireSealedRecord};

// A sequence of `n` copies of `item`.
std::string list(std::size_t n, const std::string& item) {
  std::string out = header(false, n);
  for (std::size_t k = 0; k < n; ++k) out += item;
  return out;
}

// ---- sealed-record retirement

const Entries kRetirement{{
    {"tenant", s("t1")},
    {"node_id", s("n1")},
    {"digest", s("ABCDEF")},
    {"reason", s("superseded")},
    {"retired_at_ms", "cd012c"},
    {"idempotency_key", s("k1")},
    {"retired_by", s("ops")},
}};

TEST(DecisionRetirement, RequestForms) {
  const std::string written = m({s("request"), kRetirement.map()});
  const std::string anonymous = m({s("request"), kRetirement.with("retired_by", s("")).map()});
  const std::string seven = "one of `tenant`, `node_id`, `digest`, `reason`, `retired_at_ms`, "
                            "`idempotency_key`, `retired_by`";
  const Case cases[] = {
      {written, written},
      {m({s("request"), kRetirement.reversed().map()}), written},
      {m({s("request"), kRetirement.seq()}), written},
      {m({s("request"), kRetirement.by_index()}), written},
      {m({"00", kRetirement.map()}), written},
      // retired_by defaults to the empty text, which is written out
      {m({s("request"), kRetirement.without("retired_by").map()}), anonymous},
      {m({s("request"), header(false, 6) + kRetirement.values(6)}), anonymous},
      {m({s("request"), header(false, 5) + kRetirement.values(5)}),
       err("invalid length 5, expected struct RetireSealedRecordRequest with 7 elements")},
      {m({s("request"), kRetirement.seq_plus("c0", 1)}), err("invalid length 8, expected 7 elements in sequence")},
      {m({s("request"), kRetirement.with("retired_by", "c0").map()}),
       err("invalid type: unit value, expected a string")},
      // the digest is any text; bytes holding UTF-8 read as text
      {m({s("request"), kRetirement.with("digest", s("")).map()}),
       m({s("request"), kRetirement.with("digest", s("")).map()})},
      {m({s("request"), kRetirement.with("digest", "c4026869").map()}),
       m({s("request"), kRetirement.with("digest", s("hi")).map()})},
      {m({s("request"), kRetirement.with("digest", "c401ff").map()}),
       err("invalid value: byte array, expected a string")},
      // retired_at_ms is any u64
      {m({s("request"), kRetirement.with("retired_at_ms", "cfffffffffffffffff").map()}),
       m({s("request"), kRetirement.with("retired_at_ms", "cfffffffffffffffff").map()})},
      {m({s("request"), kRetirement.with("retired_at_ms", "ff").map()}),
       err("invalid value: integer `-1`, expected u64")},
      {m({s("request"), kRetirement.with("retired_at_ms", "cb3ff0000000000000").map()}),
       err("invalid type: floating point `1.0`, expected u64")},
      // missing fields are reported in position order
      {m({s("request"), kRetirement.without("node_id").without("reason").map()}), err("missing field `node_id`")},
      {m({s("request"), kRetirement.keyed("retired_at_ms", s("retired_at"))}),
       err("unknown field `retired_at`, expected " + seven)},
      {m({s("request"), kRetirement.keyed("retired_by", "06")}), written},
      {m({s("request"), kRetirement.keyed("retired_by", "07")}),
       err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {m({s("request"), s("x")}), err("invalid type: string \"x\", expected struct RetireSealedRecordRequest")},
      // the params: a map whose one key is `request`
      {a({kRetirement.map()}), err("invalid type: sequence, expected struct variant Method::RetireSealedRecord")},
      {m({s("tenant"), s("t1")}), err("unknown field `tenant`, expected `request`")},
      {m({"01", kRetirement.map()}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("request"), kRetirement.map(), s("request"), kRetirement.map()}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
  };
  check(t_retire, cases);
}

}  // namespace
