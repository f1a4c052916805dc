// Entry points of sorting and the order statistics.
#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/sorting.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

using ov::py::Signature;

// Only sort takes an axis; argsort accepts only a, and percentile and quantile need both a and q.
constexpr const char* kSort[] = {"a", "axis"};
constexpr const char* kA[] = {"a"};
constexpr const char* kAQ[] = {"a", "q"};

constexpr Signature kSortSig{"sort", kSort, 1};
constexpr Signature kArgsortSig{"argsort", kA, 1};
constexpr Signature kPercentileSig{"percentile", kAQ, 2};
constexpr Signature kQuantileSig{"quantile", kAQ, 2};

// Shared by percentile and quantile, so linear_percentile receives a fraction: percentile(a, 25)
// passes 25 / 100 = 0.25, and quantile(a, 0.25) passes 0.25 unchanged.
PyObject* order_statistic(const Signature& sig, PyObject* args, PyObject* kwargs, double scale) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(sig, args, kwargs, slots)) return nullptr;
  double q = 0;
  if (!ov::py::arg_real(slots[1], "q", q)) return nullptr;
  std::vector<double> a;
  if (!to_vector(slots[0], a)) return nullptr;
  return finish(linear_percentile(a, scale == 1.0 ? q : q / scale));
}

}  // namespace

PyObject* fn_sort(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* slots[2] = {};
  if (!ov::py::bind(kSortSig, args, kwargs, slots)) return nullptr;
  // axis defaults to -1 and is always set, so *k is read directly after check_axis.
  std::int64_t axis = -1;
  if (slots[1] && !ov::py::arg_i64(slots[1], "axis", axis)) return nullptr;
  Array a;
  if (!to_array(slots[0], a)) return nullptr;
  std::optional<std::size_t> k;
  if (!check_axis(axis, a.shape.size(), k)) return nullptr;
  return to_python(sort_along(std::move(a), *k));
}

// argsort works on a flat vector with no axis parameter and returns its index list directly
// through list_of_ints, without finish.
PyObject* fn_argsort(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* a_obj = nullptr;
  if (!ov::py::bind(kArgsortSig, args, kwargs, &a_obj)) return nullptr;
  std::vector<double> a;
  if (!to_vector(a_obj, a)) return nullptr;
  return list_of_ints(argsort(a));
}

PyObject* fn_percentile(PyObject*, PyObject* args, PyObject* kwargs) {
  return order_statistic(kPercentileSig, args, kwargs, 100.0);
}

PyObject* fn_quantile(PyObject*, PyObject* args, PyObject* kwargs) {
  return order_statistic(kQuantileSig, args, kwargs, 1.0);
}

}  // namespace ov::num::py
