// What a semantic-index request asks, tagged by "operation" (the tag entry may
// stand anywhere in the map and is resolved first; in the sequence form it is
// the first element). Each command's fields are read strictly; `cursor` and the
// `binding_id` of a queue-status command are optional (absent or nil: none,
// written as nil), every other field is required. `expected_generation` is the
// caller's claim, compared with nothing here.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr char kOwner[] = "SemanticIndexCommand";

constexpr Field kCreateFields[] = {{"draft", &t_semantic_binding_draft}};
constexpr Field kBindingFields[] = {{"binding_id", &t_str}};
constexpr Field kListFields[] = {
    {"filter", &t_semantic_index_filter},
    {"cursor", &t_opt_str, Presence::Optional},
};
constexpr Field kGenerationFields[] = {
    {"binding_id", &t_str},
    {"expected_generation", &t_u64},
};
constexpr Field kSearchFields[] = {
    {"binding_id", &t_str},
    {"probe", &t_semantic_search_probe},
    {"filter", &t_semantic_index_filter},
};
constexpr Field kQueueStatusFields[] = {{"binding_id", &t_opt_str, Presence::Optional}};

// One record per command, so that each refusal names its own variant.
constexpr Record kCreateBinding{"CreateBinding", kOwner, kCreateFields};
constexpr Record kGetBinding{"GetBinding", kOwner, kBindingFields};
constexpr Record kListBindings{"ListBindings", kOwner, kListFields};
constexpr Record kRefreshBinding{"RefreshBinding", kOwner, kGenerationFields};
constexpr Record kDisableBinding{"DisableBinding", kOwner, kGenerationFields};
constexpr Record kDropBinding{"DropBinding", kOwner, kGenerationFields};
constexpr Record kSearch{"Search", kOwner, kSearchFields};
constexpr Record kQueueStatus{"QueueStatus", kOwner, kQueueStatusFields};

constexpr Variant kCommands[] = {
    {"semantic_binding_create", "CreateBinding", Form::Struct, nullptr, &kCreateBinding},
    {"semantic_binding_get", "GetBinding", Form::Struct, nullptr, &kGetBinding},
    {"semantic_binding_list", "ListBindings", Form::Struct, nullptr, &kListBindings},
    {"semantic_binding_refresh", "RefreshBinding", Form::Struct, nullptr, &kRefreshBinding},
    {"semantic_binding_disable", "DisableBinding", Form::Struct, nullptr, &kDisableBinding},
    {"semantic_binding_drop", "DropBinding", Form::Struct, nullptr, &kDropBinding},
    {"semantic_search", "Search", Form::Struct, nullptr, &kSearch},
    {"semantic_queue_status", "QueueStatus", Form::Struct, nullptr, &kQueueStatus},
};

}  // namespace

constinit const Enum kSemanticIndexCommand{"SemanticIndexCommand", Repr::Internal, "operation", {}, kCommands};
constinit const Type t_semantic_index_command{.k = K::Enum, .enm = &kSemanticIndexCommand};

}  // namespace ov::protocol::semantic
