// Policy records: the binding of an access policy to one object, carried in the
// `policies` lists of change envelopes and their drafts.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::access {

extern const codec::Record kPolicyRecord;
extern const codec::Type t_policy_record;
extern const codec::Type t_policy_record_list;  // no cap

}  // namespace ov::protocol::access
