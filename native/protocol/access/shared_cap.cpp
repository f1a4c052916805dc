// A shared cap: a quantised cap and its sharing rule, read from a map or from
// the two-element sequence of cap and rule, both required in either form. The
// only rule is `proportional`, given as its name or as a one-entry map from the
// name (or position 0) to nil or an empty map, and always written as the bare
// name. What the cap limits and how a share is computed is not the codec's
// concern: it carries the two fields.
#include "protocol/access/shared_cap.hpp"

#include "protocol/solver/solver.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

constexpr Variant kRules[] = {{"proportional"}};

constexpr Field kSharedCapFields[] = {
    {"cap", &solver::t_quantised_value},
    {"rule", &t_shared_cap_rule},
};

}  // namespace

constinit const Enum kSharedCapRule{"SharedCapRule", Repr::External, {}, {}, kRules};
constinit const Record kSharedCap{"SharedCap", {}, kSharedCapFields};
constinit const Type t_shared_cap_rule{.k = K::Enum, .enm = &kSharedCapRule};
constinit const Type t_shared_cap{.k = K::Record, .rec = &kSharedCap};

}  // namespace ov::protocol::access
