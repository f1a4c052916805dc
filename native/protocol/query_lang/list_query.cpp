// One page of a listing: up to `limit` items after the item the cursor names.
//
// The cursor is opaque text (any UTF-8, the empty text included); nil or a
// missing key means from the start. Every u32 limit is accepted, 0 included.
// The sequence form is [after, limit]: its first element is always the cursor,
// so a one-element sequence lacks the limit (position 1). Written without the
// "after" entry when there is no cursor.
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr Field kListQueryFields[] = {
    {"after", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_u32},
};

}  // namespace

constinit const Record kListQuery{"ListQuery", {}, kListQueryFields};
constinit const Type t_list_query{.k = K::Record, .rec = &kListQuery};

}  // namespace ov::protocol::query_lang
