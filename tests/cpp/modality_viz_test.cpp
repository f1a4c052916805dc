// Visualisation requests read and written as typed request operations: the
// worked bodies byte for byte, the accepted spellings of each enumeration and
// record, and the refusals that name a field, a bound or the expected shape.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::d;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

const ov::codec::Type& kMethod = ov::protocol::t_method;

std::string viz(const std::string& op) { return method_body("Viz", "81" + s("op") + op); }
std::string render(const std::string& request) { return viz("81" + s("Render") + request); }

// A render request: an empty `spec_json` object, no dataset,
// 640 x 480, svg, at most 1000 primitives and 65536 bytes, an empty reference.
const std::string kRenderParams =
    "81a26f7081a652656e64657288a9737065635f6a736f6e80a764617461736574c0a877696474685f7078cd0280a9"
    "6865696768745f7078cd01e0a6666f726d6174a3737667ae6d61785f7072696d697469766573cd03e8a96d61785f"
    "6279746573ce00010000ab646174617365745f726566a0";

// The request's eight values in order, each as given; `dataset` as given.
std::string request_values(const std::string& spec, const std::string& dataset) {
  return spec + dataset + "cd0280" "cd01e0" + s("svg") + "cd03e8" "ce00010000" + s("");
}
std::string request_map(const std::string& spec, const std::string& dataset) {
  return "88" + s("spec_json") + spec + s("dataset") + dataset + s("width_px") + "cd0280" + s("height_px") +
         "cd01e0" + s("format") + s("svg") + s("max_primitives") + "cd03e8" + s("max_bytes") + "ce00010000" +
         s("dataset_ref") + s("");
}

const std::string kGraph107 =
    "81ae53796e746865746963477261706883aa6e6f64655f636f756e740aaa656467655f636f756e74ccc8a4736565"
    "6407";

TEST(ModalityVizParams, WorkedBodies) {
  ov::test::check(kMethod, {
      {viz(s("CapabilityMatrix")),
       "82a66d6574686f64a356697aa6706172616d7381a26f70b04361706162696c6974794d6174726978"},
      {viz("81" + s("RenderProvenance") + "81" + s("result_ref") + s("r1")),
       method_body("Viz", "81a26f70" "81b052656e64657250726f76656e616e636581aa726573756c745f726566a27231")},
      {render(request_map("80", "c0")), method_body("Viz", kRenderParams)},
      {render(request_map("80", kGraph107)),
       method_body("Viz", "81a26f7081a652656e64657288a9737065635f6a736f6e80a764617461736574" + kGraph107 +
                              "a877696474685f7078cd0280a96865696768745f7078cd01e0a6666f726d6174a3737667ae6d61785f7072"
                              "696d697469766573cd03e8a96d61785f6279746573ce00010000ab646174617365745f726566a0")},
  });
}

