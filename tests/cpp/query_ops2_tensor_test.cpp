// Tensor operators: scans, slices, reductions and elementwise operations.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "operator_cases.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace {

using namespace ov::codec;
using namespace ov::codec::testing;
namespace q = ov::protocol::query;

// Alias for the operator type used by WorkedBytes.
const Type& t_op = q::t_op;

// Wraps an already encoded kind body under TensorOp's kind field. Inputs and expected outputs are
// built the same way.
std::string tensor_op(std::string kind) { return tagged("TensorOp", map({{S("kind"), std::move(kind)}})); }
// Builds a Slice body from an already encoded ranges list.
std::string slice(std::string ranges) { return tagged("Slice", map({{S("ranges"), std::move(ranges)}})); }

// Full expected bytes for the tensor operators. Reduce writes axis and then kind. Elementwise
// given as a sequence writes op and then scalar, with the integer 2 in f64 form. TensorScan also
// decodes from variant index 25, and an empty layer string is kept.
TEST(QueryOps2Tensor, WorkedBytes) {
  check_all(t_op, {
      {"reduce", tensor_op(tagged("Reduce", map({{S("axis"), U(1)}, {S("kind"), S("Mean")}}))),
       ok(H("81 a8") + "TensorOp" + H("81 a4") + "kind" + H("81 a6") + "Reduce" + H("82 a4") + "axis" + H("01 a4") + "kind" + H("a4") + "Mean")},
      {"slice", tensor_op(slice(arr({arr({U(0), U(10)}), arr({U(2), U(3)})}))),
       ok(H("81 a8") + "TensorOp" + H("81 a4") + "kind" + H("81 a5") + "Slice" + H("81 a6") + "ranges" + H("92 92 00 0a 92 02 03"))},
      {"elementwise", tensor_op(tagged("Elementwise", arr({S("Mul"), U(2)}))),
       ok(H("81 a8") + "TensorOp" + H("81 a4") + "kind" + H("81 ab") + "Elementwise" + H("82 a2") + "op" + H("a3") + "Mul" + H("a6") +
          "scalar" + H("cb 40 00 00 00 00 00 00 00"))},
      {"scan", tagged("TensorScan", texts({"x"})), ok(H("81 aa") + "TensorScan" + H("81 a5") + "layer" + H("a1") + "x")},
      {"scan empty layer", tagged("TensorScan", map({{S("layer"), S("")}})), ok(tagged("TensorScan", map({{S("layer"), H("a0")}})))},
      {"scan by index", map({{U(25), texts({"x"})}}), ok(tagged("TensorScan", map({{S("layer"), S("x")}})))},
      {"op missing kind", tagged("TensorOp", H("80")), err("missing field `kind`")},
      {"op empty body", tagged("TensorOp", H("90")), err("invalid length 0, expected struct variant Op::TensorOp with 1 element")},
  });
}

