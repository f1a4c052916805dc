// The `MutationOutbox` operation: a consumer's status, its dead letters after a
// position, or a rewind to the start or to a position, on the outbox of a graph
// or of a native store. The enumerations are internally tagged by the key that
// names the field holding them ("op", "target", "scope", "to"); their variants'
// fields are strict records that may also arrive as the sequence after the tag.
// Nothing is checked beyond the shapes: names and positions are carried as given.
#include "protocol/outbox/outbox.hpp"

#include "codec/node.hpp"

namespace ov::protocol::outbox {

using namespace ov::codec;

namespace {

// ---- positions and rewind targets ----

constexpr Field kPositionFields[] = {
    {"sequence", &t_u64},
    {"created_at_ms", &t_u64},
    {"batch_id", &t_str},
    {"ordinal", &t_u32},
};

}  // namespace

constinit const Record kOutboxPositionView{"OutboxPositionView", {}, kPositionFields, kStrict};
constinit const Type t_outbox_position_view{K::Record, nullptr, 0, {}, &kOutboxPositionView};

namespace {

constexpr Type t_opt_position{K::Opt, &t_outbox_position_view};

constexpr Field kAtFields[] = {{"position", &t_outbox_position_view}};
constexpr Record kAt{"At", "RewindTarget", kAtFields, kStrict};

constexpr Variant kRewindVariants[] = {
    {"start", "Start", Form::Unit},
    {"at", "At", Form::Struct, nullptr, &kAt},
};

}  // namespace

constinit const Enum kRewindTarget{"RewindTarget", Repr::Internal, "to", {}, kRewindVariants};
constinit const Type t_rewind_target{K::Enum, nullptr, 0, {}, nullptr, &kRewindTarget};

// ---- targets ----

namespace {

constexpr Variant kStoreVariants[] = {
    {"agent_library"},
    {"semantic_index"},
    {"jobs"},
    {"sql_catalog"},
};

constexpr Field kBindingFields[] = {{"binding_id", &t_str}};
constexpr Field kResourceFields[] = {{"resource", &t_str}};
constexpr Record kSemanticBinding{"SemanticBinding", "NativeOutboxScope", kBindingFields, kStrict};
constexpr Record kSqlResource{"SqlResource", "NativeOutboxScope", kResourceFields, kStrict};

constexpr Variant kScopeVariants[] = {
    {"tenant", "Tenant", Form::Unit},
    {"semantic_binding", "SemanticBinding", Form::Struct, nullptr, &kSemanticBinding},
    {"sql_resource", "SqlResource", Form::Struct, nullptr, &kSqlResource},
};

}  // namespace

constinit const Enum kNativeOutboxStore{"NativeOutboxStore", Repr::External, {}, {}, kStoreVariants};
constinit const Type t_native_outbox_store{K::Enum, nullptr, 0, {}, nullptr, &kNativeOutboxStore};
constinit const Enum kNativeOutboxScope{"NativeOutboxScope", Repr::Internal, "scope", {}, kScopeVariants};
constinit const Type t_native_outbox_scope{K::Enum, nullptr, 0, {}, nullptr, &kNativeOutboxScope};

namespace {

// A native store whose scope was left out (absent key, or a sequence ending
// after `tenant_id`) means the whole tenant. A scope given as nil is refused by
// the scope's own reader, so only an absent one reaches this as nil.
bool default_scope_to_tenant(Node& rec, Ctx&) {
  Node& scope = rec.kids[2];
  if (scope.t == Node::Nil) {
    scope.t = Node::Var;
    scope.enm = &kNativeOutboxScope;
    scope.variant = 0;
    scope.kids.clear();
  }
  return true;
}

constexpr Field kGraphFields[] = {{"graph", &t_str}};
constexpr Field kNativeStoreFields[] = {
    {"store", &t_native_outbox_store},
    {"tenant_id", &t_str},
    {"scope", &t_native_outbox_scope, Presence::Default},
};
constexpr Record kGraphTarget{"Graph", "OutboxTarget", kGraphFields, kStrict};
constexpr Record kNativeStoreTarget{"NativeStore", "OutboxTarget", kNativeStoreFields, kStrict,
                                    default_scope_to_tenant};

constexpr Variant kTargetVariants[] = {
    {"graph", "Graph", Form::Struct, nullptr, &kGraphTarget},
    {"native_store", "NativeStore", Form::Struct, nullptr, &kNativeStoreTarget},
};

}  // namespace

constinit const Enum kOutboxTarget{"OutboxTarget", Repr::Internal, "target", {}, kTargetVariants};
constinit const Type t_outbox_target{K::Enum, nullptr, 0, {}, nullptr, &kOutboxTarget};

// ---- the operation ----

namespace {

constexpr Field kStatusFields[] = {
    {"target", &t_outbox_target},
    {"consumer", &t_str},
};
// `after` may be left out, also off the end of the sequence form (then `limit`
// is reported missing at its own index); it is always written, nil when none.
constexpr Field kDeadLettersFields[] = {
    {"target", &t_outbox_target},
    {"consumer", &t_str},
    {"after", &t_opt_position, Presence::Default},
    {"limit", &t_u32},
};
constexpr Field kRewindFields[] = {
    {"target", &t_outbox_target},
    {"consumer", &t_str},
    {"to", &t_rewind_target},
};
constexpr Record kStatus{"Status", "MutationOutboxOp", kStatusFields, kStrict};
constexpr Record kDeadLetters{"DeadLetters", "MutationOutboxOp", kDeadLettersFields, kStrict};
constexpr Record kRewind{"Rewind", "MutationOutboxOp", kRewindFields, kStrict};

constexpr Variant kOpVariants[] = {
    {"status", "Status", Form::Struct, nullptr, &kStatus},
    {"dead_letters", "DeadLetters", Form::Struct, nullptr, &kDeadLetters},
    {"rewind", "Rewind", Form::Struct, nullptr, &kRewind},
};

}  // namespace

constinit const Enum kMutationOutboxOp{"MutationOutboxOp", Repr::Internal, "op", {}, kOpVariants};
constinit const Type t_mutation_outbox_op{K::Enum, nullptr, 0, {}, nullptr, &kMutationOutboxOp};

namespace {
constexpr Field kParamsFields[] = {{"op", &t_mutation_outbox_op}};
}  // namespace

constinit const Record kMutationOutbox{"MutationOutbox", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::outbox
