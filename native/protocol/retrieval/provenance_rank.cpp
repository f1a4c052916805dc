// Parameters of RankByProvenance: the candidates to rank and the two weights.
//
// Floats are read from any number and written as float 64 with no range or
// finiteness check (the weights and scores are the caller's own claims). The
// nested records skip unknown keys and integer keys past their last field; the
// operation's params refuse them.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kLenient = kSeqForm;  // unknown keys skipped with their values

constexpr const Type* kF64Pair[] = {&t_f64, &t_f64};

constexpr Field kCalibrationFields[] = {
    {"interval", &t_f64_pair},
    {"level", &t_f64},
    {"evidence_count", &t_u64},
};

constexpr Type t_opt_calibration{K::Opt, &t_calibration_wire};

constexpr Field kCandidateFields[] = {
    {"id", &t_str},
    {"similarity", &t_f64},
    {"source_reliability", &t_f64},
    {"freshness", &t_f64},
    // A sequence of four has none; nil is none; left out when none.
    {"calibration", &t_opt_calibration, Presence::Default, Skip::IfAbsent},
};

constexpr Field kWeightsFields[] = {
    {"similarity", &t_f64},
    {"evidence_quality", &t_f64},
};

constexpr Type t_candidates{K::List, &t_retrieval_candidate_wire};  // no cap of its own
// {"similarity": 0.5, "evidence_quality": 0.5}
constexpr std::string_view kDefaultWeights{
    "\x82\xaa" "similarity\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00\xb0" "evidence_quality\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00", 47};

constexpr Field kRankFields[] = {
    {"candidates", &t_candidates},
    // Absent: similarity 0.5 and evidence quality 0.5, so that the written params
    // always carry them. Nil is refused as a value that is not a record.
    {.name = "weights", .type = &t_rank_weights_wire, .presence = Presence::Default, .preset = kDefaultWeights},
};

}  // namespace

constinit const Type t_f64_pair{.k = K::Tuple, .subs = kF64Pair};

constinit const Record kCalibrationWire{"CalibrationWire", {}, kCalibrationFields, kLenient};
constinit const Record kRetrievalCandidateWire{"RetrievalCandidateWire", {}, kCandidateFields, kLenient};
constinit const Record kRankWeightsWire{"RankWeightsWire", {}, kWeightsFields, kLenient};
constinit const Type t_calibration_wire{.k = K::Record, .rec = &kCalibrationWire};
constinit const Type t_retrieval_candidate_wire{.k = K::Record, .rec = &kRetrievalCandidateWire};
constinit const Type t_rank_weights_wire{.k = K::Record, .rec = &kRankWeightsWire};

constinit const Record kRankByProvenance{"RankByProvenance", "Method", kRankFields, kDenyUnknown};

}  // namespace ov::protocol::retrieval
