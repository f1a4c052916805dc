// Claim capabilities: the requests that mint a capability for a work item and
// that present one for verification. A capability is opaque bytes, written
// back as a bin whatever form it arrived in; nothing is minted or checked here.
#include "protocol/capacity/capacity.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {
constexpr Field kMintFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"work_item_id", &t_str},
};
constexpr Field kVerifyFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"work_item_id", &t_str},
    {"capability", &t_bin},  // bin, text or a sequence of bytes; any length
};
}  // namespace

constinit const Record kWorkItemClaimCapabilityMintRequest{"WorkItemClaimCapabilityMintRequest", {}, kMintFields};
constinit const Record kWorkItemClaimCapabilityVerifyRequest{"WorkItemClaimCapabilityVerifyRequest", {},
                                                             kVerifyFields};

namespace {
constexpr Type t_mint_request{.k = K::Record, .rec = &kWorkItemClaimCapabilityMintRequest};
constexpr Type t_verify_request{.k = K::Record, .rec = &kWorkItemClaimCapabilityVerifyRequest};
constexpr Field kMintParams[] = {{"request", &t_mint_request}};
constexpr Field kVerifyParams[] = {{"request", &t_verify_request}};
}  // namespace

// Params are a map only, holding the one `request` record.
constinit const Record kMintWorkItemClaimCapability{"MintWorkItemClaimCapability", "Method", kMintParams,
                                                    kDenyUnknown};
constinit const Record kVerifyWorkItemClaimCapability{"VerifyWorkItemClaimCapability", "Method", kVerifyParams,
                                                      kDenyUnknown};

}  // namespace ov::protocol::work
