// The data-science params records read and written as typed request operations:
// kernels, losses and optimiser steps; statistics and splits; estimator fitting
// with its hyperparameters; prediction with fitted models; and the feature steps
// of a mining pipeline.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/data_science/data_science.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// Every test in this file runs its pairs through the method-level checker. In each pair the first
// item is an input body. The second is either the exact bytes it must be written as or an err(...)
// message it must be refused with.
constexpr auto& check = ov::test::check_methods;

// kOne, kTwo and kHalf hold d(1.0), d(2.0) and d(0.5), shared so that inputs and expected outputs
// spell these floats identically. A test that needs another float calls d() directly.
const std::string kOne = d(1.0), kTwo = d(2.0), kHalf = d(0.5);

// ---- kernels, losses and optimiser steps ----

TEST(DataScienceKernels, SoftmaxBodyIsTheDocumentedBytes) {
  // The complete written DsSoftmax request is spelled out in hex rather than built from helpers,
  // so the canonical bytes stay pinned even if a helper changes. Every input in this test must
  // write exactly these bytes.
  const std::string body =
      "82a66d6574686f64a94473536f66746d6178a6706172616d7382a66c6f6769747392cb3ff0000000000000cb4000000000000000"
      "ab74656d7065726174757265cb3fe0000000000000";
  // A MessagePack fixarray of two (the 0x92 header) holding 1.0 then 2.0, which is the logits
  // value the documented body carries.
  const std::string logits = "92" + kOne + kTwo;
  // Index keys follow field order: 0 names logits and 1 names temperature. So the third and fourth
  // inputs are the same record keyed by position in different integer widths. The second shows
  // integer list items and a 32-bit temperature both coming out as the 64-bit floats of the
  // documented body.
  check({
      {method_body("DsSoftmax", m({s("logits"), logits, s("temperature"), kHalf})), body},
      // Key order, index keys (fixint, uint 8, uint 64), bin keys and number forms do not change the bytes.
      {method_body("DsSoftmax", m({s("temperature"), "ca3f000000", s("logits"), "920102"})), body},
      {method_body("DsSoftmax", m({"01", kHalf, "c406" + ov::test::compact_hex("logits"), logits})), body},
      {method_body("DsSoftmax", m({"cc00", logits, "cf0000000000000001", kHalf})), body},
  });
}

// Each pair gives an input with keys out of order and, in float fields, integers in place of
// floats. The expected side shows the fields in declaration order with those integers written as
// floats: the DsSgdStep lr of -1 (fixint 0xff) comes out as d(-1), and the DsDpoLoss beta 0 as
// d(0). The integer labels of DsCrossEntropy stay integers, and nested logits lists are converted
// item by item.
TEST(DataScienceKernels, EveryOperationWritesEveryFieldInOrder) {
  // l1 is a one-element list holding 1.0 and l0 is the empty list (0x90); both recur as the
  // float-list fields of several operations.
  const std::string l1 = "91" + kOne, l0 = "90";
  check({
      {method_body("DsLogSoftmax", m({s("logits"), "9101"})), method_body("DsLogSoftmax", m({s("logits"), l1}))},
      {method_body("DsCrossEntropy", m({s("labels"), "92cd012c05", s("logits"), "92910190"})),
       method_body("DsCrossEntropy", m({s("logits"), "92" + l1 + l0, s("labels"), "92cd012c05"}))},
      {method_body("DsDpoLoss", m({s("beta"), "00", s("ref_rejected"), l0, s("ref_chosen"), "9101",
                                   s("policy_rejected"), l0, s("policy_chosen"), l1})),
       method_body("DsDpoLoss", m({s("policy_chosen"), l1, s("policy_rejected"), l0, s("ref_chosen"), l1,
                                   s("ref_rejected"), l0, s("beta"), d(0)}))},
      {method_body("DsGrpoSurrogate", m({s("clip_eps"), kHalf, s("advantage"), l0, s("old_logprob"), l1,
                                         s("logprob"), l0})),
       method_body("DsGrpoSurrogate", m({s("logprob"), l0, s("old_logprob"), l1, s("advantage"), l0,
                                         s("clip_eps"), kHalf}))},
      {method_body("DsKlDivergence", m({s("ref_logprob"), l0, s("logprob"), l1})),
       method_body("DsKlDivergence", m({s("logprob"), l1, s("ref_logprob"), l0}))},
      {method_body("DsSgdStep", m({s("lr"), "ff", s("grads"), l1, s("params"), l0})),
       method_body("DsSgdStep", m({s("params"), l0, s("grads"), l1, s("lr"), d(-1)}))},
  });
}

// The nine DsAdamStep fields in the order they are written, which is also the order the
// unknown-field message lists them in. m and v are empty lists and t is a small integer, so later
// cases can swap just t.
const Entries kAdam{{{"params", "92" + kOne + kTwo}, {"grads", "91" + kHalf}, {"m", "90"}, {"v", "90"},
                     {"lr", d(0.001)}, {"beta1", d(0.9)}, {"beta2", d(0.999)}, {"eps", d(1e-8)}, {"t", "05"}}};

