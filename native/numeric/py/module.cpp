// orvane.numeric: the module definition, its codec entries, the numerical
// functions and constants, and LinAlgError.
#include <Python.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "binding/binding.hpp"
#include "numeric/functions.hpp"
#include "numeric/py/sql_source.hpp"
#include "numeric/py/boundary.hpp"
#include "protocol/method.hpp"

namespace {

// Builds the numeric extension module under multi-phase initialisation: PyInit_numeric hands out
// numeric_def, and the interpreter then runs numeric_exec on the new module. numeric_exec adds, in
// a fixed order, the codec constants with their entry points, LinAlgError, the kernel tag, three
// float constants and the numerical functions listed in kNumericDefs. Each function object is
// bound to the module, and through guarded each numerical entry runs inside ov::py::guard.
// canonical_request_body is the one entry defined here; the others come from ov::num::py.
constexpr const char* kFrameParams[] = {"frame"};
// Binds the single frame parameter of the entry defined next.
constexpr ov::py::Signature kCanonicalSig{"_canonical_request_body", kFrameParams, 1};
// Frames of 16384 bytes or more are canonicalised with the lock released; smaller ones keep it.
constexpr std::size_t kUnlockedFrameBytes = 16 * 1024;

PyObject* canonical_request_body(PyObject*, PyObject* args, PyObject* kwargs) {
  return ov::py::guard([&]() -> PyObject* {
    PyObject* frame = nullptr;
    if (!ov::py::bind(kCanonicalSig, args, kwargs, &frame)) return nullptr;
    std::string_view bytes;
    // The result and any error text are written into out and error rather than returned.
    if (!ov::py::arg_bytes(frame, "frame", bytes)) return nullptr;
    std::string out, error;
    bool ok = false;
    {
      // `bytes` objects are immutable; the caller keeps `frame` alive. A small
      // frame takes less time than handing the lock over and back.
      ov::py::Unlocked unlocked(bytes.size() >= kUnlockedFrameBytes);
      // A 4096-byte frame runs with the lock held, and a 20000-byte one runs with it released. The
      // lock is back once the block closes, before error or out becomes a Python object.
      ok = ov::protocol::canonical_request_body(bytes, out, error);
    }
    // A failed canonicalisation becomes a ValueError carrying the kernel's message, and no bytes
    // are built.
    if (!ok) return ov::py::raise(PyExc_ValueError, error);
    return PyBytes_FromStringAndSize(out.data(), static_cast<Py_ssize_t>(out.size()));
  });
}

// The function takes keyword arguments, so its three-parameter pointer is cast through void* to
// the PyCFunction type that METH_KEYWORDS expects. The docstring's first line and the -- separator
// give the interpreter its text signature.
PyMethodDef kCanonicalDef = {"_canonical_request_body", reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&canonical_request_body)),
                             METH_VARARGS | METH_KEYWORDS, "_canonical_request_body(frame)\n--\n\n"};

// ---- the numerical functions -------------------------------------------------

