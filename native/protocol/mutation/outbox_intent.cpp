// One message a mutation batch proposes to publish when it commits.
#include "protocol/mutation/mutation.hpp"

namespace ov::protocol::mutation {

using namespace ov::codec;

namespace {

// Headers are kept in ascending key order; a repeated key keeps its later value.
constexpr Field kIntentFields[] = {
    {"topic", &t_str},
    {"key", &t_str},
    {"payload", &t_bin},
    {"headers", &t_str_map},
};

}  // namespace

// Shapes only: no bound on texts, payload or header count.
constinit const Record kMutationOutboxIntent{"MutationOutboxIntent", {}, kIntentFields};
constinit const Type t_mutation_outbox_intent{.k = K::Record, .rec = &kMutationOutboxIntent};
constinit const Type t_mutation_outbox_intent_list{.k = K::List, .sub = &t_mutation_outbox_intent};

}  // namespace ov::protocol::mutation
