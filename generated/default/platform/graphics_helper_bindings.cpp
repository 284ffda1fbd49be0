// The graphics helper library's routines whose guest entry addresses the game's code uses: the
// matrix inverse and transpose, registered at their addresses (the other helpers have none and
// are called directly).
#include <cstdint>

#include <vdk/guest/registry.h>
#include <vdkruntime/graphics/helper_math.h>

namespace {

namespace g = vdk::graphics;

// (out, determinant out or 0, matrix) -> out, or 0 for a matrix with a zero determinant.
uint32_t MatrixInverseEntry(g::MatrixPtr out, uint32_t determinant, g::MatrixPtr m) {
  return g::MatrixInverse(out, determinant, m);
}
VDK_GUEST_FUNCTION(0x82357500, MatrixInverseEntry);

// (out, matrix) -> out; out may be the matrix.
uint32_t MatrixTransposeEntry(g::MatrixPtr out, g::MatrixPtr m) {
  return g::MatrixTranspose(out, m);
}
VDK_GUEST_FUNCTION(0x82357298, MatrixTransposeEntry);

}  // namespace
