// The source and mapping descriptors of a batch, and its list of column names.
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Field kDescriptorFields[] = {
    {"provider", &t_resource_id},
    {"dataset", &t_resource_id},
    {"metadata", &t_canonical_json_bytes},  // always stored as canonical JSON text
};

constexpr Field kMappingFields[] = {
    {"format", &t_resource_id},
    {"content", &t_record_bytes},  // the mapping document as received
};

}  // namespace

constinit const Type t_resource_id{.k = K::Id, .n = kResourceIdLimit, .label = "resource id"};
constinit const Record kSqlSourceDescriptor{"SqlSourceDescriptor", {}, kDescriptorFields};
constinit const Record kSqlSourceMappingDescriptor{"SqlSourceMappingDescriptor", {}, kMappingFields};
constinit const Type t_sql_source_descriptor{.k = K::Record, .rec = &kSqlSourceDescriptor};
constinit const Type t_sql_source_mapping_descriptor{.k = K::Record, .rec = &kSqlSourceMappingDescriptor};
constinit const Type t_column_names{.k = K::List, .sub = &t_resource_id, .n = kColumnLimit};

// Metadata is canonical JSON text, whose only form for an object begins with "{".
bool descriptors_usable(const Node& descriptor, const Node& mapping) {
  const std::string_view metadata = descriptor.kids[2].s;
  return !metadata.empty() && metadata.front() == '{' && !mapping.kids[1].s.empty();
}

}  // namespace ov::protocol::sql_source
