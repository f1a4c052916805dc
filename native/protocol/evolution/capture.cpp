// A policy capture: one trajectory sampled from a policy, as committed to the
// policy-evolution records. The token-level data stays in held blobs that the
// capture refers to; the counts, the references and the fidelity are each
// checked by themselves only (a policy token count above the token count, or a
// count that differs from a blob's elements, is accepted as sent).
//
// Sixteen fields, always all written; as a sequence every element up to
// `purpose` must be there, so any shorter array is refused.
#include "protocol/evolution/evolution.hpp"

#include "protocol/storage/held_blob_ref.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;
using storage::t_held_blob_ref;
using storage::t_opt_held_blob_ref;

namespace {

constexpr Type t_opaque_id{.k = K::Id, .n = 1024, .label = "opaque id"};
constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};

constexpr Variant kCompletions[] = {{"terminal"}, {"truncated"}, {"aborted"}};
constexpr Variant kFidelities[] = {{"full"}, {"redacted"}};

constexpr Field kCaptureFields[] = {
    {"capability_id", &t_opaque_id},
    {"sampler_version_id", &t_opaque_id},
    {"trajectory_id", &t_opaque_id},
    {"trajectory_steps", &t_u32},
    {"completion", &t_capture_completion},
    {"token_count", &t_u32},
    {"policy_token_count", &t_u32},
    {"token_ids", &t_held_blob_ref},
    {"log_q", &t_held_blob_ref},
    {"action_mask", &t_held_blob_ref},
    {"sampler_top_k", &t_opt_held_blob_ref, Presence::Default},
    {"auxiliary_draws", &t_opt_held_blob_ref, Presence::Default},
    {"reward", &t_opt_reward_record, Presence::Default},
    {"purpose", &t_resource_id},
    {"trace_fidelity", &t_capture_trace_fidelity},
    {"captured_at_ms", &t_u64},
};

}  // namespace

constinit const Enum kCaptureCompletion{"CaptureCompletion", Repr::External, {}, {}, kCompletions};
constinit const Type t_capture_completion{.k = K::Enum, .enm = &kCaptureCompletion};
constinit const Enum kCaptureTraceFidelity{"CaptureTraceFidelity", Repr::External, {}, {}, kFidelities};
constinit const Type t_capture_trace_fidelity{.k = K::Enum, .enm = &kCaptureTraceFidelity};
constinit const Record kPolicyCapture{"PolicyCapture", {}, kCaptureFields};
constinit const Type t_policy_capture{.k = K::Record, .rec = &kPolicyCapture};

}  // namespace ov::protocol::evolution
