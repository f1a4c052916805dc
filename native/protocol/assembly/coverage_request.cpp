// The request of CapabilityCoverage: how far the components of a library scope
// cover one tenant's requirements.
#include "protocol/assembly/assembly.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Field kRequestFields[] = {
    {"tenant_id", &t_str},
    {"requirements", &t_assembly_requirements},
    {"candidates", &t_library_candidate_scope},
};

constexpr Field kParamsFields[] = {{"request", &t_capability_coverage_request}};

}  // namespace

constinit const Record kCapabilityCoverageRequest{"CapabilityCoverageRequest", {}, kRequestFields};
constinit const Type t_capability_coverage_request{.k = K::Record, .rec = &kCapabilityCoverageRequest};
constinit const Record kCapabilityCoverage{"CapabilityCoverage", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::assembly
