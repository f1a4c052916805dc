// One item of a served-modality stream ingest: the caller's idempotency
// reference, the occurrence it targets, the version it expects (none: any),
// and two opaque byte payloads, a MessagePack bundle and the source bytes. The
// payloads are carried as bin exactly as received; nothing parses them.
// `expected_version` may be left out, also off the end of the sequence form,
// and is always written, nil when none, so an item is always five entries.
#include "protocol/ingest/ingest.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Field kServedModalityIngestItemFields[] = {
    {"idempotency_ref", &t_str},
    {"target_occurrence_id", &t_str},
    {"expected_version", &t_opt_u64, Presence::Default},
    {"bundle_msgpack", &t_bin},
    {"source_bytes", &t_bin},
};

}  // namespace

constinit const Record kServedModalityIngestItem{"ServedModalityIngestItem", {}, kServedModalityIngestItemFields};
constinit const Type t_served_modality_ingest_item{.k = K::Record, .rec = &kServedModalityIngestItem};
constinit const Type t_served_modality_ingest_items{K::List, &t_served_modality_ingest_item};

}  // namespace ov::protocol::ingest
