// Parameters of the statistics and split operations: matrices of rows, a list
// of targets or labels and a few settings. Rows may be ragged or empty; `y` and
// `labels` are not compared with the rows; `k`, `max_iter` and `n_components`
// may be 0 and are not compared with the data; a test ratio of 0, of 1 or more,
// or negative passes; the seed is carried as given.
#include "protocol/data_science/data_science.hpp"
#include "protocol/finance/finance.hpp"

namespace ov::protocol::data_science {

using namespace ov::codec;
using finance::t_f64_list;
using finance::t_f64_rows;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kLinearRegressionFields[] = {
    {"x", &t_f64_rows},
    {"y", &t_f64_list},
};
constexpr Field kKMeansFields[] = {
    {"data", &t_f64_rows},
    {"k", &t_usize},
    {"max_iter", &t_usize},
};
constexpr Field kPcaFields[] = {
    {"data", &t_f64_rows},
    {"n_components", &t_usize},
};
constexpr Field kComputeStatsFields[] = {{"data", &t_f64_rows}};
constexpr Field kTrainTestSplitFields[] = {
    {"data", &t_f64_rows},
    {"labels", &t_f64_list},
    {"test_ratio", &t_f64},
    {"shuffle", &t_bool},  // a boolean only: 0, 1 and nil are refused
    {"seed", &t_u64},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(DsLinearRegression, kLinearRegressionFields);
OV_PARAMS(DsKMeans, kKMeansFields);
OV_PARAMS(DsPca, kPcaFields);
OV_PARAMS(DsComputeStats, kComputeStatsFields);
OV_PARAMS(DsTrainTestSplit, kTrainTestSplitFields);

#undef OV_PARAMS

}  // namespace ov::protocol::data_science
