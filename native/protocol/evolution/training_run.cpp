// One training of a policy model: the capability and work item it ran under,
// the version it started from, the captures it trained on (at most 256, kept in
// order with repeats), its method and adapter, the digests of the trainer image
// and the hyperparameters, the resources it consumed (all zero when not stated),
// how it ended (with the produced artifact when it succeeded) and its log.
//
// Identifiers name other records of the domain and are checked for form only:
// nothing is resolved, and no field is compared with another.
#include "protocol/capacity/capacity.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/storage/held_blob_ref.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr std::uint32_t kOpaqueIdLimit = 1024;
constexpr std::uint32_t kInputCaptureLimit = 256;
constexpr Type t_opaque_id{.k = K::Id, .n = kOpaqueIdLimit, .label = "opaque id"};
// The count is checked before any element is read or any storage is reserved.
constexpr Type t_input_capture_ids{.k = K::List, .sub = &t_opaque_id, .n = kInputCaptureLimit};

constexpr Field kOutputFields[] = {
    {"artifact_digest", &t_hex32},
    {"artifact_ref", &t_opaque_id},
};

}  // namespace

constinit const Record kTrainingOutput{"TrainingOutput", {}, kOutputFields};
constinit const Type t_training_output{.k = K::Record, .rec = &kTrainingOutput};

namespace {

constexpr Field kSucceededFields[] = {{"output", &t_training_output}};
constexpr Record kSucceeded{"Succeeded", "TrainingRunStatus", kSucceededFields};

// `failed` and `cancelled` drop whatever other entries their map holds.
constexpr Variant kStatuses[] = {
    {"succeeded", "Succeeded", Form::Struct, nullptr, &kSucceeded},
    {"failed", "Failed"},
    {"cancelled", "Cancelled"},
};

}  // namespace

constinit const Enum kTrainingRunStatus{"TrainingRunStatus", Repr::Internal, "status", {}, kStatuses};
constinit const Type t_training_run_status{.k = K::Enum, .enm = &kTrainingRunStatus};

namespace {

constexpr Field kRunFields[] = {
    {"capability_id", &t_opaque_id},
    {"work_item_id", &t_opaque_id},
    {"base_version_id", &t_opaque_id},
    {"input_capture_ids", &t_input_capture_ids},
    {"method", &t_training_method},
    {"adapter", &t_adapter_spec},
    {"trainer_image_digest", &t_hex32},
    {"hyperparameters_digest", &t_hex32},
    {"resources", &capacity::t_resource_observation, Presence::Default},  // nil is refused
    {"status", &t_training_run_status},
    {"log", &storage::t_opt_held_blob_ref, Presence::Default},            // nil when none
};

}  // namespace

constinit const Record kTrainingRun{"TrainingRun", {}, kRunFields};
constinit const Type t_training_run{.k = K::Record, .rec = &kTrainingRun};

}  // namespace ov::protocol::evolution
