// Parameters of the query-language, view and plan-carrying operations.
//
// Every record is a struct variant of Method: read from a map only (never from
// the sequence of its values), keys by name (str or bin) or by field index,
// unknown keys refused, and written with all its fields in declaration order.
// Query, mapping, name and graph texts are carried verbatim: nothing parses,
// plans or runs them. Operations that share a params shape share one field
// table, with one record per operation so that each refusal names it.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::query_lang {

// Query texts in a foreign language (text_queries.cpp).
extern const codec::Record kSql, kCypherQuery, kGraphQl, kNlQuery;
// SPARQL queries, plain and over a virtual graph (sparql.cpp).
extern const codec::Record kSparql, kSparqlVirtual;
// Planned and materialized views (views.cpp).
extern const codec::Record kPlanMatViewDefine, kCreateMatView, kRecomputeMaterialization;
// The name-only params { name }: views, continuous queries and triggers (views.cpp).
extern const codec::Record kGetMatView, kRefreshMatView, kPlanMatViewGet, kPlanMatViewRefresh,
    kPlanMatViewDrop, kReadContinuousQuery, kDropContinuousQuery, kDropTrigger;
// The params { plan } of the plan-carrying operations (plan_requests.cpp).
extern const codec::Record kUnifiedQuery, kExplainPlan, kExplainProvenance, kExplainPolicy;

}  // namespace ov::protocol::query_lang