// Docstrings: the text signature, the separator line, and for some a paragraph.
#define OV_SIG(text) text "\n--\n\n"
// Each docstring is the signature, the -- line and a blank line, with any paragraph joined by
// literal concatenation. OV_DEF below looks each one up as doc_ followed by the function name, so
// a name without its doc_ constant does not compile.
constexpr const char doc_sum[] = OV_SIG("sum(a, axis=None, keepdims=False)");
constexpr const char doc_prod[] = OV_SIG("prod(a, axis=None, keepdims=False)");
constexpr const char doc_mean[] = OV_SIG("mean(a, axis=None, keepdims=False)");
constexpr const char doc_var[] = OV_SIG("var(a, axis=None, ddof=0, keepdims=False)");
constexpr const char doc_std[] = OV_SIG("std(a, axis=None, ddof=0, keepdims=False)");
constexpr const char doc_amin[] = OV_SIG("amin(a, axis=None, keepdims=False)");
constexpr const char doc_amax[] = OV_SIG("amax(a, axis=None, keepdims=False)");
constexpr const char doc_argmin[] = OV_SIG("argmin(a, axis=None, keepdims=False)");
constexpr const char doc_argmax[] = OV_SIG("argmax(a, axis=None, keepdims=False)");
constexpr const char doc_argsort[] = OV_SIG("argsort(a)");
constexpr const char doc_cumsum[] = OV_SIG("cumsum(a)");
constexpr const char doc_cumprod[] = OV_SIG("cumprod(a)");
constexpr const char doc_percentile[] = OV_SIG("percentile(a, q)");
constexpr const char doc_quantile[] = OV_SIG("quantile(a, q)");
constexpr const char doc_sqrt[] = OV_SIG("sqrt(a)");
constexpr const char doc_log[] = OV_SIG("log(a)");
constexpr const char doc_exp[] = OV_SIG("exp(a)");
constexpr const char doc_absolute[] = OV_SIG("absolute(a)");
constexpr const char doc_tanh[] = OV_SIG("tanh(a)");
constexpr const char doc_clip[] = OV_SIG("clip(a, lo, hi)");
constexpr const char doc_nan_to_num[] = OV_SIG("nan_to_num(a, nan=0.0, posinf=..., neginf=...)");
constexpr const char doc_isnan[] = OV_SIG("isnan(a)");
constexpr const char doc_maximum[] = OV_SIG("maximum(a, b)");
constexpr const char doc_minimum[] = OV_SIG("minimum(a, b)");
constexpr const char doc_where_[] = OV_SIG("where_(cond, a, b)");
constexpr const char doc_norm[] = OV_SIG("norm(a)");
constexpr const char doc_norm_ord[] = OV_SIG("norm_ord(a, ord)");
constexpr const char doc_best_cosine_prototype[] = OV_SIG("best_cosine_prototype(query, prototypes)")
    "One native call for detached prototype matching. Rows are extracted one at a time so that zero "
    "vectors may be ragged, and the aggregate size is capped rather than allocating an unbounded nested list.";
constexpr const char doc_dot[] = OV_SIG("dot(a, b)");
constexpr const char doc_matmul[] = OV_SIG("matmul(a, b)");
constexpr const char doc_solve[] = OV_SIG("solve(a, b)");
constexpr const char doc_svdvals[] = OV_SIG("svdvals(a)");
constexpr const char doc_svd[] = OV_SIG("svd(a)");
constexpr const char doc_eigh[] = OV_SIG("eigh(a)");
constexpr const char doc_eigsh[] = OV_SIG("eigsh(a, k)")
    "Returns the k smallest-magnitude eigenpairs of a symmetric matrix, computed densely (cubic cost).";
constexpr const char doc_pinv[] = OV_SIG("pinv(a)");
constexpr const char doc_lstsq[] = OV_SIG("lstsq(a, b)");
constexpr const char doc_qr[] = OV_SIG("qr(a)");
constexpr const char doc_cholesky[] = OV_SIG("cholesky(a)");
constexpr const char doc_det[] = OV_SIG("det(a)");
constexpr const char doc_inv[] = OV_SIG("inv(a)");
constexpr const char doc_matrix_power[] = OV_SIG("matrix_power(a, p)");
constexpr const char doc_spearmanr[] = OV_SIG("spearmanr(a, b)") "Returns (rho, pvalue).";
constexpr const char doc_ks_2samp[] = OV_SIG("ks_2samp(a, b)") "Returns (statistic, pvalue) with the asymptotic p-value.";
constexpr const char doc_norm_ppf[] = OV_SIG("norm_ppf(q, loc=0.0, scale=1.0)")
    "The normal inverse distribution function (quantile).";
constexpr const char doc_norm_pdf[] = OV_SIG("norm_pdf(x, loc=0.0, scale=1.0)") "The normal probability density.";
constexpr const char doc_kmeans[] = OV_SIG("kmeans(data, k, max_iter=100, seed=...)");
constexpr const char doc_normal[] = OV_SIG("normal(loc, scale, size, seed)");
constexpr const char doc_uniform[] = OV_SIG("uniform(low, high, size, seed)");
constexpr const char doc_integers[] = OV_SIG("integers(low, high, size, seed)");
constexpr const char doc_choice_indices[] = OV_SIG("choice_indices(population, size, replace=True, weights=None, seed=0)")
    "Draws a bounded batch of population indices, optionally weighted. `weights` stays a Python object until the "
    "one-dimensional conversion has checked its rank and element count; the native kernel owns all sampling "
    "loops, and the caller receives one list of indices that it can map to arbitrary values.";
