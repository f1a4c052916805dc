// The mining pipeline operations read and written as typed request operations:
// training with its specification (feature steps, split, label property, model),
// evaluation, serving, prediction and the comparison of two versions.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/method.hpp"
#include "protocol/mining/mining.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// This is the same checker as in the pattern tests. Each case pairs input params with the expected
// written params or an error.
constexpr auto& check = ov::test::check_methods;

// This is a short alias so the cases read as body(method, params).
std::string body(const std::string& name, const std::string& params) { return method_body(name, params); }

// The default split and model as written, byte for byte.
const std::string kSplit = "83aa746573745f726174696fcb3fd0000000000000a773687566666c65c3a473656564" "2a";
// Both strings are compared byte for byte against the written output. Any change to a default
// value, or to the order of the split or model entries, must be made here as well.
const std::string kModel = "83a666616d696c79a8636c617373696679a9616c676f726974686da0a6706172616d7380";

// This builds a split map with its three entries in written order: test_ratio, shuffle, seed.
std::string split(const std::string& ratio, const std::string& shuffle, const std::string& seed) {
  return m({s("test_ratio"), ratio, s("shuffle"), shuffle, s("seed"), seed});
}
// This builds a model map with its three entries in written order: family, algorithm, params.
std::string model(const std::string& family, const std::string& algorithm, const std::string& params) {
  return m({s("family"), family, s("algorithm"), algorithm, s("params"), params});
}
// This builds a specification map in written order: features, split, label_property, model. The
// cases compare it against whatever the reader produced for the spec field.
std::string spec(const std::string& features, const std::string& split_hex, const std::string& label,
                 const std::string& model_hex) {
  return m({s("features"), features, s("split"), split_hex, s("label_property"), label, s("model"), model_hex});
}

// These are the fully written training params for name p when only a minimal spec is given. source
// is nil, x and y are empty, and the spec holds no features, the default split, an empty label and
// the default model. The writeback value shown here is the one written when writeback is omitted.
const Entries kTrain{{{"name", s("p")}, {"source", "c0"}, {"x", "90"}, {"y", "90"},
                      {"spec", spec("90", kSplit, "a0", kModel)}, {"writeback", "c3"}}};
// This writes a set of entries as the params of MiningPipelineTrain. Expectations are derived from
// kTrain by replacing single entries.
std::string train(const Entries& e) { return body("MiningPipelineTrain", e.map()); }
// Training params holding `name` "p" and the given spec only.
std::string train_spec(const std::string& spec_hex) {
  // The spec given here is the only one that varies. Every expectation therefore differs from
  // kTrain only in the spec entry.
  return body("MiningPipelineTrain", m({s("name"), s("p"), s("spec"), spec_hex}));
}

