// The params of `SourceIngestStatus`: the connector and the stream whose
// ingestion status is asked for, two resource ids and nothing else.
#include "protocol/ingest/source.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;
using sql_source::t_resource_id;

namespace {

constexpr Field kSourceIngestStatusFields[] = {
    {"connector", &t_resource_id},
    {"stream", &t_resource_id},
};

}  // namespace

// A map only, unknown keys refused.
constinit const Record kSourceIngestStatus{"SourceIngestStatus", "Method", kSourceIngestStatusFields, kDenyUnknown};

}  // namespace ov::protocol::ingest
