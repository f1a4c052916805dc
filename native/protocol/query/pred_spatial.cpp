// Spatial predicates: the geometry of a column against a geometry given as
// Well-Known Text (and a distance for SpatialDWithin). The text is kept as
// given: neither parsed nor validated. Each predicate stays the variant it was
// read as.
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Field kColumnWkt[] = {{"column", &t_str}, {"wkt", &t_str}};
constexpr Field kColumnWktDistance[] = {{"column", &t_str}, {"wkt", &t_str}, {"distance", &t_f64}};

}  // namespace

constinit const Record kPredSpatialWithin{"SpatialWithin", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialDWithin{"SpatialDWithin", "Pred", kColumnWktDistance, kLenient};
constinit const Record kPredSpatialContains{"SpatialContains", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialCovers{"SpatialCovers", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialTouches{"SpatialTouches", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialCrosses{"SpatialCrosses", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialOverlaps{"SpatialOverlaps", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialEquals{"SpatialEquals", "Pred", kColumnWkt, kLenient};
constinit const Record kPredSpatialDisjoint{"SpatialDisjoint", "Pred", kColumnWkt, kLenient};

}  // namespace ov::protocol::query
