// Parameters of the service administration operations: taking a backup,
// restoring one, cancelling a request in flight, paging through resource
// statistics and reconciling a graph with a supplied document. Probing and
// stopping the service (Ping, Health, Shutdown) carry no params.
//
// Nothing is checked beyond each field's type. Destinations and sources are
// free text (a path or a URL, possibly with credentials in it, written back in
// clear); the shard count, the request id and the page size take every value
// from 0 to 2^64 - 1, the page size with no upper bound; the reconcile document
// is opaque bytes, never decoded.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kBackupFields[] = {
    {"destination", &t_str},
    {"label", &t_opt_str, Presence::Optional},  // absent or nil: none, written as nil
};
constexpr Field kRestoreFields[] = {
    {"source", &t_str},
    {"target_shards", &t_usize},
};
// The id may name any request, the caller's own or another's.
constexpr Field kCancelFields[] = {{"target_req_id", &t_u64}};
constexpr Field kStatsPageFields[] = {
    {"cursor", &t_opt_str, Presence::Optional},  // absent or nil: from the start
    {.name = "limit", .type = &t_usize, .presence = Presence::Default, .preset = "\xcc\x80"},  // 128
    {"summary", &t_bool, Presence::Default},  // absent: false
};
constexpr Field kReconcileFields[] = {
    {"graph_name", &t_str},
    {"msgpack", &t_bin},  // read from a bin, a str or a list of bytes; written as bin
};

}  // namespace

constinit const Record kBackup{"Backup", "Method", kBackupFields, kParams};
constinit const Record kRestore{"Restore", "Method", kRestoreFields, kParams};
constinit const Record kCancelRequest{"CancelRequest", "Method", kCancelFields, kParams};
constinit const Record kResourceStatsPage{"ResourceStatsPage", "Method", kStatsPageFields, kParams};
constinit const Record kReconcile{"Reconcile", "Method", kReconcileFields, kParams};

}  // namespace ov::protocol::cluster
