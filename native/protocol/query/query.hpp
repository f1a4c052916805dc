// The query algebra: plans of operators, their predicates and literal values.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::query {

extern const codec::Type t_literal_value;       // LiteralValue
extern const codec::Type t_literal_value_list;  // list of LiteralValue
extern const codec::Type t_predicate;           // Predicate
extern const codec::Type t_op;                  // Op
extern const codec::Type t_plan;                // Plan

}  // namespace ov::protocol::query
