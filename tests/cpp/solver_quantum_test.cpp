// The params of the `Quantum` operation: the operation tagged by "operation"
// with its three variants, the candidates and edges that skip undeclared keys,
// read from hex MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/solver/solver.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace solver = ov::protocol::solver;

// Every case in this file is read and written against this record type, built from
// `solver::kQuantum`; the params map it describes holds the single key `op`.
const Type t_params{.k = K::Record, .rec = &solver::kQuantum};

// MessagePack float64: the `cb` marker followed by the eight big-endian bytes of the IEEE double.
const std::string kOne = "cb3ff0000000000000";    // 1.0
// Weight of the single candidate in the Rank test; an integer weight given as `03` must be written
// back as these bytes.
const std::string kThree = "cb4008000000000000";  // 3.0
// Weight of the one edge in `kQaoa`, and also the float offered as a seed in the Rank test to see
// it refused as u64.
const std::string kHalf = "cb3fe0000000000000";   // 0.5

// The params {"op": operation}.
std::string params(const std::string& op) { return "81" + s("op") + op; }

// An operation map: the tag first, then the fields as given.
std::string op(const std::string& tag, const Entries& fields) {
  // The header counts one entry more than `fields` because the tag is itself an entry. The tag is
  // placed before every field, which is the order the canonical output uses, so an `op` built from
  // canonical fields is already a written form.
  std::string out = header(true, fields.items.size() + 1) + s("operation") + s(tag);
  // Fields follow in the order of `fields.items`, so a reordered or partial `Entries` produces an
  // input to be normalised rather than a written form.
  for (const auto& [k, v] : fields.items) out += s(k) + v;
  return out;
}

// The canonical rank body: an empty candidate list (`90`) and nil (`c0`) for the three optional
// fields, which is also what a rank giving only `candidates` reads as.
const Entries kRank{{{"candidates", "90"}, {"shots", "c0"}, {"seed", "c0"}, {"backend_id", "c0"}}};
// The canonical `optimize_qaoa` body: two nodes, one edge from a to b weighing 0.5, one layer and
// three nils. Giving only `nodes` and `edges` reads back as exactly this, so one layer is the
// default when `p_layers` is left out.
const Entries kQaoa{{{"nodes", a({s("a"), s("b")})},
                     {"edges", a({m({s("source"), s("a"), s("target"), s("b"), s("weight"), kHalf})})},
                     {"p_layers", "01"},
                     {"shots", "c0"},
                     {"seed", "c0"},
                     {"backend_id", "c0"}}};
// An expectation body with all five fields set to non-nil values, so that the reordered and
// sequence cases are checked against a fully populated written form; the program here is a map,
// one of the JSON shapes the field accepts.
const Entries kExpectation{{{"program", m({s("gates"), "90"})},
                            {"observable_qubits", a({"00", "01"})},
                            {"shots", "cd0400"},
                            {"seed", "2a"},
                            {"backend_id", s("sim")}}};

// The tail of the rank variant's unknown-field message. Its order is the field order, which is
// also the order the sequence form fills: `["rank", [], 5]` sets `shots` to 5.
const std::string kRankList = "one of `candidates`, `shots`, `seed`, `backend_id`";
// Six fields, so integer keys for this variant run from 0 to 5 and key 6 is refused.
const std::string kQaoaList = "one of `nodes`, `edges`, `p_layers`, `shots`, `seed`, `backend_id`";
// Five fields, so key 5 is refused, and a sequence holding one value after the tag is too short.
const std::string kExpectationList = "one of `program`, `observable_qubits`, `shots`, `seed`, `backend_id`";

