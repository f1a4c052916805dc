// Change envelopes and their drafts, with the records they carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::change {

extern const codec::Type t_change_envelope;        // ChangeEnvelope
extern const codec::Type t_change_envelope_draft;  // ChangeEnvelopeDraft

}  // namespace ov::protocol::change
