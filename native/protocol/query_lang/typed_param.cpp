// Typed query parameters: a name bound to a value of one of six kinds.
//
// The record is read from a map or from the two-element sequence of name and
// value. The value is adjacently tagged: in a map the tag under "type" names the
// kind (a str, or a one-entry map from the name or position to nil or an empty
// map; never a bare integer or a bin) and the content stands under "value", in
// either order, other keys passed over with their values; in a sequence the
// kind (name or position) comes first and the content second.
//
// Names, texts and IRIs are carried unchecked (an IRI is not parsed); an IRI
// list holds at most 64 texts, duplicates and empty texts kept; a rational is a
// unit rational checked by the solver's rules. Written as a map of name and
// value, the value as a map of "type" (the kind's name) and "value".
#include "protocol/query_lang/query_lang.hpp"

#include "protocol/solver/solver.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr Type t_iri_list{.k = K::List, .sub = &t_str, .n = 64};

constexpr Variant kKinds[] = {
    {"bool", {}, Form::Newtype, &t_bool},
    {"int", {}, Form::Newtype, &t_i64},
    {"text", {}, Form::Newtype, &t_str},
    {"iri", {}, Form::Newtype, &t_str},
    {"iri_list", {}, Form::Newtype, &t_iri_list},
    {"rational", {}, Form::Newtype, &solver::t_unit_rational},
};

constexpr Field kTypedParamFields[] = {
    {"name", &t_str},
    {"value", &t_typed_value},
};

}  // namespace

// Keys other than the tag and the content are skipped, not refused.
constinit const Enum kTypedValue{"TypedValue", Repr::Adjacent, "type", "value", kKinds, 0};
constinit const Type t_typed_value{.k = K::Enum, .enm = &kTypedValue};
constinit const Record kTypedParam{"TypedParam", {}, kTypedParamFields};
constinit const Type t_typed_param{.k = K::Record, .rec = &kTypedParam};

}  // namespace ov::protocol::query_lang
