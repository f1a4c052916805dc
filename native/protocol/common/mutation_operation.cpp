/*
 * Builds the schema of one mutation operation: a u32 ordinal, a request surface enum, a mutation
 * domain enum and the method, in that field order.
 */
#include "protocol/common/mutation_operation.hpp"

#include "protocol/method.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {

constexpr Variant kSurfaces[] = {{"graph"}, {"transaction"}, {"query"}, {"rdf"},
                                 {"lifecycle"}, {"job"}, {"broker"}, {"other"}};
// broker and lifecycle also name surfaces, but the two enums are separate types, so the same text
// decodes as a different enum depending on the field it sits in.
constexpr Variant kDomains[] = {
    {"graph_rows"}, {"graph_snapshot"}, {"rdf_dataset"}, {"sql_catalog"}, {"blob_store"},
    {"kv_store"}, {"time_series"}, {"analytics_job"}, {"semantic_index"}, {"broker"},
    {"cross_modal"}, {"multi_graph"}, {"lifecycle"}, {"control_plane"}};
constexpr Type t_surface{K::Enum, nullptr, 0, {}, nullptr, &kRequestSurface};
constexpr Type t_domain{K::Enum, nullptr, 0, {}, nullptr, &kMutationDomain};

// Declaration order is the written order, and method reuses the t_method schema, which is why
// protocol/method.hpp is included.
constexpr Field kFields[] = {
    {"ordinal", &t_u32},
    {"surface", &t_surface},
    {"domain", &t_domain},
    {"method", &t_method},
};

}  // namespace

constinit const Enum kRequestSurface{"RequestSurface", Repr::External, {}, {}, kSurfaces};
constinit const Enum kMutationDomain{"MutationDomain", Repr::External, {}, {}, kDomains};
constinit const Record kMutationOperation{"MutationOperation", {}, kFields};
constinit const Type t_mutation_operation{K::Record, nullptr, 0, {}, &kMutationOperation};

}  // namespace ov::protocol
