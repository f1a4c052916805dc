// One operation of a mutation batch or change envelope: its ordinal, the request
// surface and storage domain it touches, and the operation itself as a `Method`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol {

extern const codec::Enum kRequestSurface;
extern const codec::Enum kMutationDomain;
extern const codec::Record kMutationOperation;
extern const codec::Type t_mutation_operation;

}  // namespace ov::protocol
