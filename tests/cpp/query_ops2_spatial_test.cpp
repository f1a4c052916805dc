// Spatial operators (scan, reprojection, geometric operations) and the nine
// spatial predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Alias for the operator type; the SpatialScan, Reproject and SpatialOp cases in this file are all
// checked against it.
const Type& t_op = q::t_op;
// Alias for the predicate type that the two predicate tests check against.
const Type& t_pred = q::t_predicate;

// Builds the expected encoding of a list of doubles: A of the element count, then the F64 piece
// for each value in the order given. For example, f64s({0, 1, 2, 3}) is A(4) followed by four F64
// pieces.
std::string f64s(std::initializer_list<double> xs) {
  std::string out = A(xs.size());
  // The values are appended unchanged, so a NaN passed in appears as-is in the expected bytes,
  // which the "nan kept" case relies on.
  for (double x : xs) out += F64(x);
  return out;
}

// SpatialScan can arrive as a map, as a two-element sequence of layer then bbox, or under variant
// index 22. Each accepted case expects the map form with layer first. The bbox must hold exactly
// four numbers. Integer bounds are accepted and come back as the four doubles in box.
TEST(QueryOps2Spatial, ScanAndBoundingBox) {
  // A NaN first coordinate is expected to survive, so the bbox elements are not range-checked.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The four-double bbox that most accepted cases expect back.
  const std::string box = f64s({0, 1, 2, 3});
  // The expected written form puts layer before bbox. The "extra key dropped" case sends bbox
  // first and adds an unknown srid key, yet expects this same output. So the output field order is
  // fixed and unknown keys are discarded.
  const std::string scan = tagged("SpatialScan", map({{S("layer"), S("roads")}, {S("bbox"), box}}));
  // The two bad lengths give different messages: 3 reports "an array of length 4", while 5 reports
  // "4 elements in sequence". A one-element body is rejected against the variant's two fields. An
  // empty map reports layer as missing before bbox.
  check_all(t_op, {
      {"integer bounds", tagged("SpatialScan", map({{S("layer"), S("roads")}, {S("bbox"), arr({U(0), U(1), I(2), U(3)})}})),
       ok(scan)},
      {"array form", tagged("SpatialScan", arr({S("roads"), box})), ok(scan)},
      {"index 22", map({{U(22), arr({S("roads"), box})}}), ok(scan)},
      {"nan kept", tagged("SpatialScan", arr({S(""), f64s({nan, 1, 2, 3})})),
       ok(tagged("SpatialScan", map({{S("layer"), S("")}, {S("bbox"), f64s({nan, 1, 2, 3})}})))},
      {"three numbers", tagged("SpatialScan", arr({S("r"), arr({U(0), U(1), U(2)})})),
       err("invalid length 3, expected an array of length 4")},
      {"five numbers", tagged("SpatialScan", arr({S("r"), arr({U(0), U(1), U(2), U(3), U(4)})})),
       err("invalid length 5, expected 4 elements in sequence")},
      {"box as map", tagged("SpatialScan", arr({S("r"), H("80")})), err("invalid type: map, expected an array of length 4")},
      {"text element", tagged("SpatialScan", arr({S("r"), arr({U(0), S("x"), U(2), U(3)})})),
       err("invalid type: string \"x\", expected f64")},
      {"neither field", tagged("SpatialScan", H("80")), err("missing field `layer`")},
      {"extra key dropped", tagged("SpatialScan", map({{S("bbox"), box}, {S("srid"), U(4326)}, {S("layer"), S("roads")}})), ok(scan)},
      {"short body", tagged("SpatialScan", arr({S("r")})), err("invalid length 1, expected struct variant Op::SpatialScan with 2 elements")},
  });
}

