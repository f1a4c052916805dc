// Price bars, bar lists, bar windows and the finality of the bars an operation
// takes.
//
// A bar is ten required fields: open and close instants, the four prices and the
// volume as signed 64-bit integers (never scaled or converted), its status, its
// revision (u32) and the instant that revision became known. A bar list has no
// cap, empty included, and keeps its order. Nothing relates one field to another:
// a low above the high or a close before the open is carried as given. A window
// names the instants of its first and last bars and their count (u64). Status
// and finality are unit enumerations written as the bare name.
#include "protocol/market/market.hpp"

#include "protocol/common/finality.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Variant kStatuses[] = {{"provisional"}, {"final"}};

}  // namespace

constinit const Enum kBarStatus{"BarStatus", Repr::External, {}, {}, kStatuses};
constinit const Type t_bar_status{.k = K::Enum, .enm = &kBarStatus};
// The finality names of a read of final or also provisional records.
constinit const Type t_bar_finality{.k = K::Enum, .enm = &kFinality};

namespace {

constexpr Field kBarFields[] = {
    {"open_time", &t_i64},
    {"close_time", &t_i64},
    {"open", &t_i64},
    {"high", &t_i64},
    {"low", &t_i64},
    {"close", &t_i64},
    {"volume", &t_i64},
    {"status", &t_bar_status},
    {"revision", &t_u32},
    {"known_at", &t_i64},
};

constexpr Field kWindowFields[] = {
    {"from_open", &t_i64},
    {"to_close", &t_i64},
    {"bars", &t_u64},
};

}  // namespace

constinit const Record kBarRecord{"BarRecord", {}, kBarFields};
constinit const Type t_bar_record{.k = K::Record, .rec = &kBarRecord};
constinit const Type t_bar_records{.k = K::List, .sub = &t_bar_record};
constinit const Record kBarWindow{"BarWindow", {}, kWindowFields};
constinit const Type t_bar_window{.k = K::Record, .rec = &kBarWindow};

}  // namespace ov::protocol::market
