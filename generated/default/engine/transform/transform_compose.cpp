// Composition of transforms: the result kind and trailing floats chosen from the two kinds, the
// matrix products it uses and the reduction of a result whose scale came out uniform or one.
#include "engine/transform/transform_internal.h"

namespace tavo::engine::transform {

namespace detail {

namespace {

// Counts the reduction passes that ComposeByTable starts. TransformKindStats reads them back.
KindStatsCounters g_transform_stats;

// Incremented as a load and a store, not an atomic read-modify-write: a lost count is harmless.
void Count(std::atomic<uint32_t>& counter) {
  counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

using Extra = ExtraSource;
// How the matrix is made.
enum class Rule : uint8_t {
  kProduct,      // inner.matrix x outer.matrix
  kTranslation,  // outer's rows 0 to 2, inner's translation row through outer's matrix
};
// What one pair of kinds leads to: the result's kind word, the source of its trailing floats, how
// its matrix is made, and whether ReduceKind runs once all of that is in place.
struct Cell {
  uint32_t kind;
  Extra extra;
  Rule rule;
  bool reduce;
};

// Column for an inner of kind 2. A pure translation leaves outer's kind and scale as they are, so
// there is nothing to reduce.
constexpr Cell T(uint32_t kind) {
  return {kind, Extra::kOuter, Rule::kTranslation, false};
}
constexpr Cell P(uint32_t kind, Extra extra, bool reduce) {
  return {kind, extra, Rule::kProduct, reduce};
}
constexpr Extra O = Extra::kOuter;
constexpr Extra I = Extra::kInner;
constexpr Extra X = Extra::kProduct;
constexpr bool R = true;
constexpr bool N = false;

// By outer kind 3 to 8 (rows) and inner kind 2 to 8 (columns). An outer of kind 2 keeps the
// inner's kind, trailing floats and rows, and adds the two translations.
constexpr Cell kCompositionTable[6][7] = {
    {T(3), P(3, X, R), P(4, X, R), P(6, O, N), P(6, X, R), P(7, X, R), P(8, I, N)},
    {T(4), P(4, X, R), P(4, X, R), P(8, I, R), P(8, I, R), P(8, I, R), P(8, I, N)},
    {T(5), P(6, X, R), P(7, X, R), P(5, O, N), P(6, X, R), P(7, X, R), P(8, I, N)},
    {T(6), P(6, X, R), P(7, X, R), P(6, O, N), P(6, X, R), P(7, X, R), P(8, I, N)},
    {T(7), P(7, X, R), P(7, X, R), P(8, I, R), P(8, I, R), P(8, I, R), P(8, I, N)},
    {T(8), P(8, X, R), P(8, X, R), P(8, I, R), P(8, I, R), P(8, I, R), P(8, I, N)},
};

void CopyExtra(Transform& dst, const Transform& src) {
  for (int i = 0; i < 4; ++i)
    CopyWord(dst.extra[i], src.extra[i]);
}

// Outer kind 2: inner's kind word, trailing floats and rows 0 to 2, the translations summed.
void ComposeAfterTranslation(Transform& result, const Transform& outer, const Transform& inner) {
  // Outer's 3x3 part counts as the identity here and is never read, which is why copying inner's
  // rows is enough. Inner's kind is passed on unchecked.
  result.kind = inner.kind;
  CopyExtra(result, inner);
  for (int i = 0; i < 12; ++i)
    CopyWord(result.matrix.m[i], inner.matrix.m[i]);
  for (int j = 0; j < 3; ++j) {
    result.matrix.m[MatrixIndex(3, j)] =
        inner.matrix.m[MatrixIndex(3, j)] + outer.matrix.m[MatrixIndex(3, j)];
  }
  SetOne(result.matrix.m[MatrixIndex(3, 3)]);
}

// Reads outer and inner after it has begun writing result, so result must be a separate record;
// Compose provides a temporary when it is not.
void ComposeByTable(Transform& result, const Transform& outer, const Transform& inner,
                    const Cell& cell) {
  result.kind = cell.kind;
  SetCompositionExtra(result, outer, inner, cell.extra);
  if (cell.rule == Rule::kTranslation) {
    for (int i = 0; i < 12; ++i)
      CopyWord(result.matrix.m[i], outer.matrix.m[i]);
    // Inner's row 3 goes through with its own w, so a w of 1 adds outer's translation. With an
    // outer scale of 2 and translation (1, 0, 0), an inner translation of (3, 0, 0) gives 3 x 2 +
    // 1 = 7 in x. The fourth component computed here is then replaced by exactly 1.0.
    Vector4NoAlias(Row(result.matrix, 3), outer.matrix, Row(inner.matrix, 3));
    SetOne(result.matrix.m[MatrixIndex(3, 3)]);
  } else {
    // The argument order is outer, then inner, because Multiply forms its second matrix times its
    // first.
    Multiply(result.matrix, outer.matrix, inner.matrix);
  }
  // Has to come last: the pass judges the kind and the trailing floats stored above.
  if (cell.reduce) ReduceKind(result, g_transform_stats);
}

}  // namespace

// Kept apart from g_transform_stats and visible outside this source, since ReduceKind takes
// whichever counters its caller passes.
KindStatsCounters g_keep_translation_stats;

void SetCompositionExtra(Transform& result, const Transform& outer, const Transform& inner,
                         ExtraSource source) {
  switch (source) {
    case ExtraSource::kOuter:
      CopyExtra(result, outer);
      break;
    case ExtraSource::kInner:
      CopyExtra(result, inner);
      break;
    // Only three floats are scales. For example (2, 2, 2) and (0.5, 0.5, 0.5) give (1, 1, 1),
    // which ReduceKind can then drop.
    case ExtraSource::kProduct:
      for (int i = 0; i < 3; ++i)
        result.extra[i] = outer.extra[i] * inner.extra[i];
      SetOne(result.extra[3]);
      break;
    case ExtraSource::kKept:
      break;
  }
}

// Treats both inputs as affine: their column 3 is never read, and out always gets 0, 0, 0, 1
// there.
void MultiplyNoAlias(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  const HostMatrix ha = LoadMatrix(a), hb = LoadMatrix(b);
  const float* am = ha.m;
  const float* bm = hb.m;
  const auto sum = [&](int i, int j) {
    // Element (i, j) is row i of b times column j of a, so with row vectors b is applied first and
    // a second. The order of the terms matters for the exact bits, as Dot3 rounds the first
    // product and fuses the other two.
    return Dot3(bm[MatrixIndex(i, 0)], am[MatrixIndex(0, j)], bm[MatrixIndex(i, 1)],
                am[MatrixIndex(1, j)], bm[MatrixIndex(i, 2)], am[MatrixIndex(2, j)]);
  };
  const float zero = *image::kZero;
  for (int i = 0; i < 3; ++i)
    StoreRowValues(&out.m[4 * i], sum(i, 0), sum(i, 1), sum(i, 2), zero);
  // The translation of a is added last.
  StoreRowValues(&out.m[12], sum(3, 0) + am[12], sum(3, 1) + am[13], sum(3, 2) + am[14],
                 *image::kOne);
}

void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  // Both inputs are read before out is written, so out may be either.
  MultiplyNoAlias(out, a, b);
}

// Row vector times matrix with all four columns computed, so unlike MultiplyNoAlias it uses column
// 3 of m and the real w of v.
void Vector4NoAlias(Vector4& out, const Matrix4& m, const Vector4& v) {
  const HostMatrix hm = LoadMatrix(m);
  const HostRow hv = LoadRow(v);
  const float x = hv.v[0], y = hv.v[1], z = hv.v[2], w = hv.v[3];
  HostRow r;
  for (int j = 0; j < 4; ++j) {
    const float sum =
        Dot3(x, hm.m[MatrixIndex(0, j)], y, hm.m[MatrixIndex(1, j)], z, hm.m[MatrixIndex(2, j)]);
    r.v[j] = Fmadd(w, hm.m[MatrixIndex(3, j)], sum);
  }
  StoreRow(out, r);
}

// Compares the second and third scales with the first, not with each other. With a tolerance of
// 0.01, (1.0, 1.009, 0.991) passes although the last two differ by 0.018.
bool UniformScale(const vdk::be_f32 s[3], float tolerance) {
  const float s0 = s[0];
  return WithinTolerance(s0 - s[1], tolerance) && WithinTolerance(s0 - s[2], tolerance);
}

// Changes only the kind word; the matrix and the trailing floats stay as computed, even when they
// are merely close to uniform or one. Kinds 1, 2, 5 and 8 pass through unchanged but still count
// as a pass.
void ReduceKind(Transform& result, KindStatsCounters& stats) {
  Count(stats.passes);
  uint32_t kind = result.kind;
  if (!IsValidKind(kind)) {
    RaiseAssertion();
    return;
  }
  const float one = *image::kOne;
  const float tol = Tolerance();
  if (kind == kKindAxisScale && UniformScale(result.extra, tol)) {
    // The local copy is updated too, so that the next test sees the new kind and one call can
    // reduce twice: kind 4 with scale (1, 1, 1) becomes 3, then 2, and counts two reductions.
    kind = kKindUniformScale;
    result.kind = kind;
    Count(stats.reductions);
  }
  // One element is enough, because kind 3 stands for a uniform scale.
  if (kind == kKindUniformScale && WithinTolerance(result.extra[0] - one, tol)) {
    result.kind = kKindTranslation;
    Count(stats.reductions);
  }
  // The same two steps for the kinds with rotation: 7 becomes 6, and 6 becomes 5 when the scale is
  // one.
  if (kind == kKindRotationAxisScale && UniformScale(result.extra, tol)) {
    kind = kKindRotationUniformScale;
    result.kind = kind;
    Count(stats.reductions);
  }
  if (kind == kKindRotationUniformScale && WithinTolerance(result.extra[0] - one, tol)) {
    result.kind = kKindRotation;
    Count(stats.reductions);
  }
}

void Compose(Transform& out, const Transform& outer, const Transform& inner) {
  const uint32_t outer_kind = outer.kind;
  // An identity on either side returns before the range check, so the other record is copied
  // whole, whatever its kind.
  if (outer_kind == kKindIdentity) {
    CopyRecord(out, inner);
    return;
  }
  const uint32_t inner_kind = inner.kind;
  if (inner_kind == kKindIdentity) {
    CopyRecord(out, outer);
    return;
  }
  // Keeps both table indices in range. Inner's kind is checked only when outer is not kind 2, as
  // that path does not use the table. On failure out is left untouched.
  if (outer_kind < kKindTranslation || outer_kind > kLastKind ||
      (outer_kind != kKindTranslation &&
       (inner_kind < kKindTranslation || inner_kind > kLastKind))) {
    RaiseAssertion();
    return;
  }
  Transform temp;
  // Composing in place is allowed: the result is then built in temp and copied over once both
  // inputs have been read.
  const bool aliased = &out == &outer || &out == &inner;
  Transform& result = aliased ? temp : out;
  if (outer_kind == kKindTranslation) {
    ComposeAfterTranslation(result, outer, inner);
  } else {
    // Row is outer kind minus 3, column is inner kind minus 2. Outer 5 with inner 3 reads row 2,
    // column 1: kind 6, multiplied scales, matrix product, reduced.
    ComposeByTable(
        result, outer, inner,
        kCompositionTable[outer_kind - kKindUniformScale][inner_kind - kKindTranslation]);
  }
  if (aliased) out = temp;
}

}  // namespace detail

// Inner is applied first, then outer; out may be either of them.
void MultiplyTransforms(TransformPtr out, TransformPtr outer, TransformPtr inner) {
  vdk::guest::Enter(kMultiplyTransforms);
  detail::Compose(*out, *outer, *inner);
}
VDK_GUEST_FUNCTION(kMultiplyTransforms, MultiplyTransforms);

void MultiplyMatrices(Matrix4Ptr out, Matrix4Ptr a, Matrix4Ptr b) {
  vdk::guest::Enter<"MultiplyMatrices">();
  detail::Multiply(*out, *a, *b);
}

void MultiplyMatricesNoAlias(Matrix4Ptr out, Matrix4Ptr a, Matrix4Ptr b) {
  vdk::guest::Enter<"MultiplyMatricesNoAlias">();
  detail::MultiplyNoAlias(*out, *a, *b);
}

void TransformVector4(Vector4Ptr out, Matrix4Ptr m, Vector4Ptr v) {
  vdk::guest::Enter<"TransformVector4">();
  // The components of v are read before out is written, so out may be v.
  detail::Vector4NoAlias(*out, *m, *v);
}

void TransformVector4NoAlias(Vector4Ptr out, Matrix4Ptr m, Vector4Ptr v) {
  vdk::guest::Enter<"TransformVector4NoAlias">();
  detail::Vector4NoAlias(*out, *m, *v);
}

bool IsUniformScale(Vector3Ptr scale) {
  vdk::guest::Enter<"IsUniformScale">();
  // The address of x is read as an array of three floats, so x, y and z must lie next to each
  // other.
  return detail::UniformScale(&scale->x, detail::Tolerance());
}

// The two counters are loaded separately, so a composition running on another thread can fall
// between them.
KindReductionStats TransformKindStats() {
  return {detail::g_transform_stats.reductions.load(std::memory_order_relaxed),
          detail::g_transform_stats.passes.load(std::memory_order_relaxed)};
}

KindReductionStats KeepTranslationKindStats() {
  return {detail::g_keep_translation_stats.reductions.load(std::memory_order_relaxed),
          detail::g_keep_translation_stats.passes.load(std::memory_order_relaxed)};
}

}  // namespace tavo::engine::transform
