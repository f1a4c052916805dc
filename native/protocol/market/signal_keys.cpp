// The names of what a market signal is computed on: a price series (listing,
// price basis, bar timeframe, trading calendar) and a signal on it (series,
// indicator version, parameter hash, digest).
//
// Every field is required. Texts are carried as they arrive, the empty text
// included: listing and calendar ids are not held to the identifier alphabet,
// and the parameter hash and the digest are never computed or verified here;
// whoever builds the key supplies them.
#include "protocol/market/market.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Field kSeriesFields[] = {
    {"listing_id", &t_str},
    {"price_basis", &t_str},
    {"timeframe", &t_timeframe},
    {"calendar_id", &t_str},
};

}  // namespace

constinit const Record kSeriesIdentity{"SeriesIdentity", {}, kSeriesFields};
constinit const Type t_series_identity{.k = K::Record, .rec = &kSeriesIdentity};

namespace {

constexpr Field kKeyFields[] = {
    {"series", &t_series_identity},
    {"indicator_version", &t_str},
    {"param_hash", &t_str},  // caller-supplied, not recomputed
    {"digest", &t_str},      // caller-supplied, not recomputed
};

}  // namespace

constinit const Record kSignalKey{"SignalKey", {}, kKeyFields};
constinit const Type t_signal_key{.k = K::Record, .rec = &kSignalKey};

}  // namespace ov::protocol::market