// The positional cases fix the field indexes. For training, 0 is name, 4 is spec and 5 is
// writeback. For prediction, 1 is version, 2 is source and 4 is writeback. A name may be given as
// a byte string, and a source given as a one-element sequence gains direction "any". Integer
// labels in y are written in their compact forms. Integer and narrower float entries in x are
// written as floats.
TEST(MiningPipeline, DocumentedBodies) {
  // These are the fully written evaluation params when only name is given. version is written as
  // its default and source as nil.
  const Entries evaluate{{{"name", s("p")}, {"version", "00"}, {"source", "c0"}, {"x", "90"}, {"y", "90"}}};
  // These are the fully written prediction params when only name is given. Their writeback value
  // is what an omitted writeback becomes.
  const Entries predict{{{"name", s("p")}, {"version", "00"}, {"source", "c0"}, {"x", "90"}, {"writeback", "c2"}}};
  // This is the written form of a graph source naming only node_label N. It is the result both of
  // the sequence form [N] and of a map with a limit of 0, which is dropped.
  const std::string source = m({s("node_label"), s("N"), s("direction"), s("any")});
  // In the compare case, version_a is given in a wider encoding and written back compactly. Both
  // versions are written as equal. The fields are also reordered into name, version_a, version_b
  // regardless of the input order.
  check({
      // serving pipeline p at version 3, byte for byte
      {body("MiningPipelineServe", m({s("version"), "03", s("name"), s("p")})),
       "82a66d6574686f64b34d696e696e67506970656c696e655365727665a6706172616d7382a46e616d65a170a776657273696f6e03"},
      // training with a name and a model alone: defaults everywhere, the split and model byte for byte
      {train_spec(m({s("model"), "80"})), train(kTrain)},
      {train_spec(m({s("model"), a({})})), train(kTrain)},
      {body("MiningPipelineTrain", m({"04", m({"03", "80"}), "00", s("p")})), train(kTrain)},
      {body("MiningPipelineTrain", m({s("name"), s("p"), s("spec"), m({s("model"), "80"}), "05", "c2"})),
       train(kTrain.with("writeback", "c2"))},
      // a source, examples and labels; x and y need not match, rows may be ragged or empty
      {body("MiningPipelineTrain", m({s("y"), a({"ff", "ccc8", "d0ff", "cf7fffffffffffffff", "d380000000000000" "00"}),
                                      s("x"), a({a({"01", d(0.5)}), a({}), a({"ca3f800000"})}), s("source"), a({s("N")}),
                                      s("name"), b("p"), s("spec"), m({s("model"), "80"})})),
       train(kTrain.with("source", source)
                 .with("x", a({a({d(1), d(0.5)}), "90", a({d(1)})}))
                 .with("y", a({"ff", "ccc8", "ff", "cf7fffffffffffffff", "d38000000000000000"})))},
      // evaluation and prediction take version 0 when it is left out; prediction does not write back
      {body("MiningPipelineEvaluate", m({s("name"), s("p")})), body("MiningPipelineEvaluate", evaluate.map())},
      {body("MiningPipelineEvaluate", m({b("version"), "cf0000000100000000", s("name"), s("p"), s("source"), "c0"})),
       body("MiningPipelineEvaluate", evaluate.with("version", "cf0000000100000000").map())},
      {body("MiningPipelinePredict", m({s("name"), s("p")})), body("MiningPipelinePredict", predict.map())},
      {body("MiningPipelinePredict", m({s("name"), s(""), "04", "c3", "02", m({s("node_label"), s("N"), s("limit"), "00"}),
                                        "01", "cd0100"})),
       body("MiningPipelinePredict",
            predict.with("name", "a0").with("writeback", "c3").with("source", source).with("version", "cd0100").map())},
      // versions may be equal, 0 included
      {body("MiningPipelineCompare", m({s("version_b"), "00", s("version_a"), "cc00", s("name"), s("p")})),
       body("MiningPipelineCompare", m({s("name"), s("p"), s("version_a"), "00", s("version_b"), "00"}))},
  });
}

