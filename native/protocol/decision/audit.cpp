// Whether a statistical record was drawn into the audit sample and with which
// inclusion probability. The draw is the caller's own claim: `sampled` may be
// true with any probability, nothing here redraws it.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Field kAuditFields[] = {
    {"inclusion_probability", &solver::t_unit_rational},
    {"sampled", &t_bool},
};
}  // namespace

constinit const Record kAuditDraw{"AuditDraw", {}, kAuditFields};
constinit const Type t_audit_draw{.k = K::Record, .rec = &kAuditDraw};
constinit const Type t_opt_audit_draw{K::Opt, &t_audit_draw};

}  // namespace ov::protocol::decision
