// Entry points of the seeded sampling functions: normal, uniform, integers,
// choice_indices, permutation_indices. Each builds its own generator from its
// seed; the interpreter lock is held throughout.
#include <cstdint>
#include <vector>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/kernels/random.hpp"
#include "numeric/py/boundary.hpp"

namespace ov::num::py {

namespace {

// Names in call order; each entry reads argv by these positions, so reordering a list changes
// which argument lands in which slot.
constexpr const char* kNormalParams[] = {"loc", "scale", "size", "seed"};
// Shared by uniform and integers: uniform converts low and high to reals, and integers converts
// them to signed 64-bit values.
constexpr const char* kRangeParams[] = {"low", "high", "size", "seed"};
constexpr const char* kChoiceParams[] = {"population", "size", "replace", "weights", "seed"};
constexpr const char* kPermutationParams[] = {"population", "seed"};

// The trailing count matches how many leading slots each entry reads without a null check: all
// four here, population and size for choice_indices, and population alone for permutation_indices.
constexpr ov::py::Signature kNormal{"normal", kNormalParams, 4};
constexpr ov::py::Signature kUniform{"uniform", kRangeParams, 4};
constexpr ov::py::Signature kIntegers{"integers", kRangeParams, 4};
constexpr ov::py::Signature kChoice{"choice_indices", kChoiceParams, 2};
constexpr ov::py::Signature kPermutation{"permutation_indices", kPermutationParams, 1};

// Converters handed to finish: floats for real-valued samples, and ints for integer draws and
// index lists.
PyObject* floats(const std::vector<double>& v) { return list_of_floats(v); }
PyObject* ints(const std::vector<std::int64_t>& v) { return list_of_ints(v); }

}  // namespace

PyObject* fn_normal(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[4];
    // A false return from bind or from any arg_ helper ends the call with null, which is the
    // CPython signal of a raised error.
    if (!ov::py::bind(kNormal, args, kwargs, argv)) return nullptr;
    double loc = 0.0, scale = 0.0;
    std::uint64_t size = 0, seed = 0;
    // The short-circuit || stops at the first failing argument, so later arguments are not
    // converted.
    if (!ov::py::arg_real(argv[0], "loc", loc) || !ov::py::arg_real(argv[1], "scale", scale) ||
        !ov::py::arg_u64(argv[2], "size", size) || !ov::py::arg_u64(argv[3], "seed", seed))
      return nullptr;
    return finish(sample_normal(loc, scale, size, seed), floats);
  });
}

PyObject* fn_uniform(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[4];
    if (!ov::py::bind(kUniform, args, kwargs, argv)) return nullptr;
    double low = 0.0, high = 0.0;
    std::uint64_t size = 0, seed = 0;
    if (!ov::py::arg_real(argv[0], "low", low) || !ov::py::arg_real(argv[1], "high", high) ||
        !ov::py::arg_u64(argv[2], "size", size) || !ov::py::arg_u64(argv[3], "seed", seed))
      return nullptr;
    return finish(sample_uniform(low, high, size, seed), floats);
  });
}

PyObject* fn_integers(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[4];
    if (!ov::py::bind(kIntegers, args, kwargs, argv)) return nullptr;
    std::int64_t low = 0, high = 0;
    std::uint64_t size = 0, seed = 0;
    if (!ov::py::arg_i64(argv[0], "low", low) || !ov::py::arg_i64(argv[1], "high", high) ||
        !ov::py::arg_u64(argv[2], "size", size) || !ov::py::arg_u64(argv[3], "seed", seed))
      return nullptr;
    return finish(sample_integers(low, high, size, seed), ints);
  });
}

PyObject* fn_choice_indices(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[5];
    if (!ov::py::bind(kChoice, args, kwargs, argv)) return nullptr;
    std::uint64_t population = 0, size = 0, seed = 0;
    // replace starts true, so omitting it samples with replacement.
    bool replace = true;
    if (!ov::py::arg_u64(argv[0], "population", population) || !ov::py::arg_u64(argv[1], "size", size))
      return nullptr;
    if (argv[2] && !ov::py::arg_bool(argv[2], "replace", replace)) return nullptr;
    if (argv[4] && !ov::py::arg_u64(argv[4], "seed", seed)) return nullptr;
    // choice_limits checks population and size before weights are converted, so its error, raised
    // through raise_numeric, is reported ahead of a bad weights argument.
    if (auto err = choice_limits(population, size)) return raise_numeric(*err);
    std::vector<double> weights;
    // Omitted and None weights both leave weighted false, and the kernel then gets a null pointer
    // rather than an empty vector.
    const bool weighted = !ov::py::absent_or_none(argv[3]);
    if (weighted && !to_vector(argv[3], weights)) return nullptr;
    return finish(sample_choice(population, size, replace, weighted ? &weights : nullptr, seed), ints);
  });
}

PyObject* fn_permutation_indices(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* argv[2];
    if (!ov::py::bind(kPermutation, args, kwargs, argv)) return nullptr;
    std::uint64_t population = 0, seed = 0;
    if (!ov::py::arg_u64(argv[0], "population", population)) return nullptr;
    // An omitted seed leaves seed at 0, as in choice_indices, so all unseeded calls share that
    // seed value.
    if (argv[1] && !ov::py::arg_u64(argv[1], "seed", seed)) return nullptr;
    return finish(sample_permutation(population, seed), ints);
  });
}

}  // namespace ov::num::py
