// How a model policy version came about: a base version, or the result of a
// training run named by a canonical opaque id. Tagged inside its map by `origin`.
#include "protocol/provenance/provenance.hpp"

namespace ov::protocol::provenance {

using namespace ov::codec;

namespace {

constexpr std::uint32_t kOpaqueIdLimit = 1024;
constexpr Type t_opaque_id{.k = K::Id, .n = kOpaqueIdLimit, .label = "opaque id"};

constexpr Field kTrainedFields[] = {{"training_run_id", &t_opaque_id}};
constexpr Record kTrained{"Trained", "VersionOrigin", kTrainedFields};

// `base` ignores whatever other entries its map holds.
constexpr Variant kOrigins[] = {
    {"base", "Base"},
    {"trained", "Trained", Form::Struct, nullptr, &kTrained},
};

}  // namespace

constinit const Enum kVersionOrigin{"VersionOrigin", Repr::Internal, "origin", {}, kOrigins};
constinit const Type t_version_origin{.k = K::Enum, .enm = &kVersionOrigin};

}  // namespace ov::protocol::provenance
