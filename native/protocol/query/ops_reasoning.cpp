// Reasoning, graph-pattern, shape-validation and user-function operators. Their
// texts (ontologies, classes, queries, shapes, function ids) are carried as
// they came, unchecked.
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;

constexpr Variant kShapeKeeps[] = {{"conforming", "Conforming"}, {"violating", "Violating"}};

// `ontology` defaults to the empty text when absent (or when a sequence body
// stops after `target_class`); nil is not absence and is refused.
constexpr Field kReasonFields[] = {{"target_class", &t_str}, {"ontology", &t_str, Presence::Default}};
constexpr Field kSparqlBgpFields[] = {{"query", &t_str}, {"var", &t_str}};
constexpr Field kValidateShapeFields[] = {{"shape", &t_str}, {"shapes", &t_str}, {"keep", &t_shape_keep}};
constexpr Field kUdfFields[] = {{"id", &t_str}};

}  // namespace

constinit const Enum kShapeKeep{"ShapeKeep", Repr::External, {}, {}, kShapeKeeps};
constinit const Type t_shape_keep{K::Enum, nullptr, 0, {}, nullptr, &kShapeKeep};

constinit const Record kOpReason{"Reason", "Op", kReasonFields, kBody};
constinit const Record kOpSparqlBgp{"SparqlBgp", "Op", kSparqlBgpFields, kBody};
constinit const Record kOpValidateShape{"ValidateShape", "Op", kValidateShapeFields, kBody};
constinit const Record kOpUdf{"Udf", "Op", kUdfFields, kBody};

}  // namespace ov::protocol::query
