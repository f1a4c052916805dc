// What a policy-evolution service can do with one open-weight model: its
// provider and endpoint, the digests that pin the base checkpoint, the optional
// adapter, the tokenizer and the decode parameters, where artifacts go, the
// log-probability outputs of the endpoint, the switches of the capture, train
// and promote stages, and the probe of the endpoint (its digest and time, as
// the caller states them).
//
// Identifiers are canonical ASCII identifiers of 1 to 1024 bytes; digests are
// 32 bytes in lowercase hex. A stage left out is disabled without scope; all
// three stages and all eleven fields are always written. Nothing ties a scope
// to an enabled stage or the digests to each other.
#include "protocol/component/component.hpp"
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {

constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};
constexpr Type t_opaque_id{.k = K::Id, .n = 1024, .label = "opaque id"};
constexpr Type t_opt_resource_id{K::Opt, &t_resource_id};
constexpr Type t_opt_hex32{K::Opt, &t_hex32};

constexpr Field kControlSettingFields[] = {
    {"enabled", &t_bool, Presence::Default},
    {"scope", &t_opt_resource_id, Presence::Default},
};

}  // namespace

constinit const Record kControlSetting{"ControlSetting", {}, kControlSettingFields};
constinit const Type t_control_setting{.k = K::Record, .rec = &kControlSetting};

namespace {

constexpr Field kPolicyControlsFields[] = {
    {"capture", &t_control_setting, Presence::Default},
    {"train", &t_control_setting, Presence::Default},
    {"promote", &t_control_setting, Presence::Default},
};

}  // namespace

constinit const Record kPolicyControls{"PolicyControls", {}, kPolicyControlsFields};
constinit const Type t_policy_controls{.k = K::Record, .rec = &kPolicyControls};

namespace {

// The adapter digest and the controls may be left out (also from a sequence,
// where the next required element is then the one reported missing).
constexpr Field kCapabilityFields[] = {
    {"provider", &t_resource_id},
    {"endpoint_ref", &t_opaque_id},
    {"base_checkpoint_digest", &t_hex32},
    {"adapter_digest", &t_opt_hex32, Presence::Default},
    {"tokenizer_digest", &t_hex32},
    {"decode_params_digest", &t_hex32},
    {"artifact_destination_ref", &t_opaque_id},
    {"logprobs", &evolution::t_logprob_support},
    {"controls", &t_policy_controls, Presence::Default},
    {"probe_digest", &t_hex32},
    {"probed_at_ms", &t_u64},
};

}  // namespace

constinit const Record kOpenWeightPolicyCapability{"OpenWeightPolicyCapability", {}, kCapabilityFields};
constinit const Type t_open_weight_policy_capability{.k = K::Record, .rec = &kOpenWeightPolicyCapability};

}  // namespace ov::protocol::component