TEST(ModalityVizParams, Operation) {
  const std::string capability = viz(s("CapabilityMatrix"));
  const std::string provenance = viz("81" + s("RenderProvenance") + "81" + s("result_ref") + s("r1"));
  ov::test::check(kMethod, {
      {method_body("Viz", "91" + s("CapabilityMatrix")), err("invalid type: sequence, expected struct variant Method::Viz")},
      {method_body("Viz", "82" + s("op") + s("CapabilityMatrix") + s("format") + s("png")),
       err("unknown field `format`, expected `op`")},
      {method_body("Viz", "81" "00" + s("CapabilityMatrix")), capability},
      {method_body("Viz", "81" "01" + s("CapabilityMatrix")), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("Viz", "81" "cd0000" + s("CapabilityMatrix")), err("invalid type: integer `0`, expected field identifier")},
      {method_body("Viz", "80"), err("missing field `op`")},
      // A unit variant in a one-entry map: nil or an empty map, written bare.
      {viz("81" + s("CapabilityMatrix") + "c0"), capability},
      {viz("81" + s("CapabilityMatrix") + "80"), capability},
      {viz("81" "01" "c0"), capability},
      {viz("81" + s("CapabilityMatrix") + "01"), err("invalid type: integer `1`, expected unit")},
      // Bare names of variants with a payload, bare indexes, bins and other kinds.
      {viz(s("Render")), err("invalid type: unit variant, expected newtype variant")},
      {viz(s("RenderProvenance")), err("invalid type: unit variant, expected struct variant")},
      {viz("00"), err("invalid type: integer `0`, expected string or map")},
      {viz("c4" "10" "4361706162696c6974794d6174726978"), err("invalid type: byte array, expected string or map")},
      {viz("80"), err("invalid value: map, expected map with a single key")},
      {viz("82" + s("CapabilityMatrix") + "c0" + s("Render") + "c0"), err("invalid value: map, expected map with a single key")},
      {viz(s("render")), err("unknown variant `render`, expected one of `Render`, `CapabilityMatrix`, `RenderProvenance`")},
      {viz("81" "03" "c0"), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {viz("81" "c3" "c0"), err("invalid type: boolean `true`, expected variant identifier")},
      {viz("81" "cf0000000000000001" "c0"), capability},
      {viz("81" "cd0001" "c0"), err("invalid type: integer `1`, expected variant identifier")},
      {viz("81" "c410" "4361706162696c6974794d6174726978" "80"), capability},
      {viz("81" "00" + request_map("80", "c0")), method_body("Viz", kRenderParams)},
      // The provenance record: map (undeclared keys skipped) or sequence.
      {viz("81" + s("RenderProvenance") + "91" + s("r1")), provenance},
      {viz("81" + s("RenderProvenance") + "82" + s("result_ref") + s("r1") + s("note") + "d40100"), provenance},
      {viz("81" + s("RenderProvenance") + "82" "05" "d40100" "00" + s("r1")), provenance},
      // Open records skip unknown names and indexes, but an index of another width is no key at all.
      {viz("81" + s("RenderProvenance") + "82" "cd0000" + s("r1") + "00" + s("r1")),
       err("invalid type: integer `0`, expected field identifier")},
      {viz("81" + s("RenderProvenance") + "90"),
       err("invalid length 0, expected struct variant VizOp::RenderProvenance with 1 element")},
      {viz("81" + s("RenderProvenance") + "92" + s("r1") + s("r2")), err("invalid length 2, expected 1 element in sequence")},
      {viz("81" + s("RenderProvenance") + "80"), err("missing field `result_ref`")},
      {viz("81" + s("RenderProvenance") + s("r1")), err("invalid type: string \"r1\", expected struct variant")},
      {viz("81" + s("RenderProvenance") + "82" + s("result_ref") + s("r1") + s("result_ref") + s("r2")),
       err("duplicate field `result_ref`")},
  });
}

TEST(ModalityVizParams, RenderRequestForms) {
  const std::string canonical = method_body("Viz", kRenderParams);
  const std::string values = request_values("80", "c0");
  ov::test::check(kMethod, {
      // Without "dataset": none, written as nil; the written map always has 8 entries.
      {render("87" + s("spec_json") + "80" + s("width_px") + "cd0280" + s("height_px") + "cd01e0" + s("format") +
              s("svg") + s("max_primitives") + "cd03e8" + s("max_bytes") + "ce00010000" + s("dataset_ref") + s("")),
       canonical},
      {render("98" + values), canonical},
      // A short sequence names the first missing required element: "dataset" may be missing.
      {render("91" "80"), err("invalid length 2, expected struct VizRenderRequest with 8 elements")},
      {render("90"), err("invalid length 0, expected struct VizRenderRequest with 8 elements")},
      {render("93" "80" "c0" "cd0280"), err("invalid length 3, expected struct VizRenderRequest with 8 elements")},
      {render("99" + values + "c0"), err("invalid length 9, expected 8 elements in sequence")},
      // Undeclared keys, text or index, are skipped and not written.
      {render("8a" + request_map("80", "c0").substr(2) + s("theme") + s("dark") + "09" "d40100"), canonical},
      {render("82" + s("format") + s("svg") + s("height_px") + "01"), err("missing field `spec_json`")},
      {render("81" + s("spec_json") + "80"), err("missing field `width_px`")},
      {render(s("x")), err("invalid type: string \"x\", expected struct VizRenderRequest")},
      {render("c0"), err("invalid type: unit value, expected struct VizRenderRequest")},
      {render("89" + request_map("80", "c0").substr(2) + s("format") + s("png")), err("duplicate field `format`")},
      // A nil dataset counts as met: a second key is refused before its value is read.
      {render("82" + s("dataset") + "c0" + s("dataset") + s("PNG")), err("duplicate field `dataset`")},
      // Entries are read in order: a bad value before a missing field is reported first.
      {render("81" + s("width_px") + "ff"), err("invalid value: integer `-1`, expected u32")},
  });
}

TEST(ModalityVizParams, RenderRequestValues) {
  const auto with = [](const std::string& field, const std::string& value) {
    std::string out = "88";
    const std::pair<const char*, std::string> entries[] = {
        {"spec_json", "80"}, {"dataset", "c0"}, {"width_px", "cd0280"}, {"height_px", "cd01e0"},
        {"format", s("svg")}, {"max_primitives", "cd03e8"}, {"max_bytes", "ce00010000"}, {"dataset_ref", s("")}};
    for (const auto& [k, v] : entries) out += s(k) + (k == field ? value : v);
    return render(out);
  };
  ov::test::check(kMethod, {
      {with("width_px", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {with("width_px", "00"), with("width_px", "00")},
      {with("height_px", "ff"), err("invalid value: integer `-1`, expected u32")},
      {with("height_px", "cb4000000000000000"), err("invalid type: floating point `2.0`, expected u32")},
      {with("max_bytes", "cfffffffffffffffff"), with("max_bytes", "cfffffffffffffffff")},
      {with("max_primitives", "ff"), err("invalid value: integer `-1`, expected u64")},
      {with("max_bytes", "00"), with("max_bytes", "00")},
      {with("dataset_ref", "c403" "6d2f31"), with("dataset_ref", s("m/1"))},
      {with("dataset_ref", "c402" "c328"), err("invalid value: byte array, expected a string")},
      {with("dataset_ref", "c0"), err("invalid type: unit value, expected a string")},
      // Formats: lower-case names, a one-entry map, an index key.
      {with("format", s("SVG")), err("unknown variant `SVG`, expected one of `png`, `svg`, `pdf`")},
      {with("format", "81" + s("svg") + "c0"), with("format", s("svg"))},
      {with("format", "81" "02" "80"), with("format", s("pdf"))},
      {with("format", "81" "03" "c0"), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("format", "01"), err("invalid type: integer `1`, expected string or map")},
      {with("format", "81" + s("png") + "c2"), err("invalid type: boolean `false`, expected unit")},
  });
}

TEST(ModalityVizParams, DatasetSources) {
  const auto dataset = [](const std::string& source) { return render(request_map("80", source)); };
  const std::string scatter = "81" + s("SyntheticScatterClusters") + "83" + s("row_count") + "cd0100" + s("clusters") +
                              "03" + s("seed") + "00";
  ov::test::check(kMethod, {
      {dataset("81" + s("SyntheticGraph") + "93" "0a" "ccc8" "07"), dataset(kGraph107)},
      {dataset("81" "02" "83" "02" "07" "00" "0a" "01" "ccc8"), dataset(kGraph107)},
      {dataset(s("SyntheticGraph")), err("invalid type: unit variant, expected struct variant")},
      {dataset("81" + s("SyntheticGraph") + "01"), err("invalid type: integer `1`, expected struct variant")},
      {dataset("81" + s("SyntheticGraph") + "92" "0a" "ccc8"),
       err("invalid length 2, expected struct variant VizDatasetSource::SyntheticGraph with 3 elements")},
      {dataset("81" + s("SyntheticGraph") + "94" "0a" "ccc8" "07" "07"), err("invalid length 4, expected 3 elements in sequence")},
      {dataset("81" + s("SyntheticGraph") + "82" + s("node_count") + "0a" + s("seed") + "07"),
       err("missing field `edge_count`")},
      {dataset("81" + s("SyntheticScatterClusters") + "84" + s("row_count") + "cd0100" + s("clusters") + "03" +
               s("seed") + "00" + s("spread") + "cb3ff0000000000000"),
       dataset(scatter)},
      {dataset("81" + s("SyntheticScatterClusters") + "93" "cd0100" "cf0000000100000000" "00"),
       err("invalid value: integer `4294967296`, expected u32")},
      {dataset("81" + s("SyntheticScatterClusters") + "91" "01"),
       err("invalid length 1, expected struct variant VizDatasetSource::SyntheticScatterClusters with 3 elements")},
      {dataset("81" + s("InlineColumns") + "90"),
       err("invalid length 0, expected struct variant VizDatasetSource::InlineColumns with 1 element")},
      {dataset("81" "03" "c0"), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {dataset("81" + s("Synthetic") + "80"),
       err("unknown variant `Synthetic`, expected one of `InlineColumns`, `SyntheticScatterClusters`, `SyntheticGraph`")},
  });
}

TEST(ModalityVizParams, InlineColumns) {
  const auto columns = [](const std::string& map) {
    return render(request_map("80", "81" + s("InlineColumns") + "81" + s("columns") + map));
  };
  const std::string f64_3 = "81" + s("F64") + "91" + d(3.0);
  const std::string utf8_ab = "81" + s("Utf8") + "92" + s("a") + s("b");
  ov::test::check(kMethod, {
      // Names ascend by their bytes, a prefix first; the later of two equal names wins.
      {columns("83" + s("yb") + utf8_ab + s("y") + f64_3 + s("x") + "81" + s("F64") + "90"),
       columns("83" + s("x") + "81" + s("F64") + "90" + s("y") + f64_3 + s("yb") + utf8_ab)},
      {columns("82" + s("x") + f64_3 + s("x") + utf8_ab), columns("81" + s("x") + utf8_ab)},
      {columns("80"), columns("80")},
      // Integers and singles become doubles; NaN and infinities are kept bit for bit.
      {columns("81" + s("x") + "81" + s("F64") + "9103"), columns("81" + s("x") + f64_3)},
      {columns("81" + s("x") + "81" + s("F64") + "93" "ca3e800000" "cb7ff8000000000001" "cbfff0000000000000"),
       columns("81" + s("x") + "81" + s("F64") + "93" + d(0.25) + "cb7ff8000000000001" "cbfff0000000000000")},
      {columns("81" + s("x") + "81" "01" "91c403616263"), columns("81" + s("x") + "81" + s("Utf8") + "91" + s("abc"))},
      {columns("81" "c401" "78" + f64_3), columns("81" + s("x") + f64_3)},
      {columns("81" + s("x") + "81" + s("F64") + "92" "d3fffffffffffffffd" "cfffffffffffffffff"),
       columns("81" + s("x") + "81" + s("F64") + "92" + d(-3.0) + "cb43f0000000000000")},
      // Refusals of the map, the names, the variants and the lists.
      {columns("90"), err("invalid type: sequence, expected a map")},
      {render(request_map("80", "81" + s("InlineColumns") + "82" + s("columns") + "80" + s("columns") + "80")),
       err("duplicate field `columns`")},
      {render(request_map("80", "81" + s("InlineColumns") + "82" "01" "c3" "00" "80")),
       render(request_map("80", "81" + s("InlineColumns") + "81" + s("columns") + "80"))},
      {columns("81" "01" + f64_3), err("invalid type: integer `1`, expected a string")},
      {columns("81" + s("x") + s("F64")), err("invalid type: unit variant, expected newtype variant")},
      {columns("81" + s("x") + "81" + s("F64") + "80"), err("invalid type: map, expected a sequence")},
      {columns("81" + s("x") + "81" + s("F64") + "91" + s("1")), err("invalid type: string \"1\", expected f64")},
      {columns("81" + s("x") + "81" + s("Utf8") + "9101"), err("invalid type: integer `1`, expected a string")},
      {columns("81" + s("x") + "81" + s("I64") + "90"), err("unknown variant `I64`, expected `F64` or `Utf8`")},
      {columns("81" + s("x") + "81" "02" "90"), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
  });
}

TEST(ModalityVizParams, SpecJson) {
  const auto spec = [](const std::string& json) { return render(request_map(json, "c0")); };
  ov::test::check(kMethod, {
      // Keys ascend by their bytes; the later duplicate wins; NaN becomes nil.
      {spec("83" + s("b") + "01" + s("a") + "02" + s("ab") + "03"), spec("83" + s("a") + "02" + s("ab") + "03" + s("b") + "01")},
      {spec("82" + s("k") + "01" + s("k") + "02"), spec("81" + s("k") + "02")},
      {spec("81" + s("k") + "cb7ff8000000000000"), spec("81" + s("k") + "c0")},
      {spec("92" "ca7f800000" "ca3f800000"), spec("92" "c0" + d(1.0))},
      {spec("d005"), spec("05")},
      {spec("d3ffffffffffffffff"), spec("ff")},
      {spec("cfffffffffffffffff"), spec("cfffffffffffffffff")},
      {spec("d38000000000000000"), spec("d38000000000000000")},
      {spec("d2ffff8000"), spec("d18000")},
      {spec("cbfff0000000000000"), spec("c0")},
      {spec("92" "c3" "c0"), spec("92" "c3" "c0")},
      {spec("82" + s("a") + "01" "c401" "62" "02"), spec("82" + s("a") + "01" + s("b") + "02")},
      {spec("81" + s("nested") + "81" + s("z") + "91" "80"), spec("81" + s("nested") + "81" + s("z") + "91" "80")},
      // Byte values, bin first keys and extensions are refused.
      {spec("c401" "00"), err("invalid type: byte array, expected any valid JSON value")},
      {spec("81" + s("k") + "c400"), err("invalid type: byte array, expected any valid JSON value")},
      {spec("81" "c401" "61" "01"), err("invalid type: byte array, expected a string key")},
      {spec("81" "01" "01"), err("invalid type: integer `1`, expected a string key")},
      {spec("81" + s("k") + "d40100"), err("invalid type: newtype struct, expected any valid JSON value")},
      {spec("82" + s("a") + "01" "c402" "c328" "02"), err("invalid value: byte array, expected a string")},
  });
}

}  // namespace