// These are the pipeline refusals. Every method requires its params as a map. The field-index
// limits match each method's field count: 6 for train, 5 for evaluate and predict, 2 for serve and
// 3 for compare. Serve's version must be a non-negative integer. Labels in y must fit i64. Rows in
// x must be sequences. A prediction source must carry node_label.
TEST(MiningPipeline, Refusals) {
  // This is the training field list quoted by unknown-field errors. Keys valid on other methods,
  // such as version, or inside the spec, such as features, are refused at this level.
  const std::string train_names = "one of `name`, `source`, `x`, `y`, `spec`, `writeback`";
  // The missing-field cases show that only the first missing field is reported. An empty train map
  // reports name, not spec.
  check({
      {body("MiningPipelineTrain", a({s("p")})), err("invalid type: sequence, expected struct variant Method::MiningPipelineTrain")},
      {body("MiningPipelineEvaluate", "c0"),
       err("invalid type: unit value, expected struct variant Method::MiningPipelineEvaluate")},
      {body("MiningPipelineServe", a({s("p"), "01"})),
       err("invalid type: sequence, expected struct variant Method::MiningPipelineServe")},
      {body("MiningPipelinePredict", s("p")), err("invalid type: string \"p\", expected struct variant Method::MiningPipelinePredict")},
      {body("MiningPipelineCompare", "01"), err("invalid type: integer `1`, expected struct variant Method::MiningPipelineCompare")},
      // required fields, in declaration order
      {body("MiningPipelineTrain", m({s("name"), s("p")})), err("missing field `spec`")},
      {body("MiningPipelineTrain", "80"), err("missing field `name`")},
      {body("MiningPipelineEvaluate", "80"), err("missing field `name`")},
      {body("MiningPipelinePredict", m({s("version"), "01"})), err("missing field `name`")},
      {body("MiningPipelineServe", m({s("name"), s("p")})), err("missing field `version`")},
      {body("MiningPipelineServe", m({s("version"), "01"})), err("missing field `name`")},
      {body("MiningPipelineCompare", m({s("name"), s("p"), s("version_a"), "01"})), err("missing field `version_b`")},
      {body("MiningPipelineCompare", m({s("name"), s("p")})), err("missing field `version_a`")},
      {body("MiningPipelineCompare", m({s("version_b"), "01"})), err("missing field `name`")},
      // keys
      {body("MiningPipelineTrain", m({s("version"), "01"})), err("unknown field `version`, expected " + train_names)},
      {body("MiningPipelineTrain", m({s("features"), "90"})), err("unknown field `features`, expected " + train_names)},
      {body("MiningPipelineEvaluate", m({s("writeback"), "c2"})),
       err("unknown field `writeback`, expected one of `name`, `version`, `source`, `x`, `y`")},
      {body("MiningPipelinePredict", m({s("y"), "90"})),
       err("unknown field `y`, expected one of `name`, `version`, `source`, `x`, `writeback`")},
      {body("MiningPipelineServe", m({s("versions"), "01"})), err("unknown field `versions`, expected `name` or `version`")},
      {body("MiningPipelineCompare", m({s("version"), "01"})),
       err("unknown field `version`, expected one of `name`, `version_a`, `version_b`")},
      {body("MiningPipelineTrain", m({"06", "c2"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {body("MiningPipelineEvaluate", m({"cc05", "90"})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {body("MiningPipelinePredict", m({"05", "c2"})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {body("MiningPipelineServe", m({"02", "01"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {body("MiningPipelineCompare", m({"03", "01"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("MiningPipelineServe", m({"cd0001", "01"})), err("invalid type: integer `1`, expected field identifier")},
      {body("MiningPipelineServe", m({s("name"), s("p"), "00", s("q")})), err("duplicate field `name`")},
      {body("MiningPipelinePredict", m({s("source"), "c0", s("source"), "c0"})), err("duplicate field `source`")},
      // values
      {body("MiningPipelineServe", m({s("name"), s("p"), s("version"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {body("MiningPipelineServe", m({s("name"), s("p"), s("version"), d(2)})),
       err("invalid type: floating point `2.0`, expected u64")},
      {body("MiningPipelineServe", m({s("name"), "c0"})), err("invalid type: unit value, expected a string")},
      {body("MiningPipelineEvaluate", m({s("y"), a({d(1.5)})})), err("invalid type: floating point `1.5`, expected i64")},
      {body("MiningPipelineEvaluate", m({s("y"), a({"cf8000000000000000"})})),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {body("MiningPipelineEvaluate", m({s("y"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {body("MiningPipelineEvaluate", m({s("x"), a({"01"})})), err("invalid type: integer `1`, expected a sequence")},
      {body("MiningPipelinePredict", m({s("writeback"), "c0"})), err("invalid type: unit value, expected a boolean")},
      {body("MiningPipelinePredict", m({s("source"), m({s("limit"), "01"})})), err("missing field `node_label`")},
      {body("MiningPipelinePredict", m({s("source"), s("N")})), err("invalid type: string \"N\", expected struct GraphSource")},
  });
}

// A specification may be given as a four-element sequence or as a map keyed by name or index.
// Features, split and model each accept both shapes too. Unknown keys are skipped at every level.
// A split given in part takes the default for the rest. test_ratio is not range-checked, so -1 is
// kept. Model params take any JSON value.
TEST(MiningPipeline, Specification) {
  // This model gives every field explicitly, so nothing in it falls back to a default. It sits
  // inside the full specification the first two cases must reproduce.
  const std::string given_model = model(s("regress"), s("ols"), m({s("alpha"), d(0.5)}));
  // This is the expected spec for the first two cases. It holds one normalize step, a fully given
  // split, label "label" and the given model. The step is written with only its step entry,
  // because the x given in the positional input is not kept.
  const std::string full = spec(a({"81" + s("step") + s("normalize")}), split(d(0.3), "c2", "07"), s("label"), given_model);
  // This builds the expected training params from a spec. Only the spec entry of kTrain is
  // replaced.
  const auto with_spec = [](const std::string& spec_hex) { return train(kTrain.with("spec", spec_hex)); };
  // In the index-key case, 0 is features, 1 is split, 2 is label_property and 3 is model. Key 7
  // and the name "extra" are skipped. In the model cases, key 2 is params, a missing family
  // becomes "classify" and a missing algorithm becomes empty. Object keys are written in ascending
  // order, with the later value of a repeated key kept. An infinite number is written as null.
  check({
      // the four fields positionally; steps as their writer writes them
      {train_spec(a({a({m({s("step"), s("normalize"), s("x"), "01"})}), a({d(0.3), "c2", "07"}), b("label"),
                     a({s("regress"), s("ols"), m({s("alpha"), d(0.5)})})})),
       with_spec(full)},
      // by index keys, with keys that name no field skipped, whatever their values
      {train_spec(m({"03", given_model, s("extra"), m({"01", a({"c0"})}), "07", "c3", "02", s("label"),
                     "01", split(d(0.3), "c2", "07"), "00", a({a({s("normalize")})})})),
       with_spec(full)},
      // a split given in part, as a map or a short sequence; an empty one is the default
      {train_spec(m({s("split"), "80", s("model"), "80"})), with_spec(spec("90", kSplit, "a0", kModel))},
      {train_spec(m({s("split"), "90", s("model"), "80"})), with_spec(spec("90", kSplit, "a0", kModel))},
      {train_spec(m({s("split"), a({d(0.3)}), s("model"), "80"})),
       with_spec(spec("90", split(d(0.3), "c3", "2a"), "a0", kModel))},
      {train_spec(m({s("split"), m({s("seed"), "00", "07", m({}), s("more"), a({"c3"}), s("test_ratio"), "01"}),
                     s("model"), "80"})),
       with_spec(spec("90", split(d(1), "c3", "00"), "a0", kModel))},
      {train_spec(m({s("split"), m({s("test_ratio"), d(-1)}), s("model"), "80"})),
       with_spec(spec("90", split(d(-1), "c3", "2a"), "a0", kModel))},
      // the model: family "classify" and params {} when left out; params is any JSON value
      {train_spec(m({s("model"), m({s("algorithm"), s("knn")})})),
       with_spec(spec("90", kSplit, "a0", model(s("classify"), s("knn"), "80")))},
      {train_spec(m({s("model"), m({s("params"), "c0"})})),
       with_spec(spec("90", kSplit, "a0", model(s("classify"), "a0", "c0")))},
      {train_spec(m({s("model"), a({s("f"), s("a"), a({"01", d(2.5)})})})),
       with_spec(spec("90", kSplit, "a0", model(s("f"), s("a"), a({"01", d(2.5)}))))},
      {train_spec(m({s("model"), m({"02", "d0fb"})})),
       with_spec(spec("90", kSplit, "a0", model(s("classify"), "a0", "fb")))},
      // object keys in ascending order, the later of a repeated key kept, non-finite numbers as null
      {train_spec(m({s("model"), m({s("params"), m({s("b"), "01", s("a"), "02", s("b"), "cb7ff0000000000000"})})})),
       with_spec(spec("90", kSplit, "a0", model(s("classify"), "a0", m({s("a"), "02", s("b"), "c0"}))))},
  });
}

// Inside a specification, nil is not taken as a default. Each of features, split, label_property
// and model refuses it with its own expected type, and an f64 slot in a positional split refuses
// it too. Sequence forms refuse extra elements. Feature steps accept only the three listed
// variants. Model params refuse byte strings, both as object keys and as values, since they must
// be JSON.
TEST(MiningPipeline, SpecificationRefusals) {
  // Missing-field detection reports model for a spec map holding only features. Duplicates and bad
  // identifier keys are refused at each nested level, in the spec, the split and the model alike.
  check({
      {train_spec(a({a({})})), err("invalid length 3, expected struct PipelineSpec with 4 elements")},
      {train_spec(a({})), err("invalid length 3, expected struct PipelineSpec with 4 elements")},
      {train_spec(a({"90", "80", s(""), "80", "c0"})), err("invalid length 5, expected 4 elements in sequence")},
      {train_spec(m({s("features"), "90"})), err("missing field `model`")},
      {train_spec("c0"), err("invalid type: unit value, expected struct PipelineSpec")},
      {train_spec(s("x")), err("invalid type: string \"x\", expected struct PipelineSpec")},
      {train_spec(m({s("model"), "80", s("model"), "80"})), err("duplicate field `model`")},
      {train_spec(m({"d003", "80"})), err("invalid type: integer `3`, expected field identifier")},
      // nil is no default inside the specification
      {train_spec(m({s("features"), "c0", s("model"), "80"})), err("invalid type: unit value, expected a sequence")},
      {train_spec(m({s("split"), "c0", s("model"), "80"})), err("invalid type: unit value, expected struct SplitSpec")},
      {train_spec(m({s("label_property"), "c0", s("model"), "80"})), err("invalid type: unit value, expected a string")},
      {train_spec(m({s("model"), "c0"})), err("invalid type: unit value, expected struct ModelSpec")},
      {train_spec(a({"90", a({"c0"}), s(""), "80"})), err("invalid type: unit value, expected f64")},
      {train_spec(m({s("features"), a({m({s("step"), s("scale")})}), s("model"), "80"})),
       err("unknown variant `scale`, expected one of `embedding`, `node_vector`, `normalize`")},
      // the split
      {train_spec(m({s("split"), m({s("shuffle"), "01"}), s("model"), "80"})),
       err("invalid type: integer `1`, expected a boolean")},
      {train_spec(m({s("split"), m({s("seed"), "ff"}), s("model"), "80"})), err("invalid value: integer `-1`, expected u64")},
      {train_spec(m({s("split"), m({s("test_ratio"), s("x")}), s("model"), "80"})),
       err("invalid type: string \"x\", expected f64")},
      {train_spec(m({s("split"), a({d(0.3), "c3", "01", "02"}), s("model"), "80"})),
       err("invalid length 4, expected 3 elements in sequence")},
      {train_spec(m({s("split"), s("x"), s("model"), "80"})), err("invalid type: string \"x\", expected struct SplitSpec")},
      {train_spec(m({s("split"), m({s("seed"), "01", "02", "01"}), s("model"), "80"})), err("duplicate field `seed`")},
      {train_spec(m({s("split"), m({"cd0000", "01"}), s("model"), "80"})),
       err("invalid type: integer `0`, expected field identifier")},
      // the model
      {train_spec(m({s("model"), m({s("family"), s("a"), s("family"), s("a")})})), err("duplicate field `family`")},
      {train_spec(m({s("model"), s("x")})), err("invalid type: string \"x\", expected struct ModelSpec")},
      {train_spec(m({s("model"), a({"c0"})})), err("invalid type: unit value, expected a string")},
      {train_spec(m({s("model"), m({s("algorithm"), "c4" "02" "ff00"})})), err("invalid value: byte array, expected a string")},
      {train_spec(m({s("model"), a({s("f"), s("a"), s("p"), "c0"})})), err("invalid length 4, expected 3 elements in sequence")},
      {train_spec(m({s("model"), m({s("params"), m({b("k"), "01"})})})), err("invalid type: byte array, expected a string key")},
      {train_spec(m({s("model"), m({s("params"), a({b("v")})})})), err("invalid type: byte array, expected any valid JSON value")},
  });
}

}  // namespace
