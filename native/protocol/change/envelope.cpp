#include "protocol/change/change.hpp"

namespace ov::protocol::change {
using namespace ov::codec;
// Placeholders until the change envelope records are declared.
constinit const Type t_change_envelope{K::Unit};
constinit const Type t_change_envelope_draft{K::Unit};
}  // namespace ov::protocol::change
