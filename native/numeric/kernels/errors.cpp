// Failure values shared by the kernels.
#include "numeric/array.hpp"

namespace ov::num {

// Kept out of line so that every kernel translation unit shares one definition.
NumericError value_error(std::string message) { return {ErrKind::Value, std::move(message)}; }
NumericError linalg_error(std::string message) { return {ErrKind::LinAlg, std::move(message)}; }

}  // namespace ov::num
