// Tensor operators: a scan of a layer, and one tensor operation (a slice by
// index ranges, a reduction along an axis, or an elementwise operation with a
// scalar). Nothing is computed; the ranges are not related to one another.
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Variant kReduceKinds[] = {{"Sum"}, {"Mean"}, {"Max"}, {"Min"}};
constexpr Variant kBinaryOpKinds[] = {{"Add"}, {"Sub"}, {"Mul"}, {"Div"}};

}  // namespace

constinit const Enum kTensorReduceKind{"TensorReduceKind", Repr::External, {}, {}, kReduceKinds};
constinit const Enum kTensorBinaryOpKind{"TensorBinaryOpKind", Repr::External, {}, {}, kBinaryOpKinds};
constinit const Type t_tensor_reduce_kind{.k = K::Enum, .enm = &kTensorReduceKind};
constinit const Type t_tensor_binary_op_kind{.k = K::Enum, .enm = &kTensorBinaryOpKind};

namespace {

// A range is a pair of unsigned numbers given as a two-element sequence.
constexpr const Type* kPair[] = {&t_usize, &t_usize};
constexpr Type t_range{K::Tuple, nullptr, 0, {}, nullptr, nullptr, kPair};
constexpr Type t_ranges{K::List, &t_range};

constexpr Field kSliceFields[] = {{"ranges", &t_ranges}};
constexpr Field kReduceFields[] = {{"axis", &t_usize}, {"kind", &t_tensor_reduce_kind}};
constexpr Field kElementwiseFields[] = {{"op", &t_tensor_binary_op_kind}, {"scalar", &t_f64}};
constexpr Record kSlice{"Slice", "TensorOpKind", kSliceFields, kLenient};
constexpr Record kReduce{"Reduce", "TensorOpKind", kReduceFields, kLenient};
constexpr Record kElementwise{"Elementwise", "TensorOpKind", kElementwiseFields, kLenient};
constexpr Variant kOpKinds[] = {
    {"Slice", {}, Form::Struct, nullptr, &kSlice},
    {"Reduce", {}, Form::Struct, nullptr, &kReduce},
    {"Elementwise", {}, Form::Struct, nullptr, &kElementwise},
};

}  // namespace

constinit const Enum kTensorOpKind{"TensorOpKind", Repr::External, {}, {}, kOpKinds};
constinit const Type t_tensor_op_kind{.k = K::Enum, .enm = &kTensorOpKind};

namespace {
constexpr Field kTensorScanFields[] = {{"layer", &t_str}};
constexpr Field kTensorOpFields[] = {{"kind", &t_tensor_op_kind}};
}  // namespace

constinit const Record kOpTensorScan{"TensorScan", "Op", kTensorScanFields, kLenient};
constinit const Record kOpTensorOp{"TensorOp", "Op", kTensorOpFields, kLenient};

}  // namespace ov::protocol::query