// Beyond the outer `op` key, the tag may stand anywhere in the op map and may be given as bytes.
// An integer tag is a variant index in fixint or 64-bit form (`01` is `optimize_qaoa`, a 64-bit 2
// is `expectation`), while a 16-bit integer is refused as not an identifier. A tag given as bytes
// that are not UTF-8 is reported with a replacement character in place of the bad byte.
TEST(SolverQuantum, ParamsAndTag) {
  // The expected output for every accepted spelling of an empty rank, so each such form must write
  // exactly these bytes.
  const std::string rank = params(op("rank", kRank));
  // Each entry pairs an input with either the bytes expected back or the refusal expected. The
  // outer `op` key also accepts index 0 as a fixint or 64-bit integer, while index 1 is out of
  // range because the params have one field.
  const Case cases[] = {
      // the empty ranking, byte for byte: 81 "op" 85 "operation" "rank" "candidates" 90, three nils
      {rank, "81a26f7085a96f7065726174696f6ea472616e6baa63616e646964617465739"
             "0a573686f7473c0a473656564c0aa6261636b656e645f6964c0"},
      // the tag may stand anywhere; it is written first
      {params(m({s("candidates"), "90", s("operation"), s("rank")})), rank},
      {params(m({b("operation"), s("rank"), s("candidates"), "90"})), rank},
      {params(m({s("operation"), b("rank"), "00", "90"})), rank},
      {params(a({s("rank"), "90"})), rank},
      // the op key by index (8- and 64-bit forms)
      {"81" "00" + op("rank", kRank), rank},
      {"81" "cf0000000000000000" + op("rank", kRank), rank},
      {"81" "cd0000" + op("rank", kRank), err("invalid type: integer `0`, expected field identifier")},
      {"81" "01" + op("rank", kRank), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      // the params: a map holding `op` alone
      {a({op("rank", kRank)}), err("invalid type: sequence, expected struct variant Method::Quantum")},
      {"c0", err("invalid type: unit value, expected struct variant Method::Quantum")},
      {"80", err("missing field `op`")},
      {m({s("operation"), s("rank"), s("candidates"), "90"}), err("unknown field `operation`, expected `op`")},
      {m({s("op"), op("rank", kRank), s("op"), op("rank", kRank)}), err("duplicate field `op`")},
      // the tag
      {params(m({s("candidates"), "90"})), err("missing field `operation`")},
      {params("90"), err("missing field `operation`")},
      {params(m({s("operation"), s("rank"), s("operation"), s("rank")})), err("duplicate field `operation`")},
      {params(s("rank")), err("invalid type: string \"rank\", expected internally tagged enum QuantumOp")},
      {params(m({s("operation"), "01", s("nodes"), "90", s("edges"), "90"})),
       params(op("optimize_qaoa", kQaoa.with("nodes", "90").with("edges", "90")))},
      {params(m({s("operation"), "cf0000000000000002", s("program"), "c0", s("observable_qubits"), "90"})),
       params(op("expectation", kExpectation.with("program", "c0").with("observable_qubits", "90")
                                    .with("shots", "c0").with("seed", "c0").with("backend_id", "c0")))},
      {params(m({s("operation"), "03"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {params(m({s("operation"), "cd0001"})), err("invalid type: integer `1`, expected variant identifier")},
      {params(m({s("operation"), s("Rank")})),
       err("unknown variant `Rank`, expected one of `rank`, `optimize_qaoa`, `expectation`")},
      {params(m({s("operation"), "c403ff6162"})),
       err("unknown variant `\xef\xbf\xbd" "ab`, expected one of `rank`, `optimize_qaoa`, `expectation`")},
      {params(m({s("operation"), "c0"})), err("invalid type: unit value, expected variant identifier")},
      // an integer key is a field index, never the tag
      {params(m({"00", s("rank")})), err("missing field `operation`")},
  };
  check(t_params, cases);
}

// A candidate may be a map or a two-value sequence of id and weight. Its map form skips keys it
// does not declare, whether named (`label`) or indexed (`07`), and `weight` is required in both
// forms.
TEST(SolverQuantum, Rank) {
  // A fully set rank: one candidate `x` of weight 3.0, shots 2^32, which is above u32 and kept
  // because shots is u64, seed 0 and backend `qpu`.
  const Entries full = kRank.with("candidates", a({m({s("id"), s("x"), s("weight"), kThree})}))
                           .with("shots", "cf0000000100000000").with("seed", "00").with("backend_id", s("qpu"));
  // The canonical written form that every accepted spelling below must match.
  const std::string written = params(op("rank", full));
  // In the sequence form only `candidates` is required: `["rank", [], 5]` reads as shots 5 with
  // seed and backend nil. A sequence holding nothing after the tag is refused, and five values
  // after it are one too many.
  const Case cases[] = {
      {written, written},
      {params(header(false, 5) + s("rank") + full.values(4)), written},
      // a candidate's integer weight is written as a double; undeclared keys and indexes are skipped
      {params(op("rank", full.with("candidates", a({m({s("label"), s("l"), s("id"), s("x"), "07", "c0",
                                                         s("weight"), "03"})})))),
       written},
      {params(op("rank", full.with("candidates", a({m({"00", s("x"), "01", "d003"})})))), written},
      {params(op("rank", full.with("candidates", a({a({s("x"), "cb4008000000000000"})})))), written},
      {params(op("rank", kRank.with("candidates", a({m({s("id"), s("x")})})))), err("missing field `weight`")},
      {params(op("rank", kRank.with("candidates", a({m({s("id"), s("x"), s("id"), s("y")})})))),
       err("duplicate field `id`")},
      {params(op("rank", kRank.with("candidates", a({a({s("x")})})))),
       err("invalid length 1, expected struct QuantumRankCandidate with 2 elements")},
      {params(op("rank", kRank.with("candidates", a({a({s("x"), "01", "02"})})))),
       err("invalid length 3, expected 2 elements in sequence")},
      {params(op("rank", kRank.with("candidates", a({s("x")})))),
       err("invalid type: string \"x\", expected struct QuantumRankCandidate")},
      {params(op("rank", kRank.with("candidates", a({m({"d000", s("x")})})))),
       err("invalid type: integer `0`, expected field identifier")},
      {params(op("rank", kRank.with("candidates", a({m({s("id"), "01", s("weight"), "01"})})))),
       err("invalid type: integer `1`, expected a string")},
      {params(op("rank", kRank.with("candidates", m({})))), err("invalid type: map, expected a sequence")},
      // the sequence form: the tag and the candidates suffice; more than four values are refused
      {params(a({s("rank")})), err("invalid length 0, expected struct variant QuantumOp::Rank with 4 elements")},
      {params(a({s("rank"), "90", "c0", "c0", "c0", "c0"})), err("invalid length 5, expected 4 elements in sequence")},
      {params(a({s("rank"), "90", "05"})), params(op("rank", kRank.with("shots", "05")))},
      // shots and seed: nil is none, a negative value is refused, a float is refused
      {params(op("rank", kRank.with("shots", "ff"))), err("invalid value: integer `-1`, expected u64")},
      {params(op("rank", kRank.with("seed", kHalf))), err("invalid type: floating point `0.5`, expected u64")},
      {params(op("rank", kRank.with("backend_id", "01"))), err("invalid type: integer `1`, expected a string")},
      {params(op("rank", kRank.without("candidates"))), err("missing field `candidates`")},
      {params(op("rank", kRank.with("nodes", "90"))), err("unknown field `nodes`, expected " + kRankList)},
      {params(m({s("operation"), s("rank"), "04", "c0"})),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {params(m({s("operation"), s("rank"), s("shots"), "c0", s("shots"), "01"})), err("duplicate field `shots`")},
  };
  check(t_params, cases);
}

// `p_layers` is u32 and, when present, must be an integer: nil is refused although leaving the key
// out gives one layer. A wider encoding such as the int16 `d10007` is written back in its shortest
// form `07`.
TEST(SolverQuantum, OptimizeQaoa) {
  const std::string written = params(op("optimize_qaoa", kQaoa));
  // The edge an unweighted edge becomes, since the map form defaults `weight` to 1.0.
  const std::string edge_ab = m({s("source"), s("a"), s("target"), s("b"), s("weight"), kOne});
  // The expected body when the only edge runs from a to b with the default weight.
  const Entries one_weight = kQaoa.with("edges", a({edge_ab}));
  // Edges in map form take keys by name or by index (`00` source, `01` target) and skip an
  // undeclared index such as `05`. The sequence form must hold all of source, target and weight,
  // and an integer weight `01` reads as 1.0. Nodes are not checked against edges, and an infinite
  // weight round-trips unchanged.
  const Case cases[] = {
      {written, written},
      // nodes and edges only: one layer, three nils
      {params(m({s("operation"), s("optimize_qaoa"), s("nodes"), kQaoa.items[0].second, s("edges"),
                 kQaoa.items[1].second})),
       written},
      {params(a({s("optimize_qaoa"), kQaoa.items[0].second, kQaoa.items[1].second})), written},
      {params(a({s("optimize_qaoa"), a({s("a")})})),
       err("invalid length 1, expected struct variant QuantumOp::OptimizeQaoa with 6 elements")},
      {params(op("optimize_qaoa", kQaoa.with("p_layers", "00"))),
       params(op("optimize_qaoa", kQaoa.with("p_layers", "00")))},
      {params(op("optimize_qaoa", kQaoa.with("p_layers", "d10007"))),
       params(op("optimize_qaoa", kQaoa.with("p_layers", "07")))},
      {params(op("optimize_qaoa", kQaoa.with("p_layers", "cf0000000100000000"))),
       err("invalid value: integer `4294967296`, expected u32")},
      {params(op("optimize_qaoa", kQaoa.with("p_layers", "c0"))), err("invalid type: unit value, expected u32")},
      // an edge without weight weighs 1.0 in its map form; its sequence form holds all three values
      {params(op("optimize_qaoa", kQaoa.with("edges", a({m({s("target"), s("b"), s("source"), s("a")})})))),
       params(op("optimize_qaoa", one_weight))},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({m({"00", s("a"), "01", s("b"), "05", s("x")})})))),
       params(op("optimize_qaoa", one_weight))},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({a({s("a"), s("b"), "01"})})))),
       params(op("optimize_qaoa", one_weight))},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({a({s("a"), s("b")})})))),
       err("invalid length 2, expected struct QuantumQaoaEdge with 3 elements")},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({a({s("a"), s("b"), "01", "02"})})))),
       err("invalid length 4, expected 3 elements in sequence")},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({m({s("source"), s("a"), s("weight"), "01"})})))),
       err("missing field `target`")},
      {params(op("optimize_qaoa", kQaoa.with("edges", a({"c0"})))),
       err("invalid type: unit value, expected struct QuantumQaoaEdge")},
      // edges may name unlisted nodes, weights need not be finite
      {params(op("optimize_qaoa", kQaoa.with("nodes", "90").with("edges",
                                                                  a({m({s("source"), s("z"), s("target"), s("z"),
                                                                        s("weight"), "cb7ff0000000000000"})})))),
       params(op("optimize_qaoa", kQaoa.with("nodes", "90").with("edges",
                                                                  a({m({s("source"), s("z"), s("target"), s("z"),
                                                                        s("weight"), "cb7ff0000000000000"})}))))},
      {params(op("optimize_qaoa", kQaoa.with("nodes", a({"01"})))), err("invalid type: integer `1`, expected a string")},
      {params(op("optimize_qaoa", kQaoa.without("edges"))), err("missing field `edges`")},
      {params(op("optimize_qaoa", kQaoa.with("candidates", "90"))), err("unknown field `candidates`, expected " + kQaoaList)},
      {params(m({s("operation"), s("optimize_qaoa"), "06", "c0"})),
       err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {params(a({s("optimize_qaoa"), "90", "90", "01", "c0", "c0", "c0", "c0"})),
       err("invalid length 7, expected 6 elements in sequence")},
  };
  check(t_params, cases);
}

