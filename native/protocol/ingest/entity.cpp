// A source entity reference: the stream an entity belongs to and its record id
// within it. The pair is the entity's identity, by which relationship endpoints,
// live ids, withdrawals and records are matched; the ingestion rules bound the
// record id and tie the stream to the batch's checkpoint.
#include "protocol/ingest/source.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;
using sql_source::t_resource_id;

namespace {

constexpr Field kSourceEntityRefFields[] = {
    {"stream", &t_resource_id},
    {"record_id", &t_str},
};

}  // namespace

constinit const Record kSourceEntityRef{"SourceEntityRef", {}, kSourceEntityRefFields};
constinit const Type t_source_entity_ref{.k = K::Record, .rec = &kSourceEntityRef};

// The authoritative live set of a reconciling batch; repeats are the ingestion
// rules' to refuse.
constinit const Type t_source_live_ids{.k = K::List, .sub = &t_source_entity_ref, .n = kSourceLiveIdLimit};
constinit const Type t_opt_source_live_ids{K::Opt, &t_source_live_ids};

}  // namespace ov::protocol::ingest
