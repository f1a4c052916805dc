// Exact quantities without floats: unit rationals, quantised values, and the
// objective level kinds that budgets and level weights name.
//
// A unit rational is a fraction in [0, 1] held as the pair received (never
// reduced: 2/4 stays 2/4), with a denominator of at most 10^12. It is checked
// every time one is read, wherever it is nested, after its two fields; writing
// never checks, since every value written was read through the check.
//
// A quantised value is a signed 64-bit integer and the scale it is read in:
// `pico` (units of 10^-12) or `q32` (binary fixed point, 32 fractional bits).
// Any scale goes with any value; the integer is carried, never converted.
#include <string>

#include "codec/node.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::solver {

using namespace ov::codec;

namespace {

constexpr std::uint64_t kMaxDenominator = 1'000'000'000'000;

// The three rules of a unit rational, in order; the first one broken decides.
bool unit_rational(Node& n, Ctx& c) {
  const std::uint64_t numerator = n.kids[0].u;
  const std::uint64_t denominator = n.kids[1].u;
  if (denominator == 0) return c.err.fail("unit rational denominator must be non-zero");
  if (denominator > kMaxDenominator)
    return c.err.fail("unit rational denominator exceeds " + std::to_string(kMaxDenominator));
  if (numerator > denominator) return c.err.fail("unit rational numerator exceeds its denominator");
  return true;
}

constexpr Field kRationalFields[] = {
    {"numerator", &t_u64},
    {"denominator", &t_u64},
};

constexpr Variant kScales[] = {{"pico"}, {"q32"}};

constexpr Field kQuantisedValueFields[] = {
    {"scale", &t_quantised_scale},
    {"value", &t_i64},
};

constexpr Variant kLevelKinds[] = {{"uncovered"}, {"components"}, {"declared_cost"}, {"declared_p95_latency"}};

}  // namespace

constinit const Record kUnitRationalFields{"UnitRationalFields", {}, kRationalFields,
                                           kStrict, &unit_rational};
constinit const Enum kQuantisedScale{"QuantisedScale", Repr::External, {}, {}, kScales};
constinit const Record kQuantisedValue{"QuantisedValue", {}, kQuantisedValueFields};
constinit const Enum kObjectiveLevelKind{"ObjectiveLevelKind", Repr::External, {}, {}, kLevelKinds};

constinit const Type t_unit_rational{.k = K::Record, .rec = &kUnitRationalFields};
constinit const Type t_quantised_scale{.k = K::Enum, .enm = &kQuantisedScale};
constinit const Type t_quantised_value{.k = K::Record, .rec = &kQuantisedValue};
constinit const Type t_objective_level_kind{.k = K::Enum, .enm = &kObjectiveLevelKind};

}  // namespace ov::protocol::solver
