// Operations on the schema attached to a graph, and the listing of its terms.
//
// A schema operation is tagged by "op" inside its own map, its fields beside
// the tag, or comes as the sequence of the name and its fields; the trailing
// optional texts may be left off that sequence. Every operation may name the
// composed digest it expects (any text: no digest form is imposed). Turtle
// texts are carried unparsed; a connector is a canonical identifier; a record
// contract is read strictly and written with its field names in ascending order.
#include "protocol/knowledge_rep/knowledge_rep.hpp"

#include "protocol/common/contract.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};
constexpr Type t_opt_term_kind{.k = K::Opt, .sub = &t_ontology_term_kind};

// Absent or nil: none; always written.
constexpr Field kDigest{"if_composed_digest", &t_opt_str, Presence::Default};

constexpr Field kAttachFields[] = {
    {"source_id", &t_str},
    {"shapes_ttl", &t_opt_str, Presence::Default},
    {"ontology_ttl", &t_opt_str, Presence::Default},
    kDigest,
};
constexpr Field kAttachPackFields[] = {{"connector", &t_resource_id}, kDigest};
constexpr Field kDetachFields[] = {{"source_id", &t_str}, kDigest};
constexpr Field kAttachApprovedFields[] = {
    {"source_id", &t_str},
    {"contract", &t_record_contract},
    {"approval_lease_id", &t_str},
    kDigest,
};
constexpr Field kValidateRepairFields[] = {
    {"source_id", &t_str},
    {"contract", &t_record_contract},
    kDigest,
};

constexpr Record kAttach{"Attach", "GraphSchemaOp", kAttachFields};
constexpr Record kAttachPack{"AttachPack", "GraphSchemaOp", kAttachPackFields};
constexpr Record kDetach{"Detach", "GraphSchemaOp", kDetachFields};
constexpr Record kAttachApproved{"AttachApproved", "GraphSchemaOp", kAttachApprovedFields};
constexpr Record kValidateRepair{"ValidateRepair", "GraphSchemaOp", kValidateRepairFields};

constexpr Variant kOps[] = {
    {"attach", "Attach", Form::Struct, nullptr, &kAttach},
    {"attach_pack", "AttachPack", Form::Struct, nullptr, &kAttachPack},
    {"detach", "Detach", Form::Struct, nullptr, &kDetach},
    {"attach_approved", "AttachApproved", Form::Struct, nullptr, &kAttachApproved},
    {"validate_repair", "ValidateRepair", Form::Struct, nullptr, &kValidateRepair},
};

}  // namespace

constinit const Enum kGraphSchemaOp{"GraphSchemaOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_graph_schema_op{.k = K::Enum, .enm = &kGraphSchemaOp};

namespace {

constexpr Field kSchemaFields[] = {{"op", &t_graph_schema_op}};
// The limit has no bound beyond its 32 bits.
constexpr Field kClassesFields[] = {
    {"kind", &t_opt_term_kind, Presence::Default},
    {"cursor", &t_opt_str, Presence::Default},
    {"limit", &t_u32},
};

}  // namespace

constinit const Record kGraphSchema{"GraphSchema", "Method", kSchemaFields, kDenyUnknown};
constinit const Record kGraphSchemaClasses{"GraphSchemaClasses", "Method", kClassesFields, kDenyUnknown};

}  // namespace ov::protocol::knowledge_rep
