// Literal values of query payloads and UQL parameters, and slice ranges.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Enum kScalarLiteral;   // Str(text) | Num(f64) | Bool(bool), externally tagged
extern const codec::Enum kUqlParamValue;   // ScalarLiteral's three, Vector(list of f32), List(list of ScalarLiteral)
extern const codec::Type t_scalar_literal;
extern const codec::Type t_uql_param_value;
extern const codec::Type t_uql_params;     // ordered map from parameter name to UqlParamValue
extern const codec::Type t_slice_range;    // (start, end) of u64, written as a two-element array
extern const codec::Enum kFinality;        // final_only | include_provisional

}  // namespace ov::protocol
