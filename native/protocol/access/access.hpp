// The authority context of an authorised request: who acts, through which entry
// point, for which purpose and operation, within which scope, under which policy
// and for which time window. Other domains embed it (the operation envelope of a
// mutation batch carries it as `authority`).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::access {

extern const codec::Record kAuthorityScope;
extern const codec::Type t_authority_scope;    // AuthorityScope, map or 5-element sequence
extern const codec::Record kAuthorityContext;
extern const codec::Type t_authority_context;  // AuthorityContext, map or 22-element sequence

}  // namespace ov::protocol::access