// Pins the Adam layout: the written params start with the field named params, and t must be an
// unsigned 64-bit integer whatever width it arrives in.
TEST(DataScienceKernels, AdamStepCarriesParamsTwice) {
  const std::string body = method_body("DsAdamStep", kAdam.map());
  // rfind(prefix, 0) == 0 is a starts-with test. The written body must begin with the method name
  // and a nine-entry fixmap header (0x89) whose first key is params, so the record keeps all nine
  // fields and puts params first.
  EXPECT_EQ(body.rfind(method_body("DsAdamStep", "89" + s("params")), 0), 0u);
  // A 64-bit signed encoding of t is written back as the same value in the uint 16 form, so
  // integers are narrowed on output. -1 and 2.5 are refused for u64. Index 9 is refused because
  // there are nine fields, 0 through 8. The sequence form of the whole params is refused for this
  // struct variant.
  check({
      {method_body("DsAdamStep", kAdam.reversed().map()), body},
      {method_body("DsAdamStep", kAdam.by_index()), body},
      {method_body("DsAdamStep", kAdam.with("t", "cd012c").map()), method_body("DsAdamStep", kAdam.with("t", "cd012c").map())},
      {method_body("DsAdamStep", kAdam.with("t", "d3000000000000012c").map()),
       method_body("DsAdamStep", kAdam.with("t", "cd012c").map())},
      {method_body("DsAdamStep", kAdam.with("t", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {method_body("DsAdamStep", kAdam.with("t", d(2.5)).map()),
       err("invalid type: floating point `2.5`, expected u64")},
      {method_body("DsAdamStep", "80"), err("missing field `params`")},
      {method_body("DsAdamStep", kAdam.without("t").map()), err("missing field `t`")},
      {method_body("DsAdamStep", m({"09", "00"})),
       err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {method_body("DsAdamStep", m({s("mu"), "90"})),
       err("unknown field `mu`, expected one of `params`, `grads`, `m`, `v`, `lr`, `beta1`, `beta2`, `eps`, `t`")},
      {method_body("DsAdamStep", a({"90"})), err("invalid type: sequence, expected struct variant Method::DsAdamStep")},
  });
}

// Exercises how field keys are accepted. Names, bin names, and integer indexes in fixint, uint 8
// and uint 64 form are taken, while a uint 16 index is refused as no field identifier. Duplicates,
// unknown names and wrong value types each have their own message, and a non-UTF-8 bin name is
// reported with the replacement character.
TEST(DataScienceKernels, KeysAndTheirRefusals) {
  // The one canonical output that every accepted variant below must reach: empty logits and a
  // temperature of 1.0 written as a float.
  const std::string ok = method_body("DsSoftmax", m({s("logits"), "90", s("temperature"), kOne}));
  check({
      {method_body("DsSoftmax", "80"), err("missing field `logits`")},
      {method_body("DsSoftmax", m({s("logits"), "90"})), err("missing field `temperature`")},
      // An integer temperature is a float on the way out.
      {method_body("DsSoftmax", m({s("logits"), "90", s("temperature"), "01"})), ok},
      {method_body("DsSoftmax", m({"00", "90", "01", "01"})), ok},
      {method_body("DsSoftmax", m({"00", "90", "cf0000000000000001", "01"})), ok},
      {method_body("DsSoftmax", m({"00", "90", "02", "01"})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("DsSoftmax", m({"00", "90", "cd0001", "01"})),
       err("invalid type: integer `1`, expected field identifier")},
      {method_body("DsSoftmax", m({"c406" + ov::test::compact_hex("logits"), "90", s("temperature"), "01"})), ok},
      {method_body("DsSoftmax", m({"c402ff61", "90"})),
       err("unknown field `\xEF\xBF\xBD" "a`, expected `logits` or `temperature`")},
      // The second value is not read.
      {method_body("DsSoftmax", m({s("logits"), "90", s("logits"), "d40100"})), err("duplicate field `logits`")},
      {method_body("DsLogSoftmax", m({s("logits"), "90", s("temperature"), kOne})),
       err("unknown field `temperature`, expected `logits`")},
      {method_body("DsSoftmax", a({"90", kOne})), err("invalid type: sequence, expected struct variant Method::DsSoftmax")},
      // A bad value is reported before a missing field.
      {method_body("DsSoftmax", m({s("logits"), "05"})), err("invalid type: integer `5`, expected a sequence")},
      {method_body("DsSoftmax", m({s("logits"), "91" + s("x")})), err("invalid type: string \"x\", expected f64")},
      {method_body("DsKlDivergence", m({s("x"), "90"})), err("unknown field `x`, expected `logprob` or `ref_logprob`")},
      {method_body("DsDpoLoss", m({s("x"), "90"})),
       err("unknown field `x`, expected one of `policy_chosen`, `policy_rejected`, `ref_chosen`, `ref_rejected`, `beta`")},
      {method_body("DsGrpoSurrogate", m({"04", "90"})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {method_body("DsSgdStep", m({s("x"), "90"})), err("unknown field `x`, expected one of `params`, `grads`, `lr`")},
  });
}

// The kernels keep whatever numbers they are given. No range, finiteness or length check is made,
// only type checks, so each of these cases either round-trips or fails on a type.
TEST(DataScienceKernels, ValuesPassUnchecked) {
  // Builds a DsCrossEntropy body with logits before labels, the written order, so the same helper
  // serves for both input and expected output.
  const auto ce = [](const std::string& logits, const std::string& labels) {
    return method_body("DsCrossEntropy", m({s("logits"), logits, s("labels"), labels}));
  };
  // Builds a DsSgdStep body in written order (params, grads, lr), serving both sides of each pair.
  const auto sgd = [](const std::string& params, const std::string& grads, const std::string& lr) {
    return method_body("DsSgdStep", m({s("params"), params, s("grads"), grads, s("lr"), lr}));
  };
  // Three float64 encodings, named as they stand, that must come back byte for byte both inside
  // params and as lr; none is replaced or refused.
  const std::string nan = "cb7ff8000000000001", inf = "cbfff0000000000000", neg0 = "cb8000000000000000";
  // Logits may be ragged (an empty row beside a one-item row), and a uint 64 label is written back
  // as a fixint. A negative or float label is refused, as is a flat float list given for logits. A
  // float32 lr is widened to the d(1.5) form, and nil is refused wherever a float or list is due.
  check({
      {ce("90", "90"), ce("90", "90")},
      {ce("9290" + ("91" + kOne), "91cf0000000000000007"), ce("9290" + ("91" + kOne), "9107")},
      {ce("90", "91ff"), err("invalid value: integer `-1`, expected usize")},
      {ce("90", "91" + kOne), err("invalid type: floating point `1.0`, expected usize")},
      {ce("91" + kOne, "90"), err("invalid type: floating point `1.0`, expected a sequence")},
      {sgd("93" + nan + inf + neg0, "90", nan), sgd("93" + nan + inf + neg0, "90", nan)},
      {sgd("90", "90", "ca3fc00000"), sgd("90", "90", d(1.5))},
      {sgd("90", "90", "c0"), err("invalid type: unit value, expected f64")},
      {sgd("c0", "90", kOne), err("invalid type: unit value, expected a sequence")},
  });
}

// ---- statistics and splits ----

const Entries kSplit{{{"data", "91" + ("92" + kOne + kTwo)}, {"labels", "91" + d(0)}, {"test_ratio", d(0.2)},
                      {"shuffle", "c3"}, {"seed", "2a"}}};

// The first case pins the whole written DsTrainTestSplit body, with seed given as int 8 and labels
// as an integer. The rest show the statistics operations writing fields in declaration order,
// turning integers in float fields into floats, and reading by-index input the same as the named
// form.
TEST(DataScienceStatistics, DocumentedBodies) {
  check({
      {method_body("DsTrainTestSplit", m({s("seed"), "d02a", s("shuffle"), "c3", s("test_ratio"), d(0.2),
                                          s("labels"), "9100", s("data"), "91920102"})),
       "82a66d6574686f64b04473547261696e5465737453706c6974a6706172616d7385a4646174619192cb3ff0000000000000"
       "cb4000000000000000a66c6162656c7391cb0000000000000000aa746573745f726174696fcb3fc999999999999a"
       "a773687566666c65c3a4736565642a"},
      {method_body("DsKMeans", m({s("max_iter"), "cd012c", s("k"), "03", s("data"), "9191" + kHalf})),
       method_body("DsKMeans", "83a4646174619191cb3fe0000000000000a16b03a86d61785f69746572cd012c")},
      {method_body("DsTrainTestSplit", kSplit.by_index()), method_body("DsTrainTestSplit", kSplit.map())},
      {method_body("DsLinearRegression", m({s("y"), "9101", s("x"), "92910190"})),
       method_body("DsLinearRegression", m({s("x"), "9291" + kOne + "90", s("y"), "91" + kOne}))},
      {method_body("DsPca", m({s("n_components"), "00", s("data"), "90"})),
       method_body("DsPca", m({s("data"), "90", s("n_components"), "00"}))},
      {method_body("DsComputeStats", m({s("data"), "9291" + kOne + ("92" + kTwo + d(3))})),
       method_body("DsComputeStats", m({s("data"), "9291" + kOne + ("92" + kTwo + d(3))}))},
  });
}

// Missing fields are reported in declaration order: with data and labels present, test_ratio is
// named even though shuffle and seed are also absent. Index 5 is out of range for the five split
// fields, and a uint 32 index is refused as no field identifier.
TEST(DataScienceStatistics, Refusals) {
  // Held in a string so the many split cases stay short.
  const std::string split = "DsTrainTestSplit";
  // The duplicate-seed case replaces the fixmap header of kSplit.map() with 0x86; substr(2) drops
  // that one header byte. The six entries, including a second seed, are then counted. The
  // duplicate is reported even though its value is a string. Booleans, integers and nested lists
  // must each have their exact type.
  check({
      {method_body(split, "80"), err("missing field `data`")},
      {method_body(split, kSplit.without("seed").map()), err("missing field `seed`")},
      {method_body(split, m({s("data"), "90", s("labels"), "90"})), err("missing field `test_ratio`")},
      {method_body("DsLinearRegression", "80"), err("missing field `x`")},
      {method_body("DsLinearRegression", m({s("x"), "90"})), err("missing field `y`")},
      {method_body("DsKMeans", m({s("data"), "90", s("max_iter"), "01"})), err("missing field `k`")},
      {method_body(split, m({"05", "c0"})),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {method_body("DsComputeStats", m({"01", "90"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body(split, m({"ce00000002", d(0.2)})), err("invalid type: integer `2`, expected field identifier")},
      {method_body("DsComputeStats", m({s("data"), "90", s("x"), "c0"})), err("unknown field `x`, expected `data`")},
      {method_body(split, "86" + kSplit.map().substr(2) + s("seed") + s("bad")),
       err("duplicate field `seed`")},
      {method_body(split, kSplit.with("shuffle", "01").map()), err("invalid type: integer `1`, expected a boolean")},
      {method_body(split, kSplit.with("shuffle", "c0").map()), err("invalid type: unit value, expected a boolean")},
      {method_body(split, kSplit.with("seed", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {method_body("DsKMeans", m({s("data"), "90", s("k"), "ff", s("max_iter"), "00"})),
       err("invalid value: integer `-1`, expected usize")},
      {method_body("DsKMeans", m({s("data"), "90", s("k"), d(2.5), s("max_iter"), "00"})),
       err("invalid type: floating point `2.5`, expected usize")},
      {method_body(split, kSplit.with("data", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {method_body(split, kSplit.with("data", "91" + s("x")).map()), err("invalid type: string \"x\", expected a sequence")},
      {method_body(split, kSplit.with("data", "9191" + s("x")).map()), err("invalid type: string \"x\", expected f64")},
      {method_body(split, kSplit.with("data", "9101").map()), err("invalid type: integer `1`, expected a sequence")},
      {method_body(split, a({"90"})), err("invalid type: sequence, expected struct variant Method::DsTrainTestSplit")},
  });
}

// Values outside any sensible range still pass: a test_ratio of 0, 1.5 or -0.25 (the last given as
// float32), the largest u64 seed, labels longer than data, and a k of 0 are all written back. The
// integer 0 for test_ratio becomes d(0).
TEST(DataScienceStatistics, ValuesPassUnchecked) {
  const std::string split = "DsTrainTestSplit";
  check({
      {method_body(split, kSplit.with("shuffle", "c2").with("test_ratio", "00").map()),
       method_body(split, kSplit.with("shuffle", "c2").with("test_ratio", d(0)).map())},
      {method_body(split, kSplit.with("test_ratio", d(1.5)).map()), method_body(split, kSplit.with("test_ratio", d(1.5)).map())},
      {method_body(split, kSplit.with("test_ratio", "cabe800000").map()),
       method_body(split, kSplit.with("test_ratio", d(-0.25)).map())},
      {method_body(split, kSplit.with("seed", "cfffffffffffffffff").map()),
       method_body(split, kSplit.with("seed", "cfffffffffffffffff").map())},
      {method_body(split, kSplit.with("data", "9190").with("labels", "93" + kOne + kOne + kOne).map()),
       method_body(split, kSplit.with("data", "9190").with("labels", "93" + kOne + kOne + kOne).map())},
      {method_body("DsKMeans", m({s("data"), "90", s("k"), "00", s("max_iter"), "00"})),
       method_body("DsKMeans", m({s("data"), "90", s("k"), "00", s("max_iter"), "00"}))},
  });
}

// ---- estimator fitting ----

const std::string kFitHead = s("estimator") + s("Forest") + s("x") + "9191" + kOne + s("y") + "91" + kTwo;

// Builds DsFitEstimator params from header(true, n), the fixed estimator, x and y entries, and
// params_entry. n must count the entries actually present: a call with an empty params_entry
// passes 3, and every other call keeps the default 4.
std::string fit(const std::string& params_entry, std::size_t n = 4) {
  return method_body("DsFitEstimator", ov::test::header(true, n) + kFitHead + params_entry);
}
// Wraps hyper as the value of the params field, so each case varies only the hyperparameter
// record.
std::string fitted(const std::string& hyper) { return fit(s("params") + hyper); }

// Pins the written request with two hyperparameters. It then shows that an empty params_entry, a
// map holding only a nil alpha, and a sequence of sixteen nils all write the same output as an
// empty params map. The last pair shows a params field left out altogether being written as the
// empty map 0x80.
TEST(DataScienceEstimator, DocumentedBody) {
  check({
      {fitted(m({s("n_estimators"), "64", s("max_depth"), "03"})),
       "82a66d6574686f64ae4473466974457374696d61746f72a6706172616d7384a9657374696d61746f72a6466f72657374a17891"
       "91cb3ff0000000000000a17991cb4000000000000000a6706172616d7382a96d61785f646570746803ac6e5f657374696d61746f"
       "727364"},
      // A missing params record and an empty one are the same.
      {fit("", 3), fitted("80")},
      {fitted("80"), fitted("80")},
      {fitted(m({s("alpha"), "c0"})), fitted("80")},
      {fitted(a({"c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0"})),
       fitted("80")},
      {method_body("DsFitEstimator", m({s("estimator"), "a0", s("x"), "90", s("y"), "90"})),
       method_body("DsFitEstimator", m({s("estimator"), "a0", s("x"), "90", s("y"), "90", s("params"), "80"}))},
  });
}

TEST(DataScienceEstimator, Hyperparameters) {
  // Both start with a map 16 header (0xde) for sixteen entries, since a fixmap holds at most
  // fifteen.
  std::string all_in = "de0010", all_out = "de0010";
  // The sixteen hyperparameter names in declaration order. A name's index here is its field index,
  // so alpha is 0, C is 10 and tol is 15.
  const char* names[] = {"alpha", "l1_ratio", "max_depth", "min_samples_split", "min_samples_leaf", "n_estimators",
                         "learning_rate", "max_features", "subsample", "random_state", "C", "epsilon", "gamma",
                         "kernel", "max_iter", "tol"};
  // Marks which of the sixteen fields hold floats. Their integer inputs are written as floats; the
  // others stay integers.
  const bool is_float[] = {1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 1};
  // The sequence form, opened with an array 16 header (0xdc) for sixteen values.
  std::string seq = "dc0010";
  // Builds the input map backwards, from tol down to alpha, so the output's declaration order
  // cannot come from input order. Field k gets the fixint k; for example, max_depth at k = 2 gets
  // 0x02.
  for (int k = 15; k >= 0; --k) {
    // kernel (k = 13) is the only text field, so it gets a bin value that must read as the same
    // text as s("rbf"). Every other field gets the one-byte fixint k.
    const std::string in = k == 13 ? "c403726266" : "0" + std::string(1, "0123456789abcdef"[k % 16]);
    all_in += s(names[k]) + in;
  }
  for (int k = 0; k < 16; ++k) {
    // The expected value per field is the text for kernel, and d(k) for a float field:
    // learning_rate at k = 6 becomes d(6). An integer field gets the same single byte k its input
    // had.
    const std::string value = k == 13 ? s("rbf") : is_float[k] ? d(k) : ov::test::compact_hex(std::string(1, char(k)));
    all_out += s(names[k]) + value;
    // The sequence lists the same values in field order, with kernel given directly as text.
    seq += k == 13 ? s("rbf") : "0" + std::string(1, "0123456789abcdef"[k]);
  }
  // A uint 16 index key is refused, while fixint indexes work. Names given in any order are
  // written in declaration order. Negative or fractional counts and a negative random_state are
  // refused, and a float32 tol is widened. A nil record is refused, and a sequence must hold
  // exactly sixteen values; 15 and 17 get different messages.
  check({
      {fitted(all_in), fitted(all_out)},
      {fitted(seq), fitted(all_out)},
      // Index keys: 0 is alpha, 10 is C, 15 is tol; 16 and above are skipped.
      {fitted(m({"0f", "01", "0a", "01", "00", "01", "10", s("x")})),
       fitted(m({s("alpha"), kOne, s("C"), kOne, s("tol"), kOne}))},
      {fitted(m({"cd000a", "01"})), err("invalid type: integer `10`, expected field identifier")},
      // Unknown names are skipped whatever their values; names are case-sensitive.
      {fitted(m({s("c"), "01", s("depth"), m({s("a"), "90"}), s("C"), "01"})), fitted(m({s("C"), kOne}))},
      {fitted(m({s("alpha"), "c0", s("alpha"), kHalf})), err("duplicate field `alpha`")},
      {fitted(m({s("C"), kOne, s("n_estimators"), "0a", s("l1_ratio"), kHalf})),
       fitted(m({s("l1_ratio"), kHalf, s("n_estimators"), "0a", s("C"), kOne}))},
      {fitted(m({s("n_estimators"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {fitted(m({s("max_depth"), d(2.5)})), err("invalid type: floating point `2.5`, expected usize")},
      {fitted(m({s("random_state"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {fitted(m({s("random_state"), "cfffffffffffffffff"})), fitted(m({s("random_state"), "cfffffffffffffffff"}))},
      {fitted(m({s("tol"), "ca3e800000"})), fitted(m({s("tol"), d(0.25)}))},
      {fitted(m({s("kernel"), "01"})), err("invalid type: integer `1`, expected a string")},
      {fitted("c0"), err("invalid type: unit value, expected struct EstimatorParams")},
      {fitted(a({"c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0"})),
       err("invalid length 15, expected struct EstimatorParams with 16 elements")},
      {fitted(a({"c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0"})),
       err("invalid length 17, expected 16 elements in sequence")},
  });
}

// Keys of the outer DsFitEstimator record: index 4 is out of range for its four fields, and index
// 3 names params. A repeated estimator is reported as a duplicate, not as a wrongly typed integer.
// An estimator given as bytes that are not UTF-8 is refused.
TEST(DataScienceEstimator, OperationKeys) {
  check({
      {method_body("DsFitEstimator", "80"), err("missing field `estimator`")},
      {method_body("DsFitEstimator", m({s("estimator"), s("x")})), err("missing field `x`")},
      {method_body("DsFitEstimator", m({s("estimator"), s("x"), s("x"), "90"})), err("missing field `y`")},
      {fit(s("hyper") + "80"), err("unknown field `hyper`, expected one of `estimator`, `x`, `y`, `params`")},
      {fit("04c0"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {fit("03" + m({s("alpha"), "01"})), fitted(m({s("alpha"), kOne}))},
      {fit(s("estimator") + "01"), err("duplicate field `estimator`")},
      {method_body("DsFitEstimator", m({s("estimator"), "01"})), err("invalid type: integer `1`, expected a string")},
      {method_body("DsFitEstimator", m({s("estimator"), "c401ff"})), err("invalid value: byte array, expected a string")},
  });
}

// ---- fitted models and prediction ----

std::string predict(const std::string& model, const std::string& x = "90") {
  // Builds DsPredictEstimator params from a model record and rows x, empty by default, with model
  // written first.
  return method_body("DsPredictEstimator", m({s("model"), model, s("x"), x}));
}
// The adjacently tagged model form: kind holds the variant name and model holds its payload.
std::string kind(const std::string& name, const std::string& payload) {
  return m({s("kind"), s(name), s("model"), payload});
}
// One tree node with every field set. right is -1 (fixint 0xff), which the signed node fields
// accept, and value is a float.
const std::string kNode = m({s("feature"), "01", s("threshold"), kHalf, s("left"), "02", s("right"), "ff", s("value"), kOne});
// A tree record holding kNode as its only node.
const std::string kTree = m({s("nodes"), "91" + kNode});

// Each fitted-model kind reaches its written form from other shapes: a [kind, model] sequence,
// model placed before kind, index keys 0 and 1 with a variant index, and sequence forms of trees
// and nodes. Integers in float fields, such as an intercept of 3 or an init of 0, are written as
// floats.
TEST(DataScienceModels, EveryKindIsWrittenInFull) {
  // kNode in sequence form, fields by position, with the value given as the integer 1 that must
  // come out as kOne.
  const std::string node_seq = a({"01", kHalf, "02", "ff", "01"});
  check({
      {predict(kind("Linear", m({s("intercept"), "03", s("coefficients"), "91" + kHalf}))),
       predict(kind("Linear", m({s("coefficients"), "91" + kHalf, s("intercept"), d(3)})))},
      {predict(kind("Tree", a({a({node_seq})}))), predict(kind("Tree", kTree))},
      {predict(m({s("model"), m({s("nodes"), "91" + node_seq}), s("kind"), s("Tree")})), predict(kind("Tree", kTree))},
      {predict(a({s("Tree"), m({s("nodes"), "90"})})), predict(kind("Tree", m({s("nodes"), "90"})))},
      {predict(kind("Forest", m({s("trees"), "90"}))), predict(kind("Forest", m({s("trees"), "90"})))},
      {predict(kind("GradientBoosting", m({s("trees"), "91" + kTree, s("learning_rate"), kHalf, s("init"), "00"}))),
       predict(kind("GradientBoosting", m({s("init"), d(0), s("learning_rate"), kHalf, s("trees"), "91" + kTree})))},
      {predict(kind("AdaBoost", m({s("weights"), "9101", s("trees"), "92" + kTree + a({"90"})}))),
       predict(kind("AdaBoost", m({s("trees"), "92" + kTree + m({s("nodes"), "90"}), s("weights"), "91" + kOne})))},
      // The tag as the index 5 under the key 0, the content under the key 1.
      {predict(m({"00", "05", "01", m({s("gamma"), kHalf, s("kernel"), s("rbf"), s("intercept"), "00",
                                       s("dual_coef"), "90", s("support_vectors"), "92" + ("91" + kOne) + "90"})})),
       predict(kind("Svr", m({s("support_vectors"), "92" + ("91" + kOne) + "90", s("dual_coef"), "90",
                              s("intercept"), d(0), s("kernel"), s("rbf"), s("gamma"), kHalf})))},
      // Other keys beside the tag and the content, and inside payloads, trees and nodes, are skipped.
      {predict(m({s("kind"), s("Tree"), s("extra"), m({}), "05", "c0", s("model"),
                  m({s("nodes"), "91" + m({s("feature"), "01", s("threshold"), kHalf, s("left"), "02", s("right"),
                                          "ff", s("value"), kOne, s("depth"), "07", "09", "c0"}),
                     s("note"), s("x")})})),
       predict(kind("Tree", kTree))},
      {predict(kind("Linear", m({s("coefficients"), "90", s("intercept"), kOne, s("bias"), kOne}))),
       predict(kind("Linear", m({s("coefficients"), "90", s("intercept"), kOne})))},
      // Rows of x may differ in length or be empty.
      {predict(kind("Forest", m({s("trees"), "90"})), "9290" + a({kOne, "02"})),
       predict(kind("Forest", m({s("trees"), "90"})), "9290" + a({kOne, kTwo}))},
  });
}

// Refusals at each level: the predict params, the tag and content of the model, each variant's
// struct, the tree, and the node. The last two cases show node fields as signed 64-bit integers,
// refusing a float and the first integer above the i64 range.
TEST(DataScienceModels, Refusals) {
  // The six variant names in variant-index order, so 5 is Svr and 6 is the first index out of
  // range.
  const std::string six = "one of `Linear`, `Tree`, `Forest`, `GradientBoosting`, `AdaBoost`, `Svr`";
  // A minimal valid Forest payload, reused so each case is wrong only in the part it tests.
  const std::string forest = m({s("trees"), "90"});
  check({
      {method_body("DsPredictEstimator", "80"), err("missing field `model`")},
      {method_body("DsPredictEstimator", m({s("model"), kind("Forest", forest)})), err("missing field `x`")},
      {method_body("DsPredictEstimator", m({s("x"), "90", s("y"), "90"})),
       err("unknown field `y`, expected `model` or `x`")},
      {method_body("DsPredictEstimator", m({"02", "90"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("DsPredictEstimator", m({s("x"), "90", "01", "c0"})), err("duplicate field `x`")},
      {method_body("DsPredictEstimator", a({"90", "90"})),
       err("invalid type: sequence, expected struct variant Method::DsPredictEstimator")},
      {predict(m({s("kind"), "06", s("model"), forest})),
       err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {predict(kind("linear", forest)), err("unknown variant `linear`, expected " + six)},
      {predict(m({s("kind"), "c0", s("model"), forest})), err("invalid type: unit value, expected variant identifier")},
      {predict(m({s("kind"), m({s("Forest"), "c0"}), s("model"), forest})),
       err("invalid type: map, expected variant identifier")},
      {predict("90"), err("invalid length 0, expected adjacently tagged enum FittedModel")},
      {predict(a({s("Tree")})), err("invalid length 1, expected adjacently tagged enum FittedModel")},
      {predict(a({s("Forest"), forest, "c0"})), err("invalid length 3, expected 2 elements in sequence")},
      {predict("c0"), err("invalid type: unit value, expected adjacently tagged enum FittedModel")},
      {predict(m({s("model"), forest})), err("missing field `kind`")},
      {predict(m({s("kind"), s("Forest")})), err("missing field `model`")},
      {predict(m({s("kind"), s("Forest"), s("kind"), s("Tree")})), err("duplicate field `kind`")},
      {predict(m({s("model"), forest, s("model"), "c0"})), err("duplicate field `model`")},
      {predict(kind("Linear", a({"90", "01"}))), err("invalid type: sequence, expected struct variant FittedModel::Linear")},
      {predict(kind("Svr", "c0")), err("invalid type: unit value, expected struct variant FittedModel::Svr")},
      {predict(kind("Linear", m({s("coefficients"), "90"}))), err("missing field `intercept`")},
      {predict(kind("GradientBoosting", m({s("init"), "00", s("init"), "00"}))), err("duplicate field `init`")},
      {predict(kind("AdaBoost", m({s("trees"), "90"}))), err("missing field `weights`")},
      {predict(kind("Svr", m({s("support_vectors"), "90", s("dual_coef"), "90", s("intercept"), "00", s("kernel"), "01"}))),
       err("invalid type: integer `1`, expected a string")},
      {predict(kind("Tree", "90")), err("invalid length 0, expected struct DecisionTree with 1 element")},
      {predict(kind("Tree", a({"90", "90"}))), err("invalid length 2, expected 1 element in sequence")},
      {predict(kind("Tree", "01")), err("invalid type: integer `1`, expected struct DecisionTree")},
      {predict(kind("Tree", m({}))), err("missing field `nodes`")},
      {predict(kind("Tree", m({s("nodes"), "90", "00", "90"}))), err("duplicate field `nodes`")},
      {predict(kind("Tree", m({s("nodes"), "c0"}))), err("invalid type: unit value, expected a sequence")},
      {predict(kind("Tree", m({s("nodes"), a({"01"})}))), err("invalid type: integer `1`, expected struct TreeNode")},
      {predict(kind("Tree", m({s("nodes"), a({a({"01", kHalf, "02", "03"})})}))),
       err("invalid length 4, expected struct TreeNode with 5 elements")},
      {predict(kind("Tree", m({s("nodes"), a({a({"01", kHalf, "02", "03", kOne, "00"})})}))),
       err("invalid length 6, expected 5 elements in sequence")},
      {predict(kind("Tree", m({s("nodes"), a({m({s("feature"), "01"})})}))), err("missing field `threshold`")},
      {predict(kind("Tree", m({s("nodes"), a({m({s("value"), kOne, "04", kOne})})}))), err("duplicate field `value`")},
      {predict(kind("Tree", m({s("nodes"), a({m({s("feature"), d(1.5)})})}))),
       err("invalid type: floating point `1.5`, expected i64")},
      {predict(kind("Tree", m({s("nodes"), a({m({s("left"), "cf8000000000000000"})})}))),
       err("invalid value: integer `9223372036854775808`, expected i64")},
  });
}

// ---- feature steps ----

void steps(std::initializer_list<Case> cases) {
  // Runs each case against the bare feature-step list type rather than method params, since the
  // steps form a top-level sequence.
  for (const Case& c : cases) ov::test::check_case(ov::protocol::data_science::t_feature_steps, c);
}

// Builds a fully written embedding step: the step tag and eight settings in written order. method,
// dim and seed can be changed; the other five hold the values a bare embedding step gets.
std::string embedding(const std::string& method = s("fastrp"), const std::string& dim = "40",
                      const std::string& seed = "07") {
  return m({s("step"), s("embedding"), s("method"), method, s("dim"), dim, s("iterations"), "03",
            s("walk_length"), "28", s("walks_per_node"), "0a", s("window"), "05", s("epochs"), "05", s("seed"), seed});
}

// Feature steps are internally tagged by step. A step is either a map holding the tag beside its
// settings, or a sequence led by the tag and then the settings by position. An omitted setting
// takes its default, while nil is refused.
TEST(DataScienceFeatureSteps, ReadAndWritten) {
  // Written forms of the two steps that carry no settings: just the tag.
  const std::string node_vector = m({s("step"), s("node_vector")}), normalize = m({s("step"), s("normalize")});
  // In map form, index 1 names dim and 7 names seed; key 8 and unknown names are skipped. A step
  // tag given as index 1 reads as node_vector, and a setting beside normalize is skipped. A
  // sequence of nine values after embedding is refused because there are eight settings.
  steps({
      {a({m({s("step"), s("embedding")})}), a({embedding()})},
      {a({a({s("embedding")})}), a({embedding()})},
      {a({a({s("embedding"), s("node2vec"), "cc80"})}), a({embedding(s("node2vec"), "cc80")})},
      {a({m({s("dim"), "00", s("step"), s("embedding")})}), a({embedding(s("fastrp"), "00")})},
      {a({m({"c404" + ov::test::compact_hex("step"), s("embedding"), "07", "2a", "01", "10", s("other"), "c0", "08", "c0"})}),
       a({embedding(s("fastrp"), "10", "2a")})},
      {a({m({s("step"), "01"}), m({s("step"), s("normalize"), s("dim"), "01"}), a({s("normalize")})}),
       a({node_vector, normalize, normalize})},
      // The tag as bin, as a uint 64 index, and as the leading index of a sequence.
      {a({m({s("step"), ov::test::b("normalize")}), m({s("step"), "cf0000000000000001"}), a({"01"})}),
       a({normalize, node_vector, node_vector})},
      {a({a({"00", s("a"), "cfffffffffffffffff"})}), a({embedding(s("a"), "cfffffffffffffffff")})},
      {a({m({s("step"), s("embedding"), s("seed"), "cfffffffffffffffff"})}),
       a({embedding(s("fastrp"), "40", "cfffffffffffffffff")})},
      // Nil is a value, not an absence: a setting given as nil is refused, not defaulted.
      {a({m({s("step"), s("embedding"), s("dim"), "c0"})}), err("invalid type: unit value, expected usize")},
      {a({a({s("embedding"), "c0"})}), err("invalid type: unit value, expected a string")},
      {a({m({s("step"), s("embedding"), s("epochs"), "ca3f800000"})}), err("invalid type: floating point `1.0`, expected usize")},
      {a({m({s("step"), m({s("normalize"), "c0"})})}), err("invalid type: map, expected variant identifier")},
      {"90", "90"},
      {embedding(), err("invalid type: map, expected a sequence")},
      {a({m({s("step"), "03"})}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {a({m({s("step"), s("Embedding")})}), err("unknown variant `Embedding`, expected one of `embedding`, `node_vector`, `normalize`")},
      {a({m({s("step"), "c0"})}), err("invalid type: unit value, expected variant identifier")},
      {a({m({s("dim"), "01"})}), err("missing field `step`")},
      {a({"90"}), err("missing field `step`")},
      {a({m({s("step"), s("normalize"), s("step"), s("normalize")})}), err("duplicate field `step`")},
      {a({s("normalize")}), err("invalid type: string \"normalize\", expected internally tagged enum FeatureStep")},
      {a({a({s("node_vector"), "01"})}), err("invalid length 1, expected 0 elements in sequence")},
      {a({a({s("embedding"), s("a"), "01", "01", "01", "01", "01", "01", "01", "01"})}),
       err("invalid length 9, expected 8 elements in sequence")},
      {a({m({s("step"), s("embedding"), s("dim"), "01", "01", "02"})}), err("duplicate field `dim`")},
      {a({m({s("step"), s("embedding"), s("dim"), "ff"})}), err("invalid value: integer `-1`, expected usize")},
      {a({m({s("step"), s("embedding"), s("seed"), "ff"})}), err("invalid value: integer `-1`, expected u64")},
      {a({m({s("step"), s("embedding"), s("dim"), d(1.5)})}), err("invalid type: floating point `1.5`, expected usize")},
      {a({m({s("step"), s("embedding"), s("method"), "01"})}), err("invalid type: integer `1`, expected a string")},
  });
}

}  // namespace
