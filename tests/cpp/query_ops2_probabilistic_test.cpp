// The probabilistic operator: internally tagged queries and evidence, the tag
// anywhere in the map or first in the sequence, defaults written back spelled out.
#include <gtest/gtest.h>

#include <limits>

#include "codec_test_support.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Short alias for the operator type used by the wrapper cases.
const Type& t_op = q::t_op;

// Shared tail of every unknown-tag message. Its order, expectation, marginal, conditional and
// sample, is also the index order, which is why tag index 1 resolves to marginal.
const std::string kQueries = "one of `expectation`, `marginal`, `conditional`, `sample`";

// Canonical marginal query: kind first, then at as a double and label, both written out even when
// defaulted. The label is passed as encoded bytes, so kNil or a string both fit.
std::string marginal(double at, const std::string& label) {
  return map({{S("kind"), S("marginal")}, {S("at"), F64(at)}, {S("label"), label}});
}

TEST(QueryOps2Probabilistic, WorkedOperatorBytes) {
  // 0xad starts the 13-byte string Probabilistic and 0xab the 11-byte expectation. Expectation has
  // no fields, so its canonical query map holds only kind. The array body carries sample's seed 7
  // into a spelled-out map.
  check_all(t_op, {
      {"expectation", map({{S("Probabilistic"), map({{S("query"), map({{S("kind"), S("expectation")}})}})}}),
       ok(H("81 ad") + "Probabilistic" + H("81 a5") + "query" + H("81 a4") + "kind" + H("ab") + "expectation")},
      {"array body", map({{S("Probabilistic"), arr({arr({S("sample"), U(7)})})}}),
       ok(map({{S("Probabilistic"), map({{S("query"), map({{S("kind"), S("sample")}, {S("seed"), U(7)}})}})}}))},
      {"empty array body", map({{S("Probabilistic"), H("90")}}),
       err("invalid length 0, expected struct variant Op::Probabilistic with 1 element")},
      {"long array body", map({{S("Probabilistic"), arr({arr({S("expectation")}), U(1)})}}),
       err("invalid length 2, expected 1 element in sequence")},
      {"query twice", map({{S("Probabilistic"), map({{S("query"), map({{S("kind"), S("expectation")}})}, {S("query"), U(1)}})}}),
       err("duplicate field `query`")},
      {"query missing", map({{S("Probabilistic"), H("80")}}), err("missing field `query`")},
  });
}

