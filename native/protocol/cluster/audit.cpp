// Parameters of the audit-log operations: appending an entry, reading one by
// its sequence number and proving an entry's inclusion. Every field is a plain
// text or an unsigned 64-bit integer, carried as given: the caller writes the
// entry's operation, surface, status, request id and parameter digest itself,
// and nothing here checks the digest's length, case or digits, nor gives the
// operation, surface or status a vocabulary. Verifying the log carries no params.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kAppendFields[] = {
    {"op", &t_str},
    {"surface", &t_str},
    {"params_sha256", &t_str},  // the caller's digest, never recomputed
    {"status", &t_str},
    {"request_id", &t_str},
    {"audit_class", &t_str, Presence::Default},  // absent: the empty text; nil is refused
};
constexpr Field kReadEventFields[] = {{"seq", &t_u64}};
constexpr Field kProveInclusionFields[] = {
    {"node_id", &t_str},
    {"anchor_seq", &t_opt_u64, Presence::Optional},  // absent or nil: none, written as nil
};

}  // namespace

constinit const Record kAuditAppend{"AuditAppend", "Method", kAppendFields, kParams};
constinit const Record kAuditReadEvent{"AuditReadEvent", "Method", kReadEventFields, kParams};
constinit const Record kAuditProveInclusion{"AuditProveInclusion", "Method", kProveInclusionFields, kParams};

}  // namespace ov::protocol::cluster
