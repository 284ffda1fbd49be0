// Composition of the rotation and scale of two transforms that keeps the inner one's translation
// (turning an object about its own position).
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

using Extra = ExtraSource;
// How rows 0 to 2 are made.
enum class Rule : uint8_t {
  kCopyOuter,       // copied from outer, all four elements
  kScaleInner,      // inner's rows times outer's trailing floats
  kScaleOuter,      // outer's rows times inner's trailing floats
  kProduct,         // inner.matrix x outer.matrix
  kScaleInnerTrap,  // kScaleInner, then the engine assertion (a uniform scale over kind 8)
};
struct Cell {
  uint32_t kind;
  Extra extra;
  Rule rule;
  bool reduce;
};

constexpr Extra O = Extra::kOuter;
constexpr Extra I = Extra::kInner;
constexpr Extra X = Extra::kProduct;
constexpr Extra One = Extra::kKept;  // the 1.0s already written
constexpr Rule C = Rule::kCopyOuter;
constexpr Rule D = Rule::kScaleInner;
constexpr Rule E = Rule::kScaleOuter;
constexpr Rule P = Rule::kProduct;
constexpr bool R = true;
constexpr bool N = false;

// By outer kind 3 to 8 (rows) and inner kind 2 to 8 (columns).
constexpr Cell kKeepTranslationTable[6][7] = {
    {{3, O, C, N},
     {3, X, D, R},
     {4, X, D, R},
     {6, O, D, N},
     {6, X, D, R},
     {7, X, D, R},
     {8, One, Rule::kScaleInnerTrap, R}},
    {{4, O, C, N},
     {4, X, P, R},
     {4, X, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R}},
    {{5, O, C, N},
     {6, X, E, R},
     {7, X, P, R},
     {5, One, P, N},
     {6, X, P, R},
     {7, X, P, R},
     {8, I, P, N}},
    {{6, O, C, N},
     {6, X, E, R},
     {7, X, P, R},
     {6, O, P, N},
     {6, X, P, R},
     {7, X, P, R},
     {8, I, P, N}},
    {{7, O, C, N},
     {7, X, P, R},
     {7, X, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R}},
    {{8, O, C, N},
     {8, X, P, R},
     {8, X, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R},
     {8, I, P, R}},
};

void ScaleRowsBy(Matrix4& dst, const vdk::be_f32 s[3], const Matrix4& src) {
  StoreMatrix(dst, ScaledRows(LoadMatrix(src), s[0], s[1], s[2], *image::kZero));
}

void ComposeRotation(Transform& result, const Transform& outer, const Transform& inner,
                     const Cell& cell) {
  result.kind = cell.kind;
  SetCompositionExtra(result, outer, inner, cell.extra);
  switch (cell.rule) {
    case Rule::kCopyOuter:
      for (int i = 0; i < 12; ++i)
        CopyWord(result.matrix.m[i], outer.matrix.m[i]);
      break;
    case Rule::kScaleInner:
      ScaleRowsBy(result.matrix, outer.extra, inner.matrix);
      break;
    case Rule::kScaleInnerTrap:
      ScaleRowsBy(result.matrix, outer.extra, inner.matrix);
      RaiseAssertion();
      break;
    case Rule::kScaleOuter:
      ScaleRowsBy(result.matrix, inner.extra, outer.matrix);
      break;
    case Rule::kProduct:
      Multiply(result.matrix, outer.matrix, inner.matrix);
      break;
  }
}

void ComposeKeepingTranslation(Transform& out, const Transform& outer, const Transform& inner) {
  const uint32_t outer_kind = outer.kind;
  if (outer_kind == kKindIdentity || outer_kind == kKindTranslation) {
    CopyRecord(out, inner);
    return;
  }
  const uint32_t inner_kind = inner.kind;
  if (inner_kind == kKindIdentity) {
    CopyRecord(out, outer);
    return;
  }
  Transform temp{};
  const bool aliased = &out == &outer || &out == &inner;
  if (aliased) temp.kind = kKindIdentity;
  Transform& result = aliased ? temp : out;
  SetExtraOnes(result);
  const Cell* cell = nullptr;
  if (outer_kind < kKindUniformScale || outer_kind > kLastKind || inner_kind < kKindTranslation ||
      inner_kind > kLastKind) {
    RaiseAssertion();  // only the trailing floats and the translation row are written
  } else {
    cell = &kKeepTranslationTable[outer_kind - kKindUniformScale][inner_kind - kKindTranslation];
    ComposeRotation(result, outer, inner, *cell);
  }
  Row(result.matrix, 3) = Row(inner.matrix, 3);
  if (cell != nullptr && cell->reduce) ReduceKind(result, g_keep_translation_stats);
  if (aliased) out = temp;
}

}  // namespace

}  // namespace detail

void MultiplyTransformsKeepTranslation(TransformPtr out, TransformPtr outer, TransformPtr inner) {
  vdk::guest::Enter(kMultiplyTransformsKeepTranslation);
  detail::ComposeKeepingTranslation(*out, *outer, *inner);
}
VDK_GUEST_FUNCTION(kMultiplyTransformsKeepTranslation, MultiplyTransformsKeepTranslation);

}  // namespace tavo::engine::transform
