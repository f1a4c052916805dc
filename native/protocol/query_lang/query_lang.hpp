// Query-language values shared by the UQL operations: the typed value of one
// named UQL parameter and the parameter map that carries them.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::query_lang {

// UqlValue: Str(text) | Num(f64) | Bool | Vector(list of f32) | List(list of
// LiteralValue), externally tagged as a one-entry map from the variant (name,
// or index 0 to 4) to its payload; written as 0x81, the name and the payload.
extern const codec::Enum kUqlValue;
extern const codec::Type t_uql_value;

// The named parameters of a UQL query: a map from name (text) to UqlValue.
// Only a map is accepted ("a map"); a name given again replaces the earlier
// value; the map is held and written in ascending byte order of the names.
extern const codec::Type t_uql_value_map;

// A list of 32-bit floats: an array of numbers of any integer or float form,
// each rounded to the nearest single (beyond the single range: the infinity of
// that sign); written as an array of float 32 values.
extern const codec::Type t_f32_list;

}  // namespace ov::protocol::query_lang
