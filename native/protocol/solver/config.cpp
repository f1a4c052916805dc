// The solver configuration: the node budget, the most leaves a certificate may
// hold, the denominator of bounds and the gap accepted before the search stops.
//
// Read as is wherever a configuration is carried; inside a certificate it must
// also lie within the solver's ranges, checked as soon as it is read.
#include <string>

#include "codec/node.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

std::string out_of_range(std::string_view name, std::uint64_t value) {
  std::string s = "invalid solver config: ";
  s += name;
  s += " { value: ";
  s += std::to_string(value);
  s += " }";
  return s;
}

// The certificate's configuration rules, in order; the first one broken is reported.
bool certified_config(Node& n, Ctx& c) {
  const std::uint64_t node_budget = n.kids[0].u;
  const std::uint64_t leaves = n.kids[1].u;
  const std::uint64_t denominator = n.kids[2].u;
  const std::string_view gap = n.kids[3].s;  // canonical decimal text: negative iff it starts with '-'
  if (node_budget < 1 || node_budget > 1'000'000'000) return c.err.fail(out_of_range("NodeBudgetOutOfRange", node_budget));
  if (leaves < 1 || leaves > (1u << 20)) return c.err.fail(out_of_range("CertificateLeavesOutOfRange", leaves));
  if (denominator < 1 || denominator > (1u << 16)) return c.err.fail(out_of_range("DenominatorOutOfRange", denominator));
  if (!gap.empty() && gap.front() == '-') return c.err.fail("invalid solver config: NegativeAcceptedGap");
  return true;
}

constexpr Field kConfigFields[] = {
    {"node_budget", &t_u64},
    {"max_certificate_leaves", &t_u32},
    {"bound_denominator", &t_u64},
    {"accepted_gap", &t_canon_int},
};

}  // namespace

constinit const Record kSolverConfigSpec{"SolverConfigSpec", {}, kConfigFields};

constinit const Type t_solver_config_spec{.k = K::Record, .rec = &kSolverConfigSpec};
constinit const Type t_certified_solver_config{.k = K::Record, .rec = &kSolverConfigSpec, .check = &certified_config};

}  // namespace ov::protocol::solver
