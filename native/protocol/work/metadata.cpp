// Compare-and-set of a work item's mutable attributes (checkpoint, priority
// bucket, metadata bytes). Every key of the request must be present; the
// nullable ones carry nil for none. The metadata bytes are opaque and written as
// an array with one integer per byte, never as a bin.
#include "codec/codec.hpp"
#include "protocol/capacity/capacity.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

// Bytes read by the byte-string rule (bin, text or a sequence of integers) are
// written as the list of their values, one integer per byte: kept as that run
// of canonical bytes (at most two per byte), not as a node per byte.
bool bytes_as_list(Node& value, Ctx& c) {
  if (value.t != Node::Bin) return true;
  ov::mp::Writer w;
  w.out.reserve(5 + 2 * value.s.size());
  w.array_header(value.s.size());
  for (const char b : value.s) w.uint(static_cast<unsigned char>(b));
  keep_written(w, value, c);
  return true;
}

constexpr Type t_byte_list{.k = K::Bin, .check = &bytes_as_list};
constexpr Type t_opt_byte_list{.k = K::Opt, .sub = &t_byte_list};

constexpr Field kFenceFields[] = {
    {"worker_ref", &t_str},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
};

}  // namespace

constinit const Record kCasWorkItemMetadataLeaseFence{"CasWorkItemMetadataLeaseFence", {}, kFenceFields};

namespace {

constexpr Type t_fence{.k = K::Record, .rec = &kCasWorkItemMetadataLeaseFence};
constexpr Type t_opt_fence{.k = K::Opt, .sub = &t_fence};

// Nullable fields are still required: the key must be there, nil reads as none.
constexpr Field kCasFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_str},
    {"expected_lease", &t_opt_fence},
    {"expected_status", &t_str_list},  // order and repeats kept
    {"expected_checkpoint_id", &t_opt_str},
    {"set_checkpoint_id", &t_opt_str},
    {"expected_metadata_msgpack", &t_opt_byte_list},
    {"set_metadata_msgpack", &t_opt_byte_list},
    {"expected_prio_bucket", &t_opt_i64},
    {"set_prio_bucket", &t_opt_i64},
    {"now_ms", &t_u64},  // the caller's clock
};

}  // namespace

constinit const Record kCasWorkItemMetadataRequest{"CasWorkItemMetadataRequest", {}, kCasFields};

namespace {
constexpr Type t_cas_request{.k = K::Record, .rec = &kCasWorkItemMetadataRequest};
constexpr Field kCasParams[] = {{"request", &t_cas_request}};
}  // namespace

constinit const Record kCasWorkItemMetadata{"CasWorkItemMetadata", "Method", kCasParams, kDenyUnknown};

}  // namespace ov::protocol::work
