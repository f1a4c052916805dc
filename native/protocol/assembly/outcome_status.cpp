// How faithfully an outcome evaluation could observe a delegated run, written
// by its wire name. (How complete a run's recorded outcome is, and whether a
// side effect happened, are the run completion state and the write-back effect
// status of the work and ingest records.)
#include "protocol/assembly/assembly.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Variant kFidelities[] = {{"full_step"},        {"tool_calls"},        {"final_output"},
                                   {"trace_incomplete"}, {"outcome_uncertain"}, {"cancelled"}};

}  // namespace

constinit const Enum kOutcomeFidelity{"OutcomeFidelity", Repr::External, {}, {}, kFidelities};
constinit const Type t_outcome_fidelity{.k = K::Enum, .enm = &kOutcomeFidelity};

}  // namespace ov::protocol::assembly
