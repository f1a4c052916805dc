// Claimed task mappings and topology admissions, and the bounded lists they
// travel in. The bounds are checked on reading, before any element is read;
// the strings are any texts (digests are not checked as digests).
#include "protocol/component/component.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

constinit const Type t_str_list_8{.k = K::List, .sub = &t_str, .n = 8};

namespace {

constexpr Type t_str_list_16{.k = K::List, .sub = &t_str, .n = 16};
constexpr Type t_opt_dependency{.k = K::Opt, .sub = &component::t_component_dependency};

// The sequence form may stop after `producer`: the optional fields read as none
// but are always written, as nil when none.
constexpr Field kProvenanceFields[] = {
    {"producer", &t_str},
    {"model_profile", &t_opt_dependency, Presence::Default},
    {"prompt_digest", &t_opt_str, Presence::Default},
};

}  // namespace

constinit const Record kClaimProvenance{"ClaimProvenance", {}, kProvenanceFields};

namespace {

constexpr Type t_provenance{.k = K::Record, .rec = &kClaimProvenance};

constexpr Field kMappingFields[] = {
    {"text_digest", &t_str},
    {"task_iris", &t_str_list_8},
    {"provenance", &t_provenance},
};

constexpr Variant kAuthorities[] = {{"admin"}, {"pack"}};

}  // namespace

constinit const Record kClaimedTaskMapping{"ClaimedTaskMapping", {}, kMappingFields};
constinit const Enum kAdmissionAuthority{"AdmissionAuthority", Repr::External, {}, {}, kAuthorities};

namespace {

constexpr Type t_authority{.k = K::Enum, .enm = &kAdmissionAuthority};

constexpr Field kAdmissionFields[] = {
    {"task_class", &t_str},
    {"topology_class", &t_str},
    {"admit_class", &t_str},
    {"source_key", &t_str},
    {"authority", &t_authority},
    {"axioms", &t_str_list_16, Presence::Default},  // absent: empty; nil refused
};

constexpr Type t_claimed_task_mapping{.k = K::Record, .rec = &kClaimedTaskMapping};

}  // namespace

constinit const Record kTopologyAdmission{"TopologyAdmission", {}, kAdmissionFields};

namespace {
constexpr Type t_topology_admission{.k = K::Record, .rec = &kTopologyAdmission};
}  // namespace

constinit const Type t_claimed_task_mappings{.k = K::List, .sub = &t_claimed_task_mapping, .n = 32};
constinit const Type t_topology_admissions{.k = K::List, .sub = &t_topology_admission, .n = 64};

}  // namespace ov::protocol::work
