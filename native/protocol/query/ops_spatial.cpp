// Spatial operators: a scan of a layer within a bounding box, a reprojection
// between EPSG codes, and one geometric operation. No geometry is computed, no
// code looked up, no WKT parsed, and the box's numbers are not compared.
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

// Exactly four numbers, each held as a 64-bit float ("an array of length 4").
constinit const Type t_bbox{K::Array, &t_f64, 4};

namespace {

constexpr Field kBufferFields[] = {{"distance", &t_f64}};
constexpr Field kSimplifyFields[] = {{"tolerance", &t_f64}};
constexpr Field kWktFields[] = {{"wkt", &t_str}};
constexpr Record kBuffer{"Buffer", "SpatialOpKind", kBufferFields, kLenient};
constexpr Record kSimplify{"Simplify", "SpatialOpKind", kSimplifyFields, kLenient};
constexpr Record kUnion{"Union", "SpatialOpKind", kWktFields, kLenient};
constexpr Record kIntersection{"Intersection", "SpatialOpKind", kWktFields, kLenient};
constexpr Record kDifference{"Difference", "SpatialOpKind", kWktFields, kLenient};
constexpr Variant kKinds[] = {
    {"Buffer", {}, Form::Struct, nullptr, &kBuffer},
    {"ConvexHull"},
    {"Simplify", {}, Form::Struct, nullptr, &kSimplify},
    {"Centroid"},
    {"Union", {}, Form::Struct, nullptr, &kUnion},
    {"Intersection", {}, Form::Struct, nullptr, &kIntersection},
    {"Difference", {}, Form::Struct, nullptr, &kDifference},
};

}  // namespace

constinit const Enum kSpatialOpKind{"SpatialOpKind", Repr::External, {}, {}, kKinds};
constinit const Type t_spatial_op_kind{.k = K::Enum, .enm = &kSpatialOpKind};

namespace {

constexpr Type t_opt_u32{K::Opt, &t_u32};

constexpr Field kSpatialScanFields[] = {{"layer", &t_str}, {"bbox", &t_bbox}};
// `from_epsg` is none when its key is absent, nil, or the sequence ends before it.
constexpr Field kReprojectFields[] = {{"to_epsg", &t_u32}, {"from_epsg", &t_opt_u32, Presence::Default}};
constexpr Field kSpatialOpFields[] = {{"kind", &t_spatial_op_kind}};

}  // namespace

constinit const Record kOpSpatialScan{"SpatialScan", "Op", kSpatialScanFields, kLenient};
constinit const Record kOpReproject{"Reproject", "Op", kReprojectFields, kLenient};
constinit const Record kOpSpatialOp{"SpatialOp", "Op", kSpatialOpFields, kLenient};

}  // namespace ov::protocol::query