// to_epsg is required and from_epsg is optional. An absent from_epsg and a trailing nil both
// produce the same output. EPSG codes are checked as u32.
TEST(QueryOps2Spatial, Reproject) {
  // The written form always carries a from_epsg key, set to kNil when no source code was given.
  const std::string to_only = tagged("Reproject", map({{S("to_epsg"), U(3857)}, {S("from_epsg"), kNil}}));
  // Range checks: 4294967295 is accepted, while 4294967296 and -1 are rejected. A float is
  // rejected even when it is integral, such as 1.0. Codes in other integer encodings are accepted
  // and written back in the plain form. A second from_epsg is a duplicate even when the first one
  // was nil.
  check_all(t_op, {
      {"map with to only", tagged("Reproject", map({{S("to_epsg"), U(3857)}})), ok(to_only)},
      {"sequence of one", tagged("Reproject", arr({U(3857)})), ok(to_only)},
      {"sequence with nil", tagged("Reproject", arr({U(3857), kNil})), ok(to_only)},
      {"both", tagged("Reproject", arr({U(3857), U(4326)})),
       ok(tagged("Reproject", map({{S("to_epsg"), U(3857)}, {S("from_epsg"), U(4326)}})))},
      {"empty sequence", tagged("Reproject", H("90")), err("invalid length 0, expected struct variant Op::Reproject with 2 elements")},
      {"three elements", tagged("Reproject", arr({U(1), U(2), U(3)})), err("invalid length 3, expected 2 elements in sequence")},
      {"largest code", tagged("Reproject", arr({U(4294967295)})),
       ok(tagged("Reproject", map({{S("to_epsg"), U(4294967295)}, {S("from_epsg"), kNil}})))},
      {"code too big", tagged("Reproject", arr({U(4294967296)})), err("invalid value: integer `4294967296`, expected u32")},
      {"negative code", tagged("Reproject", arr({I(-1)})), err("invalid value: integer `-1`, expected u32")},
      {"code in a signed form", tagged("Reproject", arr({H("d2 00 00 10 e6"), H("d1 0f 11")})),
       ok(tagged("Reproject", map({{S("to_epsg"), U(4326)}, {S("from_epsg"), U(3857)}})))},
      {"float code", tagged("Reproject", arr({F64(1)})), err("invalid type: floating point `1.0`, expected u32")},
      {"from twice after nil", tagged("Reproject", map({{S("from_epsg"), kNil}, {S("from_epsg"), U(1)}})),
       err("duplicate field `from_epsg`")},
      {"to missing", tagged("Reproject", map({{S("from_epsg"), U(1)}})), err("missing field `to_epsg`")},
  });
}

