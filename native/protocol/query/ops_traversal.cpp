// Traversal, expansion, propagation and time-travel operators, with the edge
// directions, time axes and propagation models they carry. No relation between
// the values is checked (`min` may exceed `max`).
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;

constexpr Variant kEdgeDirections[] = {{"Out"}, {"In"}, {"Both"}};
constexpr Variant kTimeAxes[] = {{"Valid"}, {"Transaction"}};

constexpr Field kCascadeFields[] = {{"samples", &t_u32}, {"seed", &t_u64}};

}  // namespace

constinit const Enum kEdgeDirection{"EdgeDirection", Repr::External, {}, {}, kEdgeDirections};
constinit const Type t_edge_direction{K::Enum, nullptr, 0, {}, nullptr, &kEdgeDirection};
constinit const Enum kTimeAxis{"TimeAxis", Repr::External, {}, {}, kTimeAxes};
constinit const Type t_time_axis{K::Enum, nullptr, 0, {}, nullptr, &kTimeAxis};

namespace {

constinit const Record kCascade{"Cascade", "PropagateModel", kCascadeFields, kBody};

// `noisy_or` carries nothing and is written as its bare name.
constexpr Variant kPropagateModels[] = {
    {"noisy_or", "NoisyOr"},
    {"cascade", "Cascade", Form::Struct, nullptr, &kCascade},
};

constexpr Field kTraverseFields[] = {{"rel", &t_str}, {"min", &t_usize}, {"max", &t_usize}};
// The `rel` of an expansion or a propagation is optional: an absent key or nil is
// none, written back as nil. In the sequence form every element counts, `rel` included.
constexpr Field kExpandFields[] = {
    {"rel", &t_opt_str, Presence::Optional},
    {"dir", &t_edge_direction},
    {"min", &t_usize},
    {"max", &t_usize},
    {"edge_preds", &t_predicate_list},
};
constexpr Field kPropagateFields[] = {
    {"model", &t_propagate_model},
    {"rel", &t_opt_str, Presence::Optional},
    {"dir", &t_edge_direction},
    {"edge_preds", &t_predicate_list},
    {"hops", &t_usize},
    {"default_transmission", &t_f64},
};
constexpr Field kAsOfFields[] = {{"ts", &t_f64}, {"axis", &t_time_axis}};

}  // namespace

constinit const Enum kPropagateModel{"PropagateModel", Repr::External, {}, {}, kPropagateModels};
constinit const Type t_propagate_model{K::Enum, nullptr, 0, {}, nullptr, &kPropagateModel};

constinit const Record kOpTraverse{"Traverse", "Op", kTraverseFields, kBody};
constinit const Record kOpExpand{"Expand", "Op", kExpandFields, kBody};
constinit const Record kOpPropagate{"Propagate", "Op", kPropagateFields, kBody};
constinit const Record kOpAsOf{"AsOf", "Op", kAsOfFields, kBody};

}  // namespace ov::protocol::query
