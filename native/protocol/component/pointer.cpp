// The pointer a learning write moves and how it moves it. A pointer names an
// adapter by its graph or a generation by its logical name; a movement either
// activates a target, citing the receipt that justifies the move, or rolls the
// pointer back. Both are tagged inside the map ("pointer", "movement"); the tag
// may stand anywhere among the entries, and in the sequence form it comes
// first. Unknown keys beside a variant's fields are refused, except beside the
// rollback tag, which takes no fields and drops whatever stands beside it.
// No text is checked: the receipt digest is carried as received.
#include "protocol/component/component.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

namespace {

constexpr Field kAdapterFields[] = {{"graph", &t_str}};
constexpr Field kGenerationFields[] = {{"logical", &t_str}};
constexpr Record kAdapter{"Adapter", "PointerRef", kAdapterFields};
constexpr Record kGeneration{"Generation", "PointerRef", kGenerationFields};

constexpr Variant kPointers[] = {
    {"adapter", "Adapter", Form::Struct, nullptr, &kAdapter},
    {"generation", "Generation", Form::Struct, nullptr, &kGeneration},
};

constexpr Field kActivateFields[] = {
    {"target", &t_str},
    {"receipt_digest", &t_str},
};
constexpr Record kActivate{"Activate", "PointerMovement", kActivateFields};

constexpr Variant kMovements[] = {
    {"activate", "Activate", Form::Struct, nullptr, &kActivate},
    {"rollback", "Rollback", Form::Unit},
};

}  // namespace

constinit const Enum kPointerRef{"PointerRef", Repr::Internal, "pointer", {}, kPointers};
constinit const Type t_pointer_ref{.k = K::Enum, .enm = &kPointerRef};
constinit const Enum kPointerMovement{"PointerMovement", Repr::Internal, "movement", {}, kMovements};
constinit const Type t_pointer_movement{.k = K::Enum, .enm = &kPointerMovement};

}  // namespace ov::protocol::component