// `program` takes any JSON value and is written normalised: object keys are sorted (`b`, `a`
// becomes `a`, `b`) and NaN is written as nil. `observable_qubits` must hold u32 values, and
// `d000` is rewritten as `00`.
TEST(SolverQuantum, Expectation) {
  // The canonical form; the map, the sequence and the reversed map spellings must all write these
  // bytes.
  const std::string written = params(op("expectation", kExpectation));
  // A program given as text, which round-trips unchanged.
  const Entries text_program = kExpectation.with("program", s("h 0; cx 0 1"));
  // `shots`, `seed` and `backend_id` may be left out and are then nil, as the tag-index case in
  // ParamsAndTag shows. `program` and `observable_qubits` are required, though a nil program is
  // accepted as a JSON null.
  const Case cases[] = {
      {written, written},
      {params(header(false, 6) + s("expectation") + kExpectation.values(5)), written},
      {params(op("expectation", kExpectation.reversed())), written},
      // any JSON value: a text, null, an object with its keys in order, non-finite numbers as null
      {params(op("expectation", text_program)), params(op("expectation", text_program))},
      {params(op("expectation", kExpectation.with("program", m({s("b"), "cb7ff8000000000000", s("a"), "c3"})))),
       params(op("expectation", kExpectation.with("program", m({s("a"), "c3", s("b"), "c0"}))))},
      {params(op("expectation", kExpectation.with("program", m({"01", "02"})))),
       err("invalid type: integer `1`, expected a string key")},
      // the qubits: u32 each
      {params(op("expectation", kExpectation.with("observable_qubits", a({"ceffffffff", "d000"})))),
       params(op("expectation", kExpectation.with("observable_qubits", a({"ceffffffff", "00"}))))},
      {params(op("expectation", kExpectation.with("observable_qubits", a({"cf0000000100000000"})))),
       err("invalid value: integer `4294967296`, expected u32")},
      {params(op("expectation", kExpectation.with("observable_qubits", a({"ff"})))),
       err("invalid value: integer `-1`, expected u32")},
      {params(op("expectation", kExpectation.with("observable_qubits", s("01")))),
       err("invalid type: string \"01\", expected a sequence")},
      {params(op("expectation", kExpectation.without("observable_qubits"))), err("missing field `observable_qubits`")},
      {params(op("expectation", kExpectation.without("program"))), err("missing field `program`")},
      {params(op("expectation", kExpectation.with("candidates", "90"))),
       err("unknown field `candidates`, expected " + kExpectationList)},
      {params(a({s("expectation"), "c0"})),
       err("invalid length 1, expected struct variant QuantumOp::Expectation with 5 elements")},
      {params(m({s("operation"), s("expectation"), "05", "c0"})),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
  };
  check(t_params, cases);
}

}  // namespace
