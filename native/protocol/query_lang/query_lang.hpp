// Query-language values and the records other domains embed: the UQL request
// with its named parameter values, typed query parameters, why-not records, the
// list paging query and the market scan filter.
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
// `Uql` and the transactional `TxnUql` both carry it as `params`.
extern const codec::Type t_uql_value_map;

// A list of 32-bit floats: an array of numbers of any integer or float form,
// each rounded to the nearest single (beyond the single range: the infinity of
// that sign); written as an array of float 32 values.
extern const codec::Type t_f32_list;

// The params of `Uql`: the query text and its parameter map (empty when absent).
extern const codec::Record kUql;

// TypedParam: a name and a TypedValue, adjacently tagged by "type" and "value":
// bool | int (i64) | text | iri | iri_list (at most 64 texts) | rational (a
// checked unit rational). Holders bound and read their own lists of them.
extern const codec::Enum kTypedValue;
extern const codec::Type t_typed_value;
extern const codec::Record kTypedParam;
extern const codec::Type t_typed_param;

// WhyNot: component_id, slot, and the optional forced objective and violation
// that kept the component out; lists hold at most 64.
extern const codec::Record kWhyNot;
extern const codec::Type t_why_not;
extern const codec::Type t_why_not_list;

// ListQuery: one page of a listing, the optional cursor `after` and `limit` (u32).
extern const codec::Record kListQuery;
extern const codec::Type t_list_query;

// ScanFilter: the optional criteria of a market signal scan.
extern const codec::Record kScanFilter;
extern const codec::Type t_scan_filter;

}  // namespace ov::protocol::query_lang
