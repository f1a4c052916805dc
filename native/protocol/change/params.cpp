// Parameters of the change, ledger and mutation request operations. Each record
// is read from a map only (unknown keys refused) and written back with every
// field, in declaration order. Texts are carried as given: no identifier rule or
// bound applies to them, and the lists have no cap.
#include "protocol/change/params.hpp"

#include "protocol/change/change.hpp"

namespace ov::protocol::change {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_change_envelope_list{K::List, &t_change_envelope};
constexpr Type t_change_envelope_draft_list{K::List, &t_change_envelope_draft};

constexpr Field kTransactions[] = {{"transactions", &t_str_list}};
constexpr Field kEnvelope[] = {{"envelope", &t_change_envelope}};
constexpr Field kEnvelopes[] = {{"envelopes", &t_change_envelope_list}};
constexpr Field kDraft[] = {{"draft", &t_change_envelope_draft}};
constexpr Field kDrafts[] = {{"drafts", &t_change_envelope_draft_list}};
constexpr Field kEnvelopeLookup[] = {
    {"envelope_id", &t_str},
    {"tenant", &t_str},
};
constexpr Field kContentVersionLookup[] = {
    {"object_id", &t_str},
    {"tenant", &t_str},
};
// An absent `partition` is the empty text, and is always written back.
constexpr Field kChangeCursorLookup[] = {
    {"source", &t_str},
    {"partition", &t_str, Presence::Default},
    {"tenant", &t_str},
};
constexpr Field kMutation[] = {
    {"event_type", &t_str},
    {"query", &t_str},
};

}  // namespace

constinit const Record kApplyLedger{"ApplyLedger", "Method", kTransactions, kParams};
constinit const Record kApplyChangeEnvelope{"ApplyChangeEnvelope", "Method", kEnvelope, kParams};
constinit const Record kApplyChangeEnvelopes{"ApplyChangeEnvelopes", "Method", kEnvelopes, kParams};
constinit const Record kApplyChangeEnvelopeDraft{"ApplyChangeEnvelopeDraft", "Method", kDraft, kParams};
constinit const Record kApplyChangeEnvelopeDrafts{"ApplyChangeEnvelopeDrafts", "Method", kDrafts, kParams};
constinit const Record kGetChangeEnvelope{"GetChangeEnvelope", "Method", kEnvelopeLookup, kParams};
constinit const Record kGetContentVersion{"GetContentVersion", "Method", kContentVersionLookup, kParams};
constinit const Record kGetChangeCursor{"GetChangeCursor", "Method", kChangeCursorLookup, kParams};
constinit const Record kApplyMutation{"ApplyMutation", "Method", kMutation, kParams};

}  // namespace ov::protocol::change