// The spatial operation kind has seven variants. ConvexHull and Centroid are unit variants: they
// accept a bare name, a map to nil, a map to an empty map, or an index. The others need a body.
TEST(QueryOps2Spatial, GeometricOperations) {
  const Type& t = q::t_spatial_op_kind;
  // The variant list in declaration order, which the index cases follow. Index 1 is ConvexHull, 3
  // is Centroid and 6 is Difference, and 7 is out of range.
  const std::string seven = "one of `Buffer`, `ConvexHull`, `Simplify`, `Centroid`, `Union`, `Intersection`, `Difference`";
  // Variant names are case-sensitive, so "buffer" is unknown. A map with two entries is rejected.
  // Buffer's distance is an f64, so an integer 5 is converted. Simplify and Difference given as
  // sequences are written as maps with tolerance and wkt fields.
  check_all(t, {
      {"hull as text", S("ConvexHull"), ok(S("ConvexHull"))},
      {"hull to nil", map({{S("ConvexHull"), kNil}}), ok(S("ConvexHull"))},
      {"hull to empty map", map({{S("ConvexHull"), H("80")}}), ok(S("ConvexHull"))},
      {"hull by index", map({{U(1), kNil}}), ok(S("ConvexHull"))},
      {"hull to 5", map({{S("ConvexHull"), U(5)}}), err("invalid type: integer `5`, expected unit")},
      {"centroid", map({{U(3), H("80")}}), ok(S("Centroid"))},
      {"buffer as text", S("Buffer"), err("invalid type: unit variant, expected struct variant")},
      {"buffer to 5", map({{S("Buffer"), U(5)}}), err("invalid type: integer `5`, expected struct variant")},
      {"buffer distance 5", map({{S("Buffer"), map({{S("distance"), U(5)}})}}),
       ok(H("81 a6") + "Buffer" + H("81 a8") + "distance" + H("cb 40 14 00 00 00 00 00 00"))},
      {"buffer two numbers", map({{S("Buffer"), arr({U(1), U(2)})}}), err("invalid length 2, expected 1 element in sequence")},
      {"buffer empty", map({{S("Buffer"), H("90")}}), err("invalid length 0, expected struct variant SpatialOpKind::Buffer with 1 element")},
      {"distance twice", map({{S("Buffer"), map({{S("distance"), U(1)}, {S("distance"), U(2)}})}}), err("duplicate field `distance`")},
      {"distance text", map({{S("Buffer"), arr({S("1")})}}), err("invalid type: string \"1\", expected f64")},
      {"simplify", map({{S("Simplify"), arr({F64(0.5)})}}), ok(map({{S("Simplify"), map({{S("tolerance"), F64(0.5)}})}}))},
      {"union empty map", map({{S("Union"), H("80")}}), err("missing field `wkt`")},
      {"difference", map({{U(6), texts({"POINT(0 0)"})}}), ok(map({{S("Difference"), map({{S("wkt"), S("POINT(0 0)")}})}}))},
      {"intersection wkt not text", map({{S("Intersection"), arr({U(1)})}}), err("invalid type: integer `1`, expected a string")},
      {"two entries", map({{S("ConvexHull"), kNil}, {S("Centroid"), kNil}}), err("invalid value: map, expected map with a single key")},
      {"integer", U(1), err("invalid type: integer `1`, expected string or map")},
      {"nil", kNil, err("invalid type: unit value, expected string or map")},
      {"index 7", map({{U(7), kNil}}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {"other case", map({{S("buffer"), arr({U(1)})}}), err("unknown variant `buffer`, expected " + seven)},
  });
  // SpatialOp holds the kind under a field named kind. A one-element sequence body is accepted and
  // written back as that map.
  check(t_op, {"operator", tagged("SpatialOp", arr({S("Centroid")})), ok(tagged("SpatialOp", map({{S("kind"), S("Centroid")}})))});
}

// Full expected bytes for two predicates. The fields are written as column, wkt and then distance.
// The integer distance 250 comes back in f64 form, since distance is checked as f64.
TEST(QueryOps2Spatial, PredicatesWorkedBytes) {
  check_all(t_pred, {
      {"dwithin", tagged("SpatialDWithin", map({{S("column"), S("g")}, {S("wkt"), S("POINT(0 0)")}, {S("distance"), U(250)}})),
       ok(H("81 ae 53 70 61 74 69 61 6c 44 57 69 74 68 69 6e 83 a6 63 6f 6c 75 6d 6e a1 67 a3 77 6b 74 aa 50 4f 49 4e 54 28 30 20 30 29"
            " a8 64 69 73 74 61 6e 63 65 cb 40 6f 40 00 00 00 00 00"))},
      {"within from a sequence", tagged("SpatialWithin", texts({"g", "POINT(0 0)"})),
       ok(H("81 ad") + "SpatialWithin" + H("82 a6") + "column" + H("a1 67 a3") + "wkt" + H("aa") + "POINT(0 0)")},
  });
}

// Eight predicates share a two-field body of column and wkt. SpatialDWithin adds a required f64
// distance.
TEST(QueryOps2Spatial, PredicateBodies) {
  const double inf = std::numeric_limits<double>::infinity();
  // The names looped over below. Index 11 decodes to SpatialWithin and index 19 to
  // SpatialDisjoint.
  const char* const two_field[] = {"SpatialWithin",  "SpatialContains", "SpatialCovers", "SpatialTouches",
                                   "SpatialCrosses", "SpatialOverlaps", "SpatialEquals", "SpatialDisjoint"};
  // Each two-field predicate runs the same six cases. Only the short-sequence message names the
  // variant.
  for (const char* name : two_field) {
    // The expected output puts column before wkt, whichever order the input used.
    const std::string written = tagged(name, map({{S("column"), S("c")}, {S("wkt"), S("w")}}));
    // The message embeds the variant name, for example "Pred::SpatialCovers with 2 elements".
    const std::string want_short = std::string("invalid length 1, expected struct variant Pred::") + name + " with 2 elements";
    // "distance ignored" shows that an unknown distance key and an unknown integer key 2 are both
    // dropped. Integer keys 0 and 1 select column and wkt.
    check_all(t_pred, {
        {name, tagged(name, map({{S("wkt"), S("w")}, {S("column"), S("c")}})), ok(written)},
        {"distance ignored", tagged(name, map({{S("column"), S("c")}, {S("wkt"), S("w")}, {S("distance"), U(1)}, {U(2), U(1)}})),
         ok(written)},
        {"by position", tagged(name, map({{U(1), S("w")}, {U(0), S("c")}})), ok(written)},
        {"short", tagged(name, texts({"c"})), err(want_short)},
        {"long", tagged(name, texts({"c", "w", "x"})), err("invalid length 3, expected 2 elements in sequence")},
        {"neither field", tagged(name, H("80")), err("missing field `column`")},
    });
  }
  // DWithin's distance accepts infinity and a float32 value, which is widened to the same f64. The
  // distance is required, and the sequence form must have exactly three elements. wkt must be
  // text. Binary is accepted in place of text only when it is valid UTF-8, as the column case
  // shows. Naming a field once by name and once by index counts as a duplicate.
  check_all(t_pred, {
      {"index 11", map({{U(11), texts({"", ""})}}), ok(tagged("SpatialWithin", map({{S("column"), H("a0")}, {S("wkt"), H("a0")}})))},
      {"index 19", map({{U(19), texts({"c", "w"})}}), ok(tagged("SpatialDisjoint", map({{S("column"), S("c")}, {S("wkt"), S("w")}})))},
      {"dwithin infinite distance", tagged("SpatialDWithin", arr({S("c"), S("w"), F64(inf)})),
       ok(tagged("SpatialDWithin", map({{S("column"), S("c")}, {S("wkt"), S("w")}, {S("distance"), H("cb 7f f0 00 00 00 00 00 00")}})))},
      {"dwithin float32 distance", tagged("SpatialDWithin", arr({S("c"), S("w"), F32(-0.5f)})),
       ok(tagged("SpatialDWithin", map({{S("column"), S("c")}, {S("wkt"), S("w")}, {S("distance"), F64(-0.5)}})))},
      {"dwithin without distance", tagged("SpatialDWithin", map({{S("column"), S("c")}, {S("wkt"), S("w")}})),
       err("missing field `distance`")},
      {"dwithin two elements", tagged("SpatialDWithin", texts({"c", "w"})),
       err("invalid length 2, expected struct variant Pred::SpatialDWithin with 3 elements")},
      {"dwithin four elements", tagged("SpatialDWithin", arr({S("c"), S("w"), U(1), U(1)})),
       err("invalid length 4, expected 3 elements in sequence")},
      {"distance text", tagged("SpatialDWithin", arr({S("c"), S("w"), S("1")})), err("invalid type: string \"1\", expected f64")},
      {"wkt integer", tagged("SpatialWithin", arr({S("c"), U(1)})), err("invalid type: integer `1`, expected a string")},
      {"wkt bad utf-8 bin", tagged("SpatialWithin", arr({S("c"), B("\xff")})), err("invalid value: byte array, expected a string")},
      {"column as utf-8 bin", tagged("SpatialWithin", arr({B("c"), S("anything")})),
       ok(tagged("SpatialWithin", map({{S("column"), S("c")}, {S("wkt"), S("anything")}})))},
      {"column twice", tagged("SpatialWithin", map({{S("column"), S("a")}, {U(0), S("b")}})), err("duplicate field `column`")},
      {"float key", tagged("SpatialWithin", map({{F64(0), S("a")}})), err("invalid type: floating point `0.0`, expected field identifier")},
      {"bare name", S("SpatialWithin"), err("invalid type: unit variant, expected struct variant")},
  });
}

}  // namespace
