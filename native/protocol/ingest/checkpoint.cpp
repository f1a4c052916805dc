// A source checkpoint: how far a provider has read one stream. Its position is
// a source-JSON value; the content hash and the two watermarks are optional and
// left out of the written map when absent (a short sequence may leave them off
// too). The watermarks' emptiness and length are the ingestion rules' to check.
#include "protocol/ingest/source.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;
using sql_source::t_resource_id;

namespace {

constexpr Type t_opt_hex32{K::Opt, &t_hex32};

constexpr Field kSourceCheckpointFields[] = {
    {"stream", &t_resource_id},
    {"position", &t_source_json},  // nil is the JSON value null
    {"content_hash", &t_opt_hex32, Presence::Default, Skip::IfAbsent},
    {"watermark", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"pending_watermark", &t_opt_str, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kSourceCheckpoint{"SourceCheckpoint", {}, kSourceCheckpointFields};
constinit const Type t_source_checkpoint{.k = K::Record, .rec = &kSourceCheckpoint};
constinit const Type t_opt_source_checkpoint{K::Opt, &t_source_checkpoint};

}  // namespace ov::protocol::ingest
