// Scene edits and screen observation. Poses and observations are opaque
// MessagePack blobs, carried byte for byte and never opened (a blob need not
// even be valid MessagePack); node ids are free text, the empty one included.
// A blob is read from bytes, a text or a list of byte values and written as bin.
// Placing a node in the world and listing its children take the graph domain's
// node-id record (graph::kWorldTransform, graph::kSceneChildren).
#include "protocol/modality/modality.hpp"

namespace ov::protocol::modality {

using namespace ov::codec;

namespace {

// An absent or nil parent is none, written as nil.
constexpr Field kAddFields[] = {
    {"pose_msgpack", &t_bin},
    {"parent", &t_opt_str, Presence::Optional},
};
constexpr Field kSetPoseFields[] = {
    {"node_id", &t_str},
    {"pose_msgpack", &t_bin},
};
constexpr Field kReparentFields[] = {
    {"node_id", &t_str},
    {"new_parent", &t_opt_str, Presence::Optional},
};
constexpr Field kObserveFields[] = {{"obs_msgpack", &t_bin}};

}  // namespace

constinit const Record kAddSceneObject{"AddSceneObject", "Method", kAddFields, kDenyUnknown};
constinit const Record kSetPose{"SetPose", "Method", kSetPoseFields, kDenyUnknown};
constinit const Record kReparent{"Reparent", "Method", kReparentFields, kDenyUnknown};
constinit const Record kObserveScreen{"ObserveScreen", "Method", kObserveFields, kDenyUnknown};

}  // namespace ov::protocol::modality
