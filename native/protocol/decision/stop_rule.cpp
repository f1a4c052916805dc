// The rule that stops the rounds of a topology: a round count, a quorum, a
// verifier's pass with its round cap, the budget or the deadline. Tagged by
// "rule" inside its own map (or by the first element of a sequence). The
// counted rules refuse keys they do not declare; budget and deadline take no
// fields and drop whatever stands beside their tag. No rule is checked against
// the topology (a quorum's k may exceed its n).
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kMaxRoundsFields[] = {{"n", &t_u8}};
constexpr Field kQuorumFields[] = {{"k", &t_u8}, {"n", &t_u8}};
constexpr Field kVerifierPassFields[] = {{"max_rounds", &t_u8}};

constexpr Record kMaxRounds{"MaxRounds", "StopRule", kMaxRoundsFields};
constexpr Record kQuorum{"Quorum", "StopRule", kQuorumFields};
constexpr Record kVerifierPass{"VerifierPass", "StopRule", kVerifierPassFields};

constexpr Variant kRules[] = {
    {"max_rounds", "MaxRounds", Form::Struct, nullptr, &kMaxRounds},
    {"quorum", "Quorum", Form::Struct, nullptr, &kQuorum},
    {"verifier_pass", "VerifierPass", Form::Struct, nullptr, &kVerifierPass},
    {"budget", "Budget"},
    {"deadline", "Deadline"},
};

}  // namespace

constinit const Enum kStopRule{"StopRule", Repr::Internal, "rule", {}, kRules};
constinit const Type t_stop_rule{.k = K::Enum, .enm = &kStopRule};

}  // namespace ov::protocol::decision
