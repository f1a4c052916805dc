// Parameters of the change, ledger and mutation request operations.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::change {

// Operation parameter records (struct variants of Method), by operation.
extern const codec::Record kApplyLedger, kApplyChangeEnvelope, kApplyChangeEnvelopes,
    kApplyChangeEnvelopeDraft, kApplyChangeEnvelopeDrafts, kGetChangeEnvelope, kGetContentVersion,
    kGetChangeCursor, kApplyMutation;

}  // namespace ov::protocol::change
