// The store families (domains) and request families (surfaces) of mutation
// operations, and the operation record that names them with its `Method`.
#include "protocol/method.hpp"
#include "protocol/mutation/mutation.hpp"

namespace ov::protocol::mutation {

using namespace ov::codec;

namespace {

constexpr Variant kSurfaces[] = {{"graph", "Graph"},         {"transaction", "Transaction"}, {"query", "Query"},
                                 {"rdf", "Rdf"},             {"lifecycle", "Lifecycle"},     {"job", "Job"},
                                 {"broker", "Broker"},       {"other", "Other"}};

constexpr Variant kDomains[] = {
    {"graph_rows", "GraphRows"},         {"graph_snapshot", "GraphSnapshot"}, {"rdf_dataset", "RdfDataset"},
    {"sql_catalog", "SqlCatalog"},       {"blob_store", "BlobStore"},         {"kv_store", "KvStore"},
    {"time_series", "TimeSeries"},       {"analytics_job", "AnalyticsJob"},   {"semantic_index", "SemanticIndex"},
    {"broker", "Broker"},                {"cross_modal", "CrossModal"},       {"multi_graph", "MultiGraph"},
    {"lifecycle", "Lifecycle"},          {"control_plane", "ControlPlane"}};

constexpr Field kOperationFields[] = {
    {"ordinal", &t_u32},
    {"surface", &t_mutation_surface},
    {"domain", &t_mutation_domain},
    {"method", &ov::protocol::t_method},
};

}  // namespace

constinit const Enum kMutationSurface{"MutationSurface", Repr::External, {}, {}, kSurfaces};
constinit const Enum kMutationDomain{"MutationDomain", Repr::External, {}, {}, kDomains};
constinit const Type t_mutation_surface{.k = K::Enum, .enm = &kMutationSurface};
constinit const Type t_mutation_domain{.k = K::Enum, .enm = &kMutationDomain};

// Shape and types only: ordinals may repeat and any operation may be embedded.
constinit const Record kMutationOperation{"MutationOperation", {}, kOperationFields};
constinit const Type t_mutation_operation{.k = K::Record, .rec = &kMutationOperation};
constinit const Type t_mutation_operation_list{.k = K::List, .sub = &t_mutation_operation};

}  // namespace ov::protocol::mutation