// The tensor operation kind has three struct variants: Slice, Reduce and Elementwise, at indexes 0
// to 2. "reduce by indexes" uses index 1 for Reduce, with inner keys 0 and 1 for axis and kind
// given in reverse order. A variant name sent as bytes is accepted. An invalid UTF-8 byte in the
// name shows up as the replacement character in the error. axis must be a usize, and Elementwise
// accepts only the four listed ops.
TEST(QueryOps2Tensor, OperationKinds) {
  const Type& t = q::t_tensor_op_kind;
  // The expected form for every accepted Reduce case, including the one whose extra keep key is
  // dropped.
  const std::string reduce_sum = tagged("Reduce", map({{S("axis"), U(0)}, {S("kind"), S("Sum")}}));
  check_all(t, {
      {"reduce map", reduce_sum, ok(reduce_sum)},
      {"reduce array", tagged("Reduce", arr({U(0), S("Sum")})), ok(reduce_sum)},
      {"reduce by indexes", map({{U(1), map({{U(1), S("Sum")}, {U(0), U(0)}})}}), ok(reduce_sum)},
      {"extra key lost", tagged("Reduce", map({{S("axis"), U(0)}, {S("kind"), S("Sum")}, {S("keep"), kTrue}})), ok(reduce_sum)},
      {"slice bare", S("Slice"), err("invalid type: unit variant, expected struct variant")},
      {"reduce kind as op kind", tagged("Sum", H("80")), err("unknown variant `Sum`, expected one of `Slice`, `Reduce`, `Elementwise`")},
      {"index 3", map({{U(3), H("80")}}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"bytes", B("Slice"), err("invalid type: byte array, expected string or map")},
      {"name as bytes", map({{B("Slice"), arr({H("90")})}}), ok(slice(H("90")))},
      {"name of invalid utf-8", map({{B("Sl\xff" "ce"), H("80")}}),
       err("unknown variant `Sl\xEF\xBF\xBD" "ce`, expected one of `Slice`, `Reduce`, `Elementwise`")},
      {"nil", kNil, err("invalid type: unit value, expected string or map")},
      {"nil body", tagged("Slice", kNil), err("invalid type: unit value, expected struct variant")},
      {"axis -1", tagged("Reduce", arr({I(-1), S("Sum")})), err("invalid value: integer `-1`, expected usize")},
      {"axis 1.0", tagged("Reduce", arr({F64(1), S("Sum")})), err("invalid type: floating point `1.0`, expected usize")},
      {"reduce empty map", tagged("Reduce", H("80")), err("missing field `axis`")},
      {"elementwise scalar only", tagged("Elementwise", map({{S("scalar"), U(1)}})), err("missing field `op`")},
      {"elementwise one element", tagged("Elementwise", arr({S("Add")})),
       err("invalid length 1, expected struct variant TensorOpKind::Elementwise with 2 elements")},
      {"elementwise three elements", tagged("Elementwise", arr({S("Add"), U(1), U(1)})),
       err("invalid length 3, expected 2 elements in sequence")},
      {"slice two elements", tagged("Slice", arr({H("90"), H("90")})), err("invalid length 2, expected 1 element in sequence")},
      {"scalar integer", tagged("Elementwise", arr({S("Add"), U(1)})),
       ok(tagged("Elementwise", map({{S("op"), S("Add")}, {S("scalar"), H("cb 3f f0 00 00 00 00 00 00")}})))},
      {"op pow", tagged("Elementwise", arr({S("Pow"), U(1)})), err("unknown variant `Pow`, expected one of `Add`, `Sub`, `Mul`, `Div`")},
      {"axis twice", tagged("Reduce", map({{S("axis"), U(0)}, {U(0), U(1)}})), err("duplicate field `axis`")},
  });
}

// The reduction kind has four unit variants, with Max at index 2 and index 4 out of range. The
// index must arrive in the plain form: the same small index in the 32-bit unsigned encoding is
// rejected as not a variant identifier.
TEST(QueryOps2Tensor, ReductionKinds) {
  const Type& t = q::t_tensor_reduce_kind;
  check_all(t, {
      {"text", S("Max"), ok(S("Max"))},
      {"to nil", map({{S("Max"), kNil}}), ok(S("Max"))},
      {"to empty map", map({{S("Max"), H("80")}}), ok(S("Max"))},
      {"index to nil", map({{U(2), kNil}}), ok(S("Max"))},
      {"to 1", map({{S("Max"), U(1)}}), err("invalid type: integer `1`, expected unit")},
      {"bare integer", U(2), err("invalid type: integer `2`, expected string or map")},
      {"median", S("Median"), err("unknown variant `Median`, expected one of `Sum`, `Mean`, `Max`, `Min`")},
      {"index 4", map({{U(4), kNil}}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {"uint 32 index", map({{H("ce 00 00 00 01"), kNil}}), err("invalid type: integer `1`, expected variant identifier")},
  });
  // The binary op kind is a unit enum. Index 3 with an empty map gives Div, while a sequence body
  // is rejected because a unit is expected.
  check_all(q::t_tensor_binary_op_kind, {
      {"div by index", map({{U(3), H("80")}}), ok(S("Div"))},
      {"to a sequence", map({{S("Add"), H("90")}}), err("invalid type: sequence, expected unit")},
  });
}

// Each range must be a pair of usize values. A descending pair is kept without reordering, and an
// empty ranges list is accepted. Non-negative values in signed encodings are accepted and written
// in the plain form. A triple, a single number or a bare integer is rejected.
TEST(QueryOps2Tensor, Ranges) {
  const Type& t = q::t_tensor_op_kind;
  check_all(t, {
      {"empty", slice(H("90")), ok(H("81 a5") + "Slice" + H("81 a6") + "ranges" + H("90"))},
      {"descending pair kept", slice(arr({arr({U(10), U(0)})})), ok(slice(arr({arr({U(10), U(0)})})))},
      {"three numbers", slice(arr({arr({U(0), U(10), U(2)})})), err("invalid length 3, expected 2 elements in sequence")},
      {"one number", slice(arr({arr({U(0)})})), err("invalid length 1, expected a tuple of size 2")},
      {"not a pair", slice(arr({U(5)})), err("invalid type: integer `5`, expected a tuple of size 2")},
      {"negative", slice(arr({arr({U(0), I(-2)})})), err("invalid value: integer `-2`, expected usize")},
      {"signed forms", slice(arr({arr({H("d0 00"), H("d3 00 00 00 00 00 00 00 07")})})), ok(slice(arr({arr({U(0), U(7)})})))},
      {"text number", slice(arr({arr({S("0"), U(1)})})), err("invalid type: string \"0\", expected usize")},
      {"not a list", slice(H("80")), err("invalid type: map, expected a sequence")},
  });
}

}  // namespace
