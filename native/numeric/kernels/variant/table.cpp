// The table of one build's entries, read by dense_dispatch.cpp. Constant
// initialised: no code of the build runs before it is chosen.
#include "numeric/kernels/dense_routines.hpp"
#include "numeric/kernels/variant/variant.hpp"

namespace ov::num::OV_DENSE_NS {

extern const dense::Routines routines;
constinit const dense::Routines routines = {
    OV_DENSE_NAME, &lu_factor, &lu_inverse, &cholesky, &householder_qr, &svd, &pinv_product, &symmetric_eigen,
};

}  // namespace ov::num::OV_DENSE_NS
