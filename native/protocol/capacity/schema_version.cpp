// The version tag of the work-item and capacity request records: one unit
// variant named "1", written as the str "1".
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::capacity {

using namespace ov::codec;

namespace {
constexpr Variant kVersions[] = {{"1", "V1"}};
}  // namespace

constinit const Enum kSchemaVersionV1{"SchemaVersionV1", Repr::External, {}, {}, kVersions};
constinit const Type t_schema_version_v1{.k = K::Enum, .enm = &kSchemaVersionV1};

}  // namespace ov::protocol::capacity
