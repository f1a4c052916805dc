// Entry points of kmeans and best_cosine_prototype; both run their kernel with
// the interpreter lock released.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/cluster.hpp"
#include "numeric/py/boundary.hpp"
#include "numeric/py/entry_helpers.hpp"

namespace ov::num::py {

namespace {

// The order of these names fixes the argv slots; fn_kmeans reads argv[2] and argv[3] only when
// they are non-null, so the last two act as optional.
constexpr const char* kKmeansParams[] = {"data", "k", "max_iter", "seed"};
constexpr const char* kPrototypeParams[] = {"query", "prototypes"};

constexpr ov::py::Signature kKmeans{"kmeans", kKmeansParams, 2};
constexpr ov::py::Signature kPrototype{"best_cosine_prototype", kPrototypeParams, 2};

// Used when max_iter or seed is omitted, since they initialise the variables that arg_u64
// overwrites only for a present argument.
constexpr std::uint64_t kDefaultMaxIter = 100;
constexpr std::uint64_t kDefaultSeed = 42;

constexpr const char* kNotVectors = "prototypes must be a sequence of vectors";
constexpr const char* kBudget = "prototypes exceed the element limit";

// Reads every prototype one at a time, checking each entry's length against
// the remaining element budget before converting it.
bool read_prototypes(PyObject* obj, std::size_t query_len, std::vector<std::vector<double>>& out) {
  // Text and mappings are refused first, so a string is never read as a sequence of characters.
  if (is_text_bytes_or_mapping(obj) || !is_sequence(obj)) return fail_value(kNotVectors);
  const Py_ssize_t count = PySequence_Size(obj);
  if (count < 0) return false;
  // Checked before reserve, so the reservation stays within the element limit.
  if (static_cast<std::size_t>(count) > kElementLimit) return fail_value("prototype count exceeds the element limit");
  // The query and every prototype share one element limit; for example, a 10-element query leaves
  // 999,990 elements for all prototypes together.
  std::size_t budget = kElementLimit - query_len;
  out.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* entry = PySequence_GetItem(obj, i);
    if (!entry) return false;
    // The declared length is checked before conversion, so an oversized entry is refused without
    // being converted; a negative length passes on the exception already set.
    const Py_ssize_t len = PyObject_Size(entry);
    if (len < 0 || static_cast<std::size_t>(len) > budget) {
      Py_DECREF(entry);
      return len < 0 ? false : fail_value(kBudget);
    }
    std::vector<double> v;
    const bool ok = to_vector(entry, v);
    Py_DECREF(entry);
    if (!ok) return false;
    // The converted length is checked again because conversion reads the entry through the
    // sequence protocol and need not match the earlier size.
    if (v.size() > budget) return fail_value(kBudget);
    budget -= v.size();
    out.push_back(std::move(v));
  }
  return true;
}

}  // namespace

PyObject* fn_kmeans(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[4];
    if (!ov::py::bind(kKmeans, args, kwargs, argv)) return nullptr;
    std::uint64_t k = 0, max_iter = kDefaultMaxIter, seed = kDefaultSeed;
    if (!ov::py::arg_u64(argv[1], "k", k)) return nullptr;
    if (argv[2] && !ov::py::arg_u64(argv[2], "max_iter", max_iter)) return nullptr;
    if (argv[3] && !ov::py::arg_u64(argv[3], "seed", seed)) return nullptr;
    // k and max_iter are refused before the data is converted.
    if (auto err = kmeans_limits(k, max_iter)) return raise_numeric(*err);
    Array data;
    if (!to_matrix(argv[0], data)) return nullptr;
    // All Python objects are converted beforehand, so the kernel runs without the interpreter lock
    // and touches no Python object.
    auto r = released([&] { return ov::num::kmeans(data, k, max_iter, seed); });
    return finish(r, [](const KmeansResult& res) {
      return build_tuple([&] { return list_of_ints(res.labels); }, [&] { return to_python(res.centres); });
    });
  });
}

PyObject* fn_best_cosine_prototype(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kPrototype, args, kwargs, argv)) return nullptr;
    std::vector<double> query;
    if (!to_vector(argv[0], query)) return nullptr;
    std::vector<std::vector<double>> prototypes;
    if (!read_prototypes(argv[1], query.size(), prototypes)) return nullptr;
    auto r = released([&] { return cosine_best_match(query, prototypes); });
    return finish(r, [](const std::optional<std::pair<std::size_t, double>>& best) -> PyObject* {
      // An absent match gives None; otherwise the result is an (index, score) tuple.
      if (!best) Py_RETURN_NONE;
      return build_tuple([&] { return PyLong_FromSize_t(best->first); },
                         [&] { return PyFloat_FromDouble(best->second); });
    });
  });
}

}  // namespace ov::num::py
