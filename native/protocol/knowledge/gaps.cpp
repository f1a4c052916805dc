// Parameters of the knowledge-gap operations: upsert, transition, settlement,
// lookup and listing. Every operation names its gap by the pair `tenant`,
// `gap_id`; all but `GapGet` wrap their fields in a `request` record.
//
// Texts (tenants, identifiers, statements, evidence digests and references,
// cursors, idempotency keys) are carried as given: any text, the empty one
// included, with no length, alphabet or format check. The severity is any u32
// (no ceiling of one million), the attempt count and the expected revision any
// u64, the page size any u32. Lists have no cap and no distinctness rule.
//
// The nested records may also arrive as the sequence of their values. A short
// sequence leaves off only defaulted fields (the upsert's `domain` and
// `concept_ids`, the listing's three filters): the first required field past
// its end is refused with its position.
#include "protocol/knowledge/knowledge.hpp"

namespace ov::protocol::knowledge {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// ---- upsert ----
constexpr Field kEvidenceInputFields[] = {
    {"digest", &t_str},  // a text like the others, never decoded as a digest
    {"kind", &t_str},    // free text, no vocabulary
    {"reference", &t_str},
};
constexpr Field kWorkSpecFields[] = {
    {"kind", &t_str},  // free text, no vocabulary
    {"max_attempts", &t_u64},
};

constexpr Type t_evidence_list{K::List, &t_gap_evidence_input};

constexpr Field kUpsertRequestFields[] = {
    {"tenant", &t_str},
    {"gap_id", &t_str},
    {"source", &t_str},
    {"signature", &t_str},
    {"statement", &t_str},
    {"domain", &t_str, Presence::Default},  // the empty text, written back explicitly
    {"severity_ppm", &t_u32},
    {"concept_ids", &t_str_list, Presence::Default},  // the empty list, written back explicitly
    {"evidence", &t_evidence_list},
    {"work", &t_gap_work_spec},
    {"idempotency_key", &t_str},
};

// ---- transition and settlement ----
// The targets of a transition: "open" is a status only, never a target, so the
// indices here are one less than in the status vocabulary.
constexpr Variant kTargets[] = {
    {"specified", "Specified"},
    {"resolved", "Resolved"},
    {"deferred", "Deferred"},
};

constexpr Field kTransitionRequestFields[] = {
    {"tenant", &t_str},
    {"gap_id", &t_str},
    {"expected_revision", &t_u64},
    {"to", &t_gap_transition_target},
    {"reference", &t_str},
    {"idempotency_key", &t_str},
};
constexpr Field kSettleRequestFields[] = {
    {"tenant", &t_str},
    {"gap_id", &t_str},
    {"idempotency_key", &t_str},
};

// ---- lookup and listing ----
constexpr Variant kStatuses[] = {
    {"open", "Open"},
    {"specified", "Specified"},
    {"resolved", "Resolved"},
    {"deferred", "Deferred"},
};

constexpr Type t_opt_gap_status{K::Opt, &t_gap_status};

// The filters and the cursor are none when absent or nil (an empty text is a
// present value) and are always written, none as nil. `limit` has no default.
constexpr Field kListRequestFields[] = {
    {"tenant", &t_str},
    {"status", &t_opt_gap_status, Presence::Default},
    {"source", &t_opt_str, Presence::Default},
    {"cursor", &t_opt_str, Presence::Default},  // opaque, never parsed
    {"limit", &t_u32},
};

// ---- the params of the five operations ----
constexpr Field kUpsertParams[] = {{"request", &t_gap_upsert_request}};
constexpr Field kTransitionParams[] = {{"request", &t_gap_transition_request}};
constexpr Field kSettleParams[] = {{"request", &t_gap_settle_request}};
constexpr Field kGetParams[] = {{"tenant", &t_str}, {"gap_id", &t_str}};  // not wrapped in a request
constexpr Field kListParams[] = {{"request", &t_gap_list_request}};

}  // namespace

constinit const Record kGapEvidenceInput{"GapEvidenceInput", {}, kEvidenceInputFields};
constinit const Type t_gap_evidence_input{.k = K::Record, .rec = &kGapEvidenceInput};
constinit const Record kGapWorkSpec{"GapWorkSpec", {}, kWorkSpecFields};
constinit const Type t_gap_work_spec{.k = K::Record, .rec = &kGapWorkSpec};
constinit const Record kGapUpsertRequest{"GapUpsertRequest", {}, kUpsertRequestFields};
constinit const Type t_gap_upsert_request{.k = K::Record, .rec = &kGapUpsertRequest};

constinit const Enum kGapTransitionTarget{"GapTransitionTarget", Repr::External, {}, {}, kTargets};
constinit const Type t_gap_transition_target{.k = K::Enum, .enm = &kGapTransitionTarget};
constinit const Record kGapTransitionRequest{"GapTransitionRequest", {}, kTransitionRequestFields};
constinit const Type t_gap_transition_request{.k = K::Record, .rec = &kGapTransitionRequest};
constinit const Record kGapSettleRequest{"GapSettleRequest", {}, kSettleRequestFields};
constinit const Type t_gap_settle_request{.k = K::Record, .rec = &kGapSettleRequest};

constinit const Enum kGapStatus{"GapStatus", Repr::External, {}, {}, kStatuses};
constinit const Type t_gap_status{.k = K::Enum, .enm = &kGapStatus};
constinit const Record kGapListRequest{"GapListRequest", {}, kListRequestFields};
constinit const Type t_gap_list_request{.k = K::Record, .rec = &kGapListRequest};

constinit const Record kGapUpsert{"GapUpsert", "Method", kUpsertParams, kParams};
constinit const Record kGapTransition{"GapTransition", "Method", kTransitionParams, kParams};
constinit const Record kGapSettle{"GapSettle", "Method", kSettleParams, kParams};
constinit const Record kGapGet{"GapGet", "Method", kGetParams, kParams};
constinit const Record kGapList{"GapList", "Method", kListParams, kParams};

}  // namespace ov::protocol::knowledge
