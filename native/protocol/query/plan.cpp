// The query plan and the operator enumeration.
//
// A plan is one field, `ops`, the operator list; each operator is externally
// tagged (a one-entry map from its name or index to its body). Every operator
// has a record body, so a bare name is refused; the bodies are declared beside
// their operator families.
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

// In index order: the index is accepted in place of the name, and the names
// are listed in this order when a name is unknown.
constexpr Variant kOps[] = {
    {"Scan", {}, Form::Struct, nullptr, &kOpScan},
    {"ScanAll", {}, Form::Struct, nullptr, &kOpScanAll},
    {"Filter", {}, Form::Struct, nullptr, &kOpFilter},
    {"Traverse", {}, Form::Struct, nullptr, &kOpTraverse},
    {"Expand", {}, Form::Struct, nullptr, &kOpExpand},
    {"Propagate", {}, Form::Struct, nullptr, &kOpPropagate},
    {"Rank", {}, Form::Struct, nullptr, &kOpRank},
    {"RankEmbed", {}, Form::Struct, nullptr, &kOpRankEmbed},
    {"RankNodeDistance", {}, Form::Struct, nullptr, &kOpRankNodeDistance},
    {"RankMentions", {}, Form::Struct, nullptr, &kOpRankMentions},
    {"RankMmr", {}, Form::Struct, nullptr, &kOpRankMmr},
    {"RankText", {}, Form::Struct, nullptr, &kOpRankText},
    {"FuseRrf", {}, Form::Struct, nullptr, &kOpFuseRrf},
    {"Reason", {}, Form::Struct, nullptr, &kOpReason},
    {"SparqlBgp", {}, Form::Struct, nullptr, &kOpSparqlBgp},
    {"ValidateShape", {}, Form::Struct, nullptr, &kOpValidateShape},
    {"Udf", {}, Form::Struct, nullptr, &kOpUdf},
    {"ForeignScan", {}, Form::Struct, nullptr, &kOpForeignScan},
    {"AsOf", {}, Form::Struct, nullptr, &kOpAsOf},
    {"Window", {}, Form::Struct, nullptr, &kOpWindow},
    {"WindowAgg", {}, Form::Struct, nullptr, &kOpWindowAgg},
    {"Foreign", {}, Form::Struct, nullptr, &kOpForeign},
    {"SpatialScan", {}, Form::Struct, nullptr, &kOpSpatialScan},
    {"Reproject", {}, Form::Struct, nullptr, &kOpReproject},
    {"SpatialOp", {}, Form::Struct, nullptr, &kOpSpatialOp},
    {"TensorScan", {}, Form::Struct, nullptr, &kOpTensorScan},
    {"TensorOp", {}, Form::Struct, nullptr, &kOpTensorOp},
    {"Cep", {}, Form::Struct, nullptr, &kOpCep},
    {"SensorFuse", {}, Form::Struct, nullptr, &kOpSensorFuse},
    {"SensorAlign", {}, Form::Struct, nullptr, &kOpSensorAlign},
    {"TsScan", {}, Form::Struct, nullptr, &kOpTsScan},
    {"Derive", {}, Form::Struct, nullptr, &kOpDerive},
    {"Skill", {}, Form::Struct, nullptr, &kOpSkill},
    {"Motif", {}, Form::Struct, nullptr, &kOpMotif},
    {"Events", {}, Form::Struct, nullptr, &kOpEvents},
    {"Probabilistic", {}, Form::Struct, nullptr, &kOpProbabilistic},
    {"EvidenceFor", {}, Form::Struct, nullptr, &kOpEvidenceFor},
    {"Contradicts", {}, Form::Struct, nullptr, &kOpContradicts},
    {"SupportedBy", {}, Form::Struct, nullptr, &kOpSupportedBy},
    {"BeliefAsOf", {}, Form::Struct, nullptr, &kOpBeliefAsOf},
    {"SourceReliability", {}, Form::Struct, nullptr, &kOpSourceReliability},
    {"ConfidenceOp", {}, Form::Struct, nullptr, &kOpConfidenceOp},
    {"ExplainBelief", {}, Form::Struct, nullptr, &kOpExplainBelief},
    {"Attribute", {}, Form::Struct, nullptr, &kOpAttribute},
    {"DecisionScan", {}, Form::Struct, nullptr, &kOpDecisionScan},
    {"Limit", {}, Form::Struct, nullptr, &kOpLimit},
    {"Project", {}, Form::Struct, nullptr, &kOpProject},
};

constexpr Field kPlanFields[] = {{"ops", &t_op_list}};

}  // namespace

constinit const Enum kOp{"Op", Repr::External, {}, {}, kOps};
constinit const Type t_op{K::Enum, nullptr, 0, {}, nullptr, &kOp};
constinit const Type t_op_list{K::List, &t_op};

// Map or one-element sequence; keys that name no field are skipped.
constinit const Record kPlan{"Plan", {}, kPlanFields, kSeqForm};
constinit const Type t_plan{K::Record, nullptr, 0, {}, &kPlan};

}  // namespace ov::protocol::query