TEST(QueryOps2Probabilistic, Queries) {
  const Type& t = q::t_prob_query;
  // The kind key may come anywhere in a map, even after unknown keys such as extra. In a sequence
  // the tag is the first element and the rest are the variant's fields, so ["sample"] reports
  // length 0. Marginal's at defaults to 0 and label to nil, but an explicit nil at is a type
  // error. The tag key may be a byte string, and the tag value a byte-string name or an unsigned
  // index below 4. The tag is resolved before other fields, so an unknown tag is reported ahead of
  // a bad seed. Integer key 0 is not taken as the tag. Expectation drops extra map keys but
  // refuses extra sequence elements.
  check_all(t, {
      {"marginal defaults", map({{S("kind"), S("marginal")}}), ok(marginal(0, kNil))},
      {"marginal short array", arr({S("marginal")}), ok(marginal(0, kNil))},
      {"marginal array with at", arr({S("marginal"), F64(1.5)}), ok(marginal(1.5, kNil))},
      {"marginal with label", arr({S("marginal"), U(2), S("x")}), ok(marginal(2, S("x")))},
      {"nil label", map({{S("kind"), S("marginal")}, {S("label"), kNil}}), ok(marginal(0, kNil))},
      {"tag after the fields", map({{S("at"), F64(2.5)}, {S("extra"), kTrue}, {S("kind"), S("marginal")}}), ok(marginal(2.5, kNil))},
      {"tag as a byte string key", map({{B("kind"), S("marginal")}}), ok(marginal(0, kNil))},
      {"tag by index", map({{S("kind"), U(1)}, {S("at"), U(2)}}), ok(marginal(2, kNil))},
      {"nil at", map({{S("kind"), S("marginal")}, {S("at"), kNil}}), err("invalid type: unit value, expected f64")},
      {"tag index 4", map({{S("kind"), U(4)}}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {"tag case", map({{S("kind"), S("Marginal")}}), err("unknown variant `Marginal`, expected " + kQueries)},
      {"tag signed", map({{S("kind"), I(-1)}}), err("invalid type: integer `-1`, expected variant identifier")},
      {"tag twice", map({{S("kind"), S("expectation")}, {S("kind"), S("sample")}}), err("duplicate field `kind`")},
      {"unknown tag before a bad field", map({{S("seed"), S("x")}, {S("kind"), S("nope")}}),
       err("unknown variant `nope`, expected " + kQueries)},
      {"no tag", map({{S("seed"), U(3)}}), err("missing field `kind`")},
      {"tag name as bytes", map({{S("kind"), B("sample")}, {S("seed"), U(3)}}), ok(map({{S("kind"), S("sample")}, {S("seed"), U(3)}}))},
      {"tag name of invalid utf-8", map({{S("kind"), B("marg\xff" "inal")}}), err("unknown variant `marg\xEF\xBF\xBD" "inal`, expected " + kQueries)},
      {"tag key of another kind is a field key", map({{U(0), S("marginal")}}), err("missing field `kind`")},
      {"empty sequence", H("90"), err("missing field `kind`")},
      {"sample", arr({S("sample"), U(7)}), ok(map({{S("kind"), S("sample")}, {S("seed"), U(7)}}))},
      {"sample short", arr({S("sample")}), err("invalid length 0, expected struct variant ProbQuery::Sample with 1 element")},
      {"sample long", arr({S("sample"), U(7), U(8)}), err("invalid length 2, expected 1 element in sequence")},
      {"sample negative", map({{S("kind"), S("sample")}, {S("seed"), I(-1)}}), err("invalid value: integer `-1`, expected u64")},
      {"sample float", map({{S("kind"), S("sample")}, {S("seed"), F64(1)}}),
       err("invalid type: floating point `1.0`, expected u64")},
      {"expectation drops its fields", map({{S("kind"), S("expectation")}, {S("at"), U(1)}}),
       ok(map({{S("kind"), S("expectation")}}))},
      {"expectation drops any key", map({{S("kind"), S("expectation")}, {kTrue, U(1)}}), ok(map({{S("kind"), S("expectation")}}))},
      {"expectation with elements", arr({S("expectation"), U(1)}), err("invalid length 1, expected 0 elements in sequence")},
      {"bare text", S("expectation"), err("invalid type: string \"expectation\", expected internally tagged enum ProbQuery")},
      {"conditional without evidence", map({{S("kind"), S("conditional")}}), err("missing field `evidence`")},
      {"conditional short", arr({S("conditional")}),
       err("invalid length 0, expected struct variant ProbQuery::Conditional with 1 element")},
  });
}

TEST(QueryOps2Probabilistic, Evidence) {
  const Type& t = q::t_prob_evidence_spec;
  const std::string gaussian = map({{S("kind"), S("gaussian")}, {S("observations"), H("90")}, {S("known_variance"), F64(-1)}});
  // Bernoulli counts become doubles, so 3 is written as 3.0. Gaussian's known_variance of -1
  // becomes -1.0 and is not refused for its sign. Evidence kinds accept only indices 0 and 1, and
  // bare text is refused because the tag needs a map or sequence around it.
  check_all(t, {
      {"bernoulli from integers", map({{S("kind"), S("bernoulli")}, {S("successes"), U(3)}, {S("failures"), U(1)}}),
       ok(map({{S("kind"), S("bernoulli")}, {S("successes"), F64(3)}, {S("failures"), F64(1)}}))},
      {"bernoulli missing failures", map({{S("kind"), S("bernoulli")}, {S("successes"), U(3)}}), err("missing field `failures`")},
      {"bernoulli short", arr({S("bernoulli"), U(3)}),
       err("invalid length 1, expected struct variant ProbEvidenceSpec::Bernoulli with 2 elements")},
      {"gaussian", map({{S("kind"), S("gaussian")}, {S("observations"), H("90")}, {S("known_variance"), I(-1)}}), ok(gaussian)},
      {"gaussian long", arr({S("gaussian"), H("90"), U(1), U(2)}), err("invalid length 3, expected 2 elements in sequence")},
      {"observations not a list", map({{S("kind"), S("gaussian")}, {S("observations"), U(1)}, {S("known_variance"), U(1)}}),
       err("invalid type: integer `1`, expected a sequence")},
      {"unknown", map({{S("kind"), S("poisson")}}), err("unknown variant `poisson`, expected `bernoulli` or `gaussian`")},
      {"index 2", map({{S("kind"), U(2)}}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {"bare text", S("gaussian"), err("invalid type: string \"gaussian\", expected internally tagged enum ProbEvidenceSpec")},
  });
  // A conditional nests its evidence as its own tagged map.
  const double inf = std::numeric_limits<double>::infinity();
  // A conditional's evidence is read with the same internal tagging, nested. The integer
  // observation becomes 1.0, and infinity passes through as is.
  check(q::t_prob_query,
        {"conditional", arr({S("conditional"), arr({S("gaussian"), arr({U(1), F64(inf)}), U(2)})}),
         ok(map({{S("kind"), S("conditional")},
                 {S("evidence"), map({{S("kind"), S("gaussian")}, {S("observations"), arr({F64(1), F64(inf)})},
                                      {S("known_variance"), F64(2)}})}}))});
}

}  // namespace
