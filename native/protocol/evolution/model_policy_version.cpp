// One registered version of a policy model: the digests of its checkpoint, of
// its adapter when it has one and of its tokenizer, where its artifact is kept,
// the version it derives from when there is one, and its origin (a base model
// or the output of a named training run). The parent and the training run are
// named, not resolved; any origin may go with or without a parent and adapter.
#include "protocol/evolution/evolution.hpp"
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr std::uint32_t kOpaqueIdLimit = 1024;
constexpr Type t_opaque_id{.k = K::Id, .n = kOpaqueIdLimit, .label = "opaque id"};
constexpr Type t_opt_opaque_id{K::Opt, &t_opaque_id};
constexpr Type t_opt_hex32{K::Opt, &t_hex32};

// The optional fields are written as nil when absent; in a sequence they take
// that default when the sequence ends at them.
constexpr Field kFields[] = {
    {"checkpoint_digest", &t_hex32},
    {"adapter_digest", &t_opt_hex32, Presence::Default},
    {"tokenizer_digest", &t_hex32},
    {"artifact_ref", &t_opaque_id},
    {"parent_version_id", &t_opt_opaque_id, Presence::Default},
    {"origin", &provenance::t_version_origin},
};

}  // namespace

constinit const Record kModelPolicyVersion{"ModelPolicyVersion", {}, kFields};
constinit const Type t_model_policy_version{.k = K::Record, .rec = &kModelPolicyVersion};

}  // namespace ov::protocol::evolution
