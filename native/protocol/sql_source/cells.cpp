// SQL-source cells: nine typed values, adjacently tagged by "kind" and "value",
// in rows of at most 256 cells and row lists of at most 1024 rows. Every cell
// that exists satisfies its variant's check; the writer relies on it.
#include <cmath>

#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

bool bounded_text(Node& n, Ctx& c) {
  if (n.s.size() > kRecordByteLimit) return c.err.fail(std::string(kTextTooLong));
  return true;
}

bool finite_float(Node& n, Ctx& c) {
  if (!std::isfinite(n.f)) return c.err.fail(std::string(kFloatNotFinite));
  return true;
}

bool finite_vector(Node& n, Ctx& c) {
  if (n.kids.empty()) return c.err.fail(std::string(kVectorNotFinite));
  for (const Node& x : n.kids)
    if (!std::isfinite(x.f)) return c.err.fail(std::string(kVectorNotFinite));
  return true;
}

constexpr Type t_finite_f64{.k = K::F64, .check = &finite_float};
constexpr Type t_finite_vector{.k = K::List, .sub = &t_f32, .n = kVectorLimit, .check = &finite_vector};

constexpr Variant kCellVariants[] = {
    {"null", "Null"},
    {"int", "Int", Form::Newtype, &t_i64},
    {"finite_float", "FiniteFloat", Form::Newtype, &t_finite_f64},
    {"text", "Text", Form::Newtype, &t_sql_source_text},
    {"bool", "Bool", Form::Newtype, &t_bool},
    {"timestamp", "Timestamp", Form::Newtype, &t_i64},
    {"bytes", "Bytes", Form::Newtype, &t_record_bytes},
    {"json", "Json", Form::Newtype, &t_canonical_json_bytes},
    {"finite_vector", "FiniteVector", Form::Newtype, &t_finite_vector},
};

}  // namespace

constinit const Type t_sql_source_text{.k = K::Str, .check = &bounded_text};
constinit const Enum kSqlSourceCell{"SqlSourceCell", Repr::Adjacent, "kind", "value", kCellVariants,
                                    kEnumDenyUnknownKeys | kEnumTagIdentifier};
constinit const Type t_sql_source_cell{.k = K::Enum, .enm = &kSqlSourceCell};
constinit const Type t_sql_source_row{.k = K::List, .sub = &t_sql_source_cell, .n = kColumnLimit};
constinit const Type t_sql_source_rows{.k = K::List, .sub = &t_sql_source_row, .n = kRowLimit};

}  // namespace ov::protocol::sql_source