constexpr const char doc_permutation_indices[] = OV_SIG("permutation_indices(population, seed=0)")
    "Returns one bounded, uniformly random permutation of population indices.";
constexpr const char doc_zeros[] = OV_SIG("zeros(shape)");
constexpr const char doc_ones[] = OV_SIG("ones(shape)");
constexpr const char doc_empty[] = OV_SIG("empty(shape)")
    "Zero-filled, not uninitialised: the values cross into Python as real list elements, and uninitialised "
    "contents would publish arbitrary memory. The name stays for call-site parity; the guarantee is strictly "
    "stronger.";
constexpr const char doc_full[] = OV_SIG("full(shape, fill_value)");
constexpr const char doc_eye[] = OV_SIG("eye(n, m=None, k=0)");
constexpr const char doc_arange[] = OV_SIG("arange(start, stop=None, step=1.0)")
    "Called with one argument, that argument is the stop (and the start is 0.0); otherwise the arguments are "
    "start, stop and an optional step.";
constexpr const char doc_linspace[] = OV_SIG("linspace(start, stop, num=50, endpoint=True)");
constexpr const char doc_array[] = OV_SIG("array(a)")
    "Validates and normalises a scalar or sequence tree into the canonical nested-list form. This is not an "
    "identity function: it enforces rectangularity, the rank and element limits and the conversion to floats, "
    "so a value that has gone through it is accepted by every other function of this module.";
constexpr const char doc_asarray[] = OV_SIG("asarray(a)");
constexpr const char doc_isclose[] = OV_SIG("isclose(a, b, rtol=1e-05, atol=1e-08, equal_nan=False)");
constexpr const char doc_concatenate[] = OV_SIG("concatenate(arrays, axis=0)");
constexpr const char doc_reshape[] = OV_SIG("reshape(a, shape)");
constexpr const char doc_stack[] = OV_SIG("stack(arrays, axis=0)");
constexpr const char doc_vstack[] = OV_SIG("vstack(arrays)")
    "Stacks row-wise. One-dimensional inputs are promoted to single rows first, so a list of two equal-length "
    "lists gives a two-by-two result rather than an error.";
constexpr const char doc_diag[] = OV_SIG("diag(a, k=0)")
    "One name for two operations: extracts a diagonal from a two-dimensional input, or builds a diagonal matrix "
    "from a one-dimensional one.";
constexpr const char doc_fill_diagonal[] = OV_SIG("fill_diagonal(a, value)")
    "Returns a new value rather than changing its argument in place: a nested list that crossed the boundary is "
    "a copy, so a change made in place could not be seen by the caller, and returning the result makes that "
    "explicit.";
constexpr const char doc_diff[] = OV_SIG("diff(a, n=1, axis=...)");
constexpr const char doc_sort[] = OV_SIG("sort(a, axis=...)");
#undef OV_SIG

// Every entry point runs inside the call guard, whatever its wrapper does.
template <PyObject* (*Fn)(PyObject*, PyObject*, PyObject*)>
PyObject* guarded(PyObject* module, PyObject* args, PyObject* kwargs) {
  // Fn is a template argument, so each entry point gets its own plain function whose address can
  // sit in a PyMethodDef.
  return ov::py::guard([&]() -> PyObject* { return Fn(module, args, kwargs); });
}

