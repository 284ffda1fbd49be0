// Comparing matrices and transforms, within a tolerance or exactly, and the shared identity
// transform the identity test compares against.
#include <atomic>

#include "engine/scene/scene_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_ops_internal.h"

namespace tavo::engine::transform {

namespace {

// The shared identity transform's address, written once at the library's start-up.
std::atomic<uint32_t> g_shared_identity{0};

// |a - b| < tolerance on the single-precision difference, the sign bit cleared; a NaN fails.
bool Near(float a, float b, float tolerance) {
  return std::fabs(a - b) < tolerance;
}
bool Equal(float a, float b, float /*unused*/) {
  return a == b;
}

using ElementTest = bool (*)(float, float, float);
using MatrixTest = uint32_t (*)(vdk::GuestPtr<Matrix4>, vdk::GuestPtr<Matrix4>, float);

// The sixteen elements of two matrices in index order; the first failure ends the test.
bool ElementsPass(const Matrix4& a, const Matrix4& b, ElementTest test, float tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!test(a.m[i], b.m[i], tolerance)) return false;
  }
  return true;
}

// The comparison by kind both comparisons share: nothing for kind 1, the translation for kind 2,
// the scale and then the translation for kinds 3 and 4, the whole matrix for kinds 5 to 8.
// Different kinds give 0; equal invalid kinds raise the assertion and give 0.
uint32_t CompareByKind(vdk::GuestPtr<Transform> pa, vdk::GuestPtr<Transform> pb, ElementTest test,
                       MatrixTest matrices, float tolerance) {
  const Transform& a = *pa;
  const Transform& b = *pb;
  const uint32_t kind = a.kind;
  if (kind != b.kind) return 0;
  const auto translation_passes = [&] {
    for (int column = 0; column < 3; ++column) {
      if (!test(a.matrix.m[MatrixIndex(3, column)], b.matrix.m[MatrixIndex(3, column)],
                tolerance)) {
        return false;
      }
    }
    return true;
  };
  switch (kind) {
    case kKindIdentity:
      return 1;
    case kKindTranslation:
      return translation_passes() ? 1 : 0;
    case kKindUniformScale:
    case kKindAxisScale:
      for (int axis = 0; axis < 3; ++axis) {
        if (!test(a.extra[axis], b.extra[axis], tolerance)) return 0;
      }
      return translation_passes() ? 1 : 0;
    case kKindRotation:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
    case kKindGeneral:
      return matrices(MatrixOf(pa), MatrixOf(pb), tolerance);
    default:
      detail::RaiseAssertion();
      return 0;
  }
}

}  // namespace

uint32_t MatricesNearlyEqual(vdk::GuestPtr<Matrix4> a, vdk::GuestPtr<Matrix4> b, float tolerance) {
  vdk::guest::Enter<"MatricesNearlyEqual">();
  return ElementsPass(*a, *b, Near, tolerance) ? 1 : 0;
}

uint32_t TransformsNearlyEqual(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b,
                               float tolerance) {
  vdk::guest::Enter<"TransformsNearlyEqual">();
  return CompareByKind(a, b, Near, MatricesNearlyEqual, tolerance);
}

void CreateSharedIdentityTransform() {
  vdk::guest::Enter<"CreateSharedIdentityTransform">();
  const vdk::GuestPtr<Transform> identity(scene::kNewTransform());
  g_shared_identity.store(identity.address(), std::memory_order_relaxed);
  if (identity) SetTransformIdentity(identity);  // none when its allocation was refused
}

uint32_t TransformIsIdentity(vdk::GuestPtr<Transform> transform, float tolerance) {
  vdk::guest::Enter<"TransformIsIdentity">();
  if (transform->kind == kKindIdentity) return 1;
  return MatricesNearlyEqual(MatrixOf(transform), MatrixOf(SharedIdentityTransform()), tolerance);
}

vdk::GuestPtr<Transform> SharedIdentityTransform() {
  vdk::guest::Enter<"SharedIdentityTransform">();
  return vdk::GuestPtr<Transform>(g_shared_identity.load(std::memory_order_relaxed));
}

void GetSharedIdentityTransform(vdk::GuestPtr<vdk::be_u32> out) {
  vdk::guest::Enter<"GetSharedIdentityTransform">();
  *out = g_shared_identity.load(std::memory_order_relaxed);
}

uint32_t IsSharedIdentityTransform(vdk::GuestPtr<Transform> transform) {
  vdk::guest::Enter<"IsSharedIdentityTransform">();
  return transform.address() == g_shared_identity.load(std::memory_order_relaxed) ? 1 : 0;
}

uint32_t MatricesEqual(vdk::GuestPtr<Matrix4> a, vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"MatricesEqual">();
  return ElementsPass(*a, *b, Equal, 0.0f) ? 1 : 0;
}

uint32_t TransformsEqual(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b) {
  vdk::guest::Enter(kTransformsEqual);
  const MatrixTest matrices = [](vdk::GuestPtr<Matrix4> ma, vdk::GuestPtr<Matrix4> mb, float) {
    return MatricesEqual(ma, mb);
  };
  return CompareByKind(a, b, Equal, matrices, 0.0f);
}
VDK_GUEST_FUNCTION(kTransformsEqual, TransformsEqual);

namespace {

bool HasScale(uint32_t kind) {
  switch (kind) {
    case kKindUniformScale:
    case kKindAxisScale:
    case kKindRotationUniformScale:
    case kKindRotationAxisScale:
    case kKindGeneral:
      return true;
    default:
      return false;
  }
}

}  // namespace

uint32_t TransformsEqualIgnoringScale(vdk::GuestPtr<Transform> a, vdk::GuestPtr<Transform> b) {
  vdk::guest::Enter(kTransformsEqualIgnoringScale);
  vdk::guest::StackLocal<Transform> stripped_a, stripped_b;
  bool stripped = false;
  vdk::GuestPtr<Transform> compared_a = a, compared_b = b;
  if (HasScale(a->kind)) {
    StripTransformScale(stripped_a.ptr(), a);
    compared_a = stripped_a.ptr();
    stripped = true;
  }
  if (HasScale(b->kind)) {
    StripTransformScale(stripped_b.ptr(), b);
    compared_b = stripped_b.ptr();
    stripped = true;
  }
  if (stripped) return TransformsNearlyEqual(compared_a, compared_b, *image::kTransformTolerance);
  return TransformsEqual(a, b);
}
VDK_GUEST_FUNCTION(kTransformsEqualIgnoringScale, TransformsEqualIgnoringScale);

}  // namespace tavo::engine::transform
