// Committed outbox records and the leases that hand them to a consumer. Both are
// strict records, read from a map or from the sequence of their values, and
// written with every field. They carry their values only: beyond kinds, widths,
// keys and presence nothing is checked (the identity checks its own digest).
#include "protocol/change/change.hpp"
#include "protocol/mutation/mutation.hpp"
#include "protocol/outbox/outbox.hpp"

namespace ov::protocol::outbox {

using namespace ov::codec;

namespace {

// `commit_sequence` may be absent or nil (none); in the sequence form a value
// list that stops before it passes over it and is then short of `intent`.
// It is always written, nil when none.
constexpr Field kRecordFields[] = {
    {"schema_version", &t_u16},
    {"batch_id", &t_str},
    {"ordinal", &t_u32},
    {"identity", &mutation::t_mutation_scope_identity_wire},
    {"committed_version", &change::t_committed_version},
    {"commit_sequence", &t_opt_u64, Presence::Default},
    {"intent", &mutation::t_mutation_outbox_intent},
    {"created_at_ms", &t_u64},
};

}  // namespace

constinit const Record kMutationOutboxRecord{"MutationOutboxRecord", {}, kRecordFields, kStrict};
constinit const Type t_mutation_outbox_record{K::Record, nullptr, 0, {}, &kMutationOutboxRecord};

namespace {

constexpr Field kLeaseFields[] = {
    {"record", &t_mutation_outbox_record},
    {"consumer", &t_str},
    {"lease_epoch", &t_u64},
    {"lease_until_ms", &t_u64},
    {"attempt", &t_u32},
};

}  // namespace

constinit const Record kMutationOutboxLease{"MutationOutboxLease", {}, kLeaseFields, kStrict};
constinit const Type t_mutation_outbox_lease{K::Record, nullptr, 0, {}, &kMutationOutboxLease};

}  // namespace ov::protocol::outbox