// Expands to one table row per name: the name string, the guarded wrapper of fn_<name> cast to
// PyCFunction, keyword calling, and doc_<name>.
#define OV_DEF(name)                                                                                           \
  {#name, reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&guarded<&ov::num::py::fn_##name>)),          \
   METH_VARARGS | METH_KEYWORDS, doc_##name},
// OV_NUMERIC_FUNCTIONS applies OV_DEF to each function name; the final all-null row is the
// sentinel that stops the loop in numeric_exec.
PyMethodDef kNumericDefs[] = {OV_NUMERIC_FUNCTIONS(OV_DEF){nullptr, nullptr, 0, nullptr}};
#undef OV_DEF
// Fails the build unless the list yields exactly 70 rows plus the sentinel, so adding or removing
// a function means changing this count too.
static_assert(sizeof(kNumericDefs) / sizeof(kNumericDefs[0]) == 70 + 1);

// A function object bound to the module, with "numeric" as its __module__.
PyObject* function(PyMethodDef* def, PyObject* module) {
  // The name string is released right after PyCFunction_NewEx, so a failure there still leaves no
  // reference of it behind.
  PyObject* modname = PyUnicode_FromString("numeric");
  if (!modname) return nullptr;
  PyObject* f = PyCFunction_NewEx(def, module, modname);
  Py_DECREF(modname);
  return f;
}

// Adds a function under the name its object reports.
bool add_function(PyObject* module, PyMethodDef* def) {
  PyObject* f = function(def, module);
  if (!f) return false;
  // The name is read back from the object, which for a built-in function is the ml_name of def.
  PyObject* name = PyObject_GetAttrString(f, "__name__");
  const char* text = name ? PyUnicode_AsUTF8AndSize(name, nullptr) : nullptr;
  if (!text) {
    Py_XDECREF(name);
    Py_DECREF(f);
    return false;
  }
  // f is not released after this call, so add_public owns it from here on; only the name is
  // dropped.
  const bool ok = ov::py::add_public(module, text, f);
  Py_DECREF(name);
  return ok;
}

// Returns 0 on success and -1 at the first failure, the contract of a Py_mod_exec slot. Nothing
// here removes attributes already added before a failure.
int numeric_exec(PyObject* module) {
  using ov::py::add_public;
  // Order of `__all__` and of the attributes: codec constants and entries, LinAlgError,
  // the kernel tag, the three constants, then the 70 numerical functions.
  if (!add_public(module, "__sql_source_codec__", PyUnicode_FromString("ov/sql-source/v1"))) return -1;
  if (!add_public(module, "__sql_source_limits__", Py_BuildValue("(iii)", 16777216, 1000000, 64))) return -1;
  // These entry points are added through add_function, so they get the same binding and __module__
  // as the numerical functions.
  if (!add_function(module, &ov::num::py::kPrepareSqlSourceBatchDef)) return -1;
  if (!add_function(module, &ov::num::py::kCanonicalSqlSourceJsonDef)) return -1;
  if (!add_public(module, "__method_body_codec__", PyUnicode_FromString(ov::protocol::kMethodBodyCodec.data()))) return -1;
  if (!add_function(module, &kCanonicalDef)) return -1;

  PyObject* linalg = ov::num::py::linalg_error_type();
  if (!linalg) return -1;
  // The extra reference is the one add_public takes over, as it takes the new objects passed to it
  // elsewhere in this function.
  Py_INCREF(linalg);
  if (!add_public(module, "LinAlgError", linalg)) return -1;
  if (!add_public(module, "__kernel__", PyUnicode_FromString("ov-numeric"))) return -1;
  // pi is the same double as the interpreter's math.pi; inf comes from numeric_limits.
  if (!add_public(module, "pi", PyFloat_FromDouble(3.141592653589793))) return -1;
  if (!add_public(module, "inf", PyFloat_FromDouble(std::numeric_limits<double>::infinity()))) return -1;
  // The positive quiet NaN: sign 0, exponent all ones, only the highest fraction bit set.
  if (!add_public(module, "nan", PyFloat_FromDouble(std::bit_cast<double>(std::uint64_t{0x7ff8000000000000})))) return -1;

  // Walks the table up to the sentinel, adding the functions in table order after all the
  // constants.
  for (PyMethodDef* def = kNumericDefs; def->ml_name; ++def)
    if (!add_function(module, def)) return -1;
  return 0;
}

// Only an exec slot: the interpreter creates the module object, and numeric_exec fills it in.
PyModuleDef_Slot numeric_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&numeric_exec)},
    {0, nullptr},
};

// m_size is 0, so the module keeps no per-module state; the name must match the one in
// PyInit_numeric.
PyModuleDef numeric_def = {
    PyModuleDef_HEAD_INIT, "numeric", "The `orvane.numeric` extension module.", 0, nullptr, numeric_slots,
    nullptr, nullptr, nullptr,
};

}  // namespace

// Returns the definition rather than a module; the interpreter creates the module and then runs
// the exec slot.
PyMODINIT_FUNC PyInit_numeric(void) { return PyModuleDef_Init(&numeric_def); }
