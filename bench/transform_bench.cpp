// The transform library against native baselines in the same run:
// - Compose: MultiplyTransforms over a realistic mix of kinds (a scene's parent globals and
//   locals: mostly rotations and translations, some scales, identities and general transforms),
//   against the same algorithm on native-endian host records with the same rounding (each
//   multiply-add fused in double and rounded to single, everything else single precision).
// - Invert: InvertTransform over a mix of every kind, against the same algorithm natively.
// - ComposeThroughTable, InvertThroughTable: the same guest functions called by guest address
//   through the function table, against the direct call.
// Each pair is timed alternately in one benchmark, so both see the same machine; the counters are
// ns per operation of each and their ratio.
#if __has_include("engine/transform/transform_api.h")
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "guest_pair_bench.h"

namespace {

namespace xf = tavo::engine::transform;

constexpr uint32_t kRecords = 0x82A00000;  // guest records: operands, then outputs
constexpr float kTolerance = 1.0e-4f;      // the transform tolerance planted in the image
constexpr int kCount =
    64;  // operations per timed batch (guest and host records stay in the first-level cache)

// Guest memory with the image region (its 1.0, 2.0, 0.0 and tolerance planted) and the function
// table filled from the registry, and a bound guest thread.
class TransformEnvironment {
 public:
  // The guest_ member is built before this body runs, so guest memory already exists when the four
  // constants are stored. A benchmark must create its environment before its batch for the same
  // reason.
  TransformEnvironment() {
    vdk::guest::At<vdk::be_f32>(0x82005388) = 1.0f;
    vdk::guest::At<vdk::be_f32>(0x8200538C) = 2.0f;
    vdk::guest::At<vdk::be_f32>(0x82005390) = 0.0f;
    vdk::guest::At<vdk::be_f32>(0x82009450) = kTolerance;
  }
  ~TransformEnvironment() {}
  TransformEnvironment(const TransformEnvironment&) = delete;
  TransformEnvironment& operator=(const TransformEnvironment&) = delete;

 private:
  tavo::bench::GuestBenchEnvironment guest_;
};

// ---- The same algorithms on native-endian host records ---------------------------------------

struct Host {
  // 1 identity, 2 translation, 3 uniform scale, 4 per-axis scale, 5 rotation, 6 rotation with
  // uniform scale, 7 rotation with per-axis scale, 8 general. Kinds 2 to 8 may also carry a
  // translation.
  uint32_t kind;
  // Row-vector layout: the 3x3 part is in rows 0 to 2, the translation in m[12] to m[14], and the
  // fourth column is m[3], m[7], m[11], m[15].
  float m[16];
  // The axis scales for kinds 3, 4, 6 and 7, and a quaternion (x, y, z, w) in a generated kind 8.
  // Generated kinds 1, 2 and 5 hold ones, so multiplying two extras gives the right scale when one
  // side has none.
  float extra[4];
};

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
// The first product is rounded by itself and the other two terms are fused onto it in turn. The
// results are compared bit for bit with the guest's, so swapping the terms can change the last bit
// and fail the comparison.
float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fmadd(a2, b2, Fmadd(a1, b1, a0 * b0));
}
// Uses the same constant that is planted in the guest image, so both sides lower a kind at the
// same threshold. The bound is strict: a difference equal to the tolerance does not pass.
bool Within(float d) {
  return std::fabs(d) < kTolerance;
}

// Computes b times a for row vectors, so b's transform applies first and a's second. The fourth
// column of either input is not read but written as 0, 0, 0, 1. The product is built in r, so out
// may be a or b.
void HostMultiply(float* out, const float* a, const float* b) {
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      const float s = Dot3(b[4 * i], a[j], b[4 * i + 1], a[4 + j], b[4 * i + 2], a[8 + j]);
      r[4 * i + j] = i == 3 ? s + a[12 + j] : s;
    }
    r[4 * i + 3] = i == 3 ? 1.0f : 0.0f;
  }
  std::memcpy(out, r, sizeof r);
}

// The second and third scales are not compared with each other: 1, 1.00009 and 0.99991 count as
// uniform although the last two differ by 0.00018.
bool HostUniform(const float* s) {
  return Within(s[0] - s[1]) && Within(s[0] - s[2]);
}

// Lowers the kind while leaving matrix and extra as they are. The order lets one call go down two
// steps: kind 4 with scales 1, 1, 1 becomes 3, then 2, adding 2 to stats[0] and 1 to stats[1].
void HostReduce(Host& r, uint32_t* stats) {
  ++stats[1];
  if (r.kind == 4 && HostUniform(r.extra)) r.kind = 3, ++stats[0];
  if (r.kind == 3 && Within(r.extra[0] - 1.0f)) r.kind = 2, ++stats[0];
  if (r.kind == 7 && HostUniform(r.extra)) r.kind = 6, ++stats[0];
  if (r.kind == 6 && Within(r.extra[0] - 1.0f)) r.kind = 5, ++stats[0];
}

// How to compose one pair of kinds: the result's kind, where its extra comes from, whether the
// inner operand is a pure translation, and whether to try a simpler kind afterwards.
struct HostCell {
  uint8_t kind, extra, translation, reduce;  // extra: 0 outer, 1 inner, 2 product
};
// Rows are outer kinds 3 to 8, columns inner kinds 2 to 8. Outer 3 with inner 5 is cell [0][3],
// {6, 0, 0, 0}: a rotation with uniform scale that takes the outer's scale, with a full multiply
// and no reduction. In a cell of kind 8, reduce changes no kind and just counts the call.
constexpr HostCell kHostTable[6][7] = {
    {{3, 0, 1, 0},
     {3, 2, 0, 1},
     {4, 2, 0, 1},
     {6, 0, 0, 0},
     {6, 2, 0, 1},
     {7, 2, 0, 1},
     {8, 1, 0, 0}},
    {{4, 0, 1, 0},
     {4, 2, 0, 1},
     {4, 2, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 0}},
    {{5, 0, 1, 0},
     {6, 2, 0, 1},
     {7, 2, 0, 1},
     {5, 0, 0, 0},
     {6, 2, 0, 1},
     {7, 2, 0, 1},
     {8, 1, 0, 0}},
    {{6, 0, 1, 0},
     {6, 2, 0, 1},
     {7, 2, 0, 1},
     {6, 0, 0, 0},
     {6, 2, 0, 1},
     {7, 2, 0, 1},
     {8, 1, 0, 0}},
    {{7, 0, 1, 0},
     {7, 2, 0, 1},
     {7, 2, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 0}},
    {{8, 0, 1, 0},
     {8, 2, 0, 1},
     {8, 2, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 1},
     {8, 1, 0, 0}},
};

// Element 0 counts lowered kinds, element 1 calls of HostReduce. The counts run on across batches.
uint32_t g_host_stats[2];

// Composes so that inner applies first and outer second. out may be either operand.
[[gnu::noinline]] void HostCompose(Host& out, const Host& outer, const Host& inner) {
  // An identity operand makes the result a copy of the other one, with no table lookup and no
  // change to the counters.
  if (outer.kind == 1) {
    if (&out != &inner) out = inner;
    return;
  }
  if (inner.kind == 1) {
    if (&out != &outer) out = outer;
    return;
  }
  // Keeps the table indices in range; out stays untouched for a kind outside it. With a
  // translation as outer, the inner kind is merely copied and never used as an index, so it is not
  // checked.
  if (outer.kind < 2 || outer.kind > 8 || (outer.kind != 2 && (inner.kind < 2 || inner.kind > 8)))
    return;
  // When out is also an operand, writing into it directly would destroy values that later steps
  // still read, so the result is built in temp and copied at the end.
  Host temp;
  const bool aliased = &out == &outer || &out == &inner;
  Host& r = aliased ? temp : out;
  // A translation applied last leaves the inner 3x3 part, kind and extra as they are; the two
  // translations add up.
  if (outer.kind == 2) {
    r.kind = inner.kind;
    std::memcpy(r.extra, inner.extra, sizeof r.extra);
    std::memcpy(r.m, inner.m, 12 * sizeof(float));
    for (int j = 0; j < 3; ++j)
      r.m[12 + j] = inner.m[12 + j] + outer.m[12 + j];
    r.m[15] = 1.0f;
  } else {
    const HostCell& c = kHostTable[outer.kind - 3][inner.kind - 2];
    r.kind = c.kind;
    if (c.extra == 2) {
      for (int i = 0; i < 3; ++i)
        r.extra[i] = outer.extra[i] * inner.extra[i];
      r.extra[3] = 1.0f;
    } else {
      std::memcpy(r.extra, (c.extra == 0 ? outer : inner).extra, sizeof r.extra);
    }
    // With a pure translation as inner, the outer's 3x3 part carries over and just the last row
    // needs work: the inner translation is sent through the outer matrix.
    if (c.translation) {
      std::memcpy(r.m, outer.m, 12 * sizeof(float));
      const float x = inner.m[12], y = inner.m[13], z = inner.m[14], w = inner.m[15];
      float v[4];
      for (int j = 0; j < 4; ++j)
        v[j] = Fmadd(w, outer.m[12 + j], Dot3(x, outer.m[j], y, outer.m[4 + j], z, outer.m[8 + j]));
      std::memcpy(&r.m[12], v, sizeof v);
      r.m[15] = 1.0f;
    } else {
      HostMultiply(r.m, outer.m, inner.m);
    }
    // Has to follow the extra step above, because the decision reads the scales just stored in r.
    if (c.reduce) HostReduce(r, g_host_stats);
  }
  if (aliased) out = temp;
}

// Multiplies the vector v by the 3x3 part of m. The result is collected in o first, since the
// callers pass the same row as v and dst.
void HostRotateRow(float* dst, const float* m, const float* v) {
  const float x = v[0], y = v[1], z = v[2];
  const float o[3] = {Dot3(x, m[0], y, m[4], z, m[8]), Dot3(x, m[1], y, m[5], z, m[9]),
                      Dot3(x, m[2], y, m[6], z, m[10])};
  std::memcpy(dst, o, sizeof o);
  dst[3] = 1.0f;
}
void HostNegateRow(float* dst, const float* src) {
  for (int i = 0; i < 3; ++i)
    dst[i] = -src[i];
  dst[3] = 1.0f;
}
// Transposes the 3x3 part alone. In place, three swaps do it and the fourth row and column stay;
// the copying path carries these over from src, so both paths give the same matrix.
void HostTranspose(float* dst, const float* src) {
  if (dst == src) {
    std::swap(dst[1], dst[4]);
    std::swap(dst[2], dst[8]);
    std::swap(dst[6], dst[9]);
    return;
  }
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      dst[4 * r + c] = src[4 * c + r];
    dst[4 * r + 3] = src[4 * r + 3];
  }
  std::memcpy(dst + 12, src + 12, 4 * sizeof(float));
}
// The inverse of a rotation is its transpose, and the new translation is the negated old one
// rotated by that transpose. For a quarter turn with rows (0, 1, 0) and (-1, 0, 0) and translation
// (2, 3, 0), it is (-3, 2, 0).
void HostInvertRotation(Host& out, const Host& in) {
  out.kind = 5;
  HostTranspose(out.m, in.m);
  HostNegateRow(out.m + 12, in.m + 12);
  HostRotateRow(out.m + 12, out.m, out.m + 12);
  for (float& e : out.extra)
    e = 1.0f;
}
// Expects a 3x3 part without scale and writes x, y, z, w. The identity has trace 3, so s is 2, f
// is 0.25 and q is 0, 0, 0, 1.
void HostQuaternion(const float* m, float* q) {
  const float t = (m[0] + m[5]) + m[10];
  if (t > 0.0f) {
    const float s = std::sqrt(t + 1.0f), f = 0.5f / s;
    q[3] = 0.5f * s;
    q[0] = (m[9] - m[6]) * f;
    q[1] = (m[2] - m[8]) * f;
    q[2] = (m[4] - m[1]) * f;
    return;
  }
  // With a trace of zero or less, w can be near zero, so the division uses the largest diagonal
  // entry's component instead. For the diagonal 1, -1, -1, s is 2 and q is 1, 0, 0, 0. On a tie
  // the earlier entry wins.
  float largest = m[0];
  if (m[5] > largest) largest = m[5];
  if (m[10] > largest) largest = m[10];
  if (largest == m[0]) {
    const float s = std::sqrt((1.0f + m[0]) - (m[5] + m[10])), f = 0.5f / s;
    q[0] = 0.5f * s, q[1] = (m[1] + m[4]) * f, q[2] = (m[2] + m[8]) * f, q[3] = (m[9] - m[6]) * f;
  } else if (largest == m[5]) {
    const float s = std::sqrt((1.0f + m[5]) - (m[10] + m[0])), f = 0.5f / s;
    q[1] = 0.5f * s, q[2] = (m[6] + m[9]) * f, q[0] = (m[1] + m[4]) * f, q[3] = (m[2] - m[8]) * f;
  } else {
    const float s = std::sqrt((1.0f + m[10]) - (m[0] + m[5])), f = 0.5f / s;
    q[2] = 0.5f * s, q[0] = (m[2] + m[8]) * f, q[1] = (m[6] + m[9]) * f, q[3] = (m[4] - m[1]) * f;
  }
}
// Inverts the 3x3 part as cofactors over the determinant, which must not be zero. Which product of
// a cofactor is rounded first and which is fused affects the last bit, so the operand order
// matters.
void HostInvertAffine(float* d, const float* m) {
  const float c[9] = {Fmsub(m[5], m[10], m[6] * m[9]), Fmsub(m[9], m[2], m[10] * m[1]),
                      Fmsub(m[1], m[6], m[2] * m[5]),  Fmsub(m[8], m[6], m[10] * m[4]),
                      Fmsub(m[0], m[10], m[2] * m[8]), Fmsub(m[4], m[2], m[6] * m[0]),
                      Fmsub(m[9], m[4], m[5] * m[8]),  Fmsub(m[8], m[1], m[9] * m[0]),
                      Fmsub(m[5], m[0], m[4] * m[1])};
  // The determinant reuses the three cofactors in c[0], c[3] and c[6], expanding along the first
  // row of m.
  const float inv = 1.0f / Dot3(m[0], c[0], m[1], c[3], m[2], c[6]);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k)
      d[4 * r + k] = c[3 * r + k] * inv;
    d[4 * r + 3] = 0.0f;
  }
  HostNegateRow(d + 12, m + 12);
  HostRotateRow(d + 12, d, d + 12);
}

// Picks the cheapest inverse the kind allows. out may be the same record as in, and an unknown
// kind leaves out unchanged.
[[gnu::noinline]] void HostInvert(Host& out, const Host& in) {
  switch (in.kind) {
    case 1:
    case 2:
      // A separate out starts as an identity matrix with in's kind; in place, the matrix already
      // has that form. A translation then just needs its last row negated.
      if (&out != &in) {
        out = Host{1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
        out.kind = in.kind;
      }
      if (in.kind == 2) HostNegateRow(out.m + 12, in.m + 12);
      return;
    case 3:
    case 4:
      if (&out != &in) out = in;
      // Index 5 * i walks the diagonal, m[0], m[5], m[10], which holds the scales for these kinds.
      // A scale of 2 with translation 8 gives scale 0.5 and translation -8 * 0.5 = -4.
      for (int i = 0; i < 3; ++i)
        out.m[5 * i] = out.extra[i] = 1.0f / in.m[5 * i];
      HostNegateRow(out.m + 12, in.m + 12);
      for (int i = 0; i < 3; ++i)
        out.m[12 + i] = out.m[12 + i] * out.extra[i];
      return;
    case 5:
      HostInvertRotation(out, in);
      return;
    case 6: {
      out.kind = 6;
      HostTranspose(out.m, in.m);
      // The matrix is scale times rotation, so its transpose still carries the scale once and
      // needs dividing by the square. With scale 2, an entry 2r times 0.25 gives 0.5r, the
      // inverse's entry.
      const float s0 = in.extra[0], f = 1.0f / (s0 * s0);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
          out.m[4 * r + c] = out.m[4 * r + c] * f;
        out.m[4 * r + 3] = 0.0f;
      }
      const float reciprocal = 1.0f / in.extra[0];
      out.extra[0] = out.extra[1] = out.extra[2] = reciprocal;
      out.extra[3] = 1.0f;
      HostNegateRow(out.m + 12, in.m + 12);
      HostRotateRow(out.m + 12, out.m, out.m + 12);
      return;
    }
    case 7: {
      // out may be in, and the scales and rows are needed again after out is written, so the work
      // reads from a copy.
      const Host copy = in;
      Host stripped = copy;
      // Dividing each row by its scale leaves the pure rotation, which HostQuaternion needs.
      stripped.kind = 5;
      for (int r = 0; r < 3; ++r) {
        const float reciprocal = 1.0f / copy.extra[r];
        for (int c = 0; c < 3; ++c)
          stripped.m[4 * r + c] = copy.m[4 * r + c] * reciprocal;
        stripped.m[4 * r + 3] = 0.0f;
      }
      HostTranspose(stripped.m, stripped.m);  // the rigid inverse's 3x3 part
      float q[4];
      HostQuaternion(stripped.m, q);
      // The inverse scales after rotating, while kind 7 scales before it, so the result no longer
      // fits kind 7 and becomes general, with a quaternion in extra.
      out.kind = 8;
      // Each row is divided by its squared scale before the transpose, which turns the rows into
      // the inverse's columns. A row scaled by 2 is multiplied by 0.25 and ends up at half length.
      float v[3];
      for (int i = 0; i < 3; ++i)
        v[i] = 1.0f / (copy.extra[i] * copy.extra[i]);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
          out.m[4 * r + c] = copy.m[4 * r + c] * v[r];
        out.m[4 * r + 3] = 0.0f;
      }
      std::memcpy(out.m + 12, copy.m + 12, 4 * sizeof(float));
      HostTranspose(out.m, out.m);
      HostNegateRow(out.m + 12, copy.m + 12);
      HostRotateRow(out.m + 12, out.m, out.m + 12);
      std::memcpy(out.extra, q, sizeof q);
      return;
    }
    // Writes kind and matrix; extra stays as it was in out.
    case 8: {
      out.kind = 8;
      float copy[16];
      std::memcpy(copy, in.m, sizeof copy);
      HostInvertAffine(out.m, copy);
      return;
    }
    default:
      return;
  }
}

// ---- Operands ----------------------------------------------------------------------------------

Host MakeHost(uint32_t kind, std::mt19937& rng) {
  std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), offset(-10.0f, 10.0f),
      scale(0.5f, 2.0f);
  // Rotations are about the z axis. Kinds 4 and 7 draw two more scales than the others, so
  // changing a kind shifts the random values of the records after it.
  const float a = angle(rng), c = std::cos(a), s = std::sin(a);
  const float sx = scale(rng), sy = kind == 7 || kind == 4 ? scale(rng) : sx,
              sz = kind == 7 || kind == 4 ? scale(rng) : sx;
  const bool rotated = kind >= 5;
  const bool scaled = kind == 3 || kind == 4 || kind == 6 || kind == 7;
  // Braced initialisers are evaluated left to right, which fixes the order of the three offset
  // draws.
  Host h{kind,
         {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, offset(rng), offset(rng), offset(rng), 1},
         {1, 1, 1, 1}};
  if (!rotated) {
    h.m[0] = h.m[5] = 1.0f;
    h.m[1] = h.m[4] = 0.0f;
  }
  if (kind == 1) h.m[12] = h.m[13] = h.m[14] = 0.0f;
  // Scales whole rows, which means scale first and rotation second. The kind 6 and 7 inverses rely
  // on this order.
  if (scaled) {
    const float sc[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k)
        h.m[4 * r + k] *= sc[r];
      h.extra[r] = sc[r];
    }
  }
  if (kind == 8) {  // a per-axis scale after the rotation, the rotation's quaternion kept
    h.m[0] *= 2.0f;
    h.m[4] *= 2.0f;
    h.extra[0] = h.extra[1] = 0.0f;
    h.extra[2] = std::sin(0.5f * a);
    h.extra[3] = std::cos(0.5f * a);
  }
  return h;
}

uint32_t PickKind(std::mt19937& rng, const std::vector<std::pair<uint32_t, int>>& weights) {
  // Draws from 0 to total - 1 and subtracts weights until the value goes negative. With kSceneMix,
  // whose total is 100, a draw of 30 becomes 20, then -5, and picks kind 2. The weights must add
  // up to at least 1.
  int total = 0;
  for (const auto& w : weights)
    total += w.second;
  int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
  for (const auto& w : weights) {
    if ((pick -= w.second) < 0) return w.first;
  }
  return weights.back().first;
}

void PlantGuest(uint32_t address, const Host& h) {
  // Stored field by field through the guest record's own types, because the host record is
  // native-endian and a raw copy would keep the wrong byte order.
  auto& t = vdk::guest::At<xf::Transform>(address);
  t.kind = h.kind;
  for (int i = 0; i < 16; ++i)
    t.matrix.m[i] = h.m[i];
  for (int i = 0; i < 4; ++i)
    t.extra[i] = h.extra[i];
}

// kCount operations of n operands each, guest and host copies of the same records.
struct Batch {
  std::vector<Host> host;
  std::vector<Host> host_out;
  // A record takes 84 bytes: 4 for the kind, 64 for the matrix and 16 for extra.
  uint32_t Guest(int i) const { return kRecords + 84u * static_cast<uint32_t>(i); }
  // Outputs start right after the last operand, so this address is valid once host is completely
  // filled. With 128 compose operands the first output lies 10752 bytes after kRecords.
  uint32_t GuestOut(int i) const { return Guest(static_cast<int>(host.size()) + i); }
};

Batch MakeBatch(int operands, const std::vector<std::pair<uint32_t, int>>& weights) {
  // The fixed seed gives the same operands each time a batch is made, so repeated runs time the
  // same work.
  std::mt19937 rng(17);
  Batch b;
  for (int i = 0; i < operands * kCount; ++i) {
    b.host.push_back(MakeHost(PickKind(rng, weights), rng));
    PlantGuest(b.Guest(i), b.host.back());
  }
  b.host_out.resize(kCount);
  return b;
}

// Parent globals and locals of a scene: rotations and translations above all.
const std::vector<std::pair<uint32_t, int>> kSceneMix = {{1, 10}, {2, 25}, {3, 5}, {4, 2},
                                                         {5, 40}, {6, 8},  {7, 5}, {8, 5}};
// What is inverted: cameras and node globals, some scaled, a few general.
const std::vector<std::pair<uint32_t, int>> kInvertMix = {{1, 5},  {2, 15}, {3, 5},  {4, 5},
                                                          {5, 40}, {6, 10}, {7, 10}, {8, 10}};

// True when the guest outputs hold exactly what the native baseline wrote (kind and matrix).
bool SameResults(const Batch& batch) {
  for (int i = 0; i < kCount; ++i) {
    const auto& t = vdk::guest::At<xf::Transform>(batch.GuestOut(i));
    const Host& h = batch.host_out[i];
    if (t.kind != h.kind) return false;
    for (int k = 0; k < 16; ++k) {
      const float g = t.matrix.m[k];
      // Compares bits instead of values: 0.0 and -0.0 count as different, which matters because
      // the inverses negate translations that may be zero.
      if (std::memcmp(&g, &h.m[k], sizeof g) != 0) return false;
    }
  }
  return true;
}

void BM_ComposeGuestVsNative(benchmark::State& state) {
  TransformEnvironment env;
  // Two operands per operation: the even record is the outer transform, the odd one after it the
  // inner.
  Batch batch = MakeBatch(2, kSceneMix);
  tavo::bench::TimeComparedPair(
      state, kCount,
      [&] {
        for (int i = 0; i < kCount; ++i)
          HostCompose(batch.host_out[i], batch.host[2 * i], batch.host[2 * i + 1]);
        // Makes the compiler treat the stored results as observed, so the batch's writes cannot be
        // dropped.
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < kCount; ++i) {
          xf::MultiplyTransforms(xf::TransformPtr(batch.GuestOut(i)),
                                 xf::TransformPtr(batch.Guest(2 * i)),
                                 xf::TransformPtr(batch.Guest(2 * i + 1)));
        }
        benchmark::ClobberMemory();
      },
      [&] { return SameResults(batch); }, "native_ns", "guest_ns");
}
BENCHMARK(BM_ComposeGuestVsNative);

void BM_InvertGuestVsNative(benchmark::State& state) {
  TransformEnvironment env;
  Batch batch = MakeBatch(1, kInvertMix);
  tavo::bench::TimeComparedPair(
      state, kCount,
      [&] {
        for (int i = 0; i < kCount; ++i)
          HostInvert(batch.host_out[i], batch.host[i]);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < kCount; ++i)
          xf::InvertTransform(xf::TransformPtr(batch.GuestOut(i)),
                              xf::TransformPtr(batch.Guest(i)));
        benchmark::ClobberMemory();
      },
      [&] { return SameResults(batch); }, "native_ns", "guest_ns");
}
BENCHMARK(BM_InvertGuestVsNative);

// Both routes write the same outputs: after timing, each route's outputs (run once more, one after
// the other) are compared with the native baseline's.
template <typename Native, typename Direct, typename Table>
bool BothRoutesSame(Batch& batch, Native native, Direct direct, Table table) {
  // The timed pair runs just the direct and table routes, so the host outputs have to be computed
  // here before anything can be compared with them.
  native();
  direct();
  if (!SameResults(batch)) return false;
  table();
  return SameResults(batch);
}

void BM_ComposeDirectVsTable(benchmark::State& state) {
  TransformEnvironment env;
  Batch batch = MakeBatch(2, kSceneMix);
  // Both routes write the same guest outputs from the same operands, so the timing difference
  // comes from how the function is reached.
  const auto direct = [&] {
    for (int i = 0; i < kCount; ++i) {
      xf::MultiplyTransforms(xf::TransformPtr(batch.GuestOut(i)), xf::TransformPtr(batch.Guest(2 * i)),
                             xf::TransformPtr(batch.Guest(2 * i + 1)));
    }
    benchmark::ClobberMemory();
  };
  const auto table = [&] {
    for (int i = 0; i < kCount; ++i) {
      xf::kMultiplyTransforms(xf::TransformPtr(batch.GuestOut(i)), xf::TransformPtr(batch.Guest(2 * i)),
                              xf::TransformPtr(batch.Guest(2 * i + 1)));
    }
    benchmark::ClobberMemory();
  };
  // Not timed; it is handed to BothRoutesSame as the reference for the check.
  const auto native = [&] {
    for (int i = 0; i < kCount; ++i)
      HostCompose(batch.host_out[i], batch.host[2 * i], batch.host[2 * i + 1]);
  };
  tavo::bench::TimeComparedPair(
      state, kCount, direct, table, [&] { return BothRoutesSame(batch, native, direct, table); },
      "direct_ns", "table_ns");
}
BENCHMARK(BM_ComposeDirectVsTable);

void BM_InvertDirectVsTable(benchmark::State& state) {
  TransformEnvironment env;
  // One operand per operation, so the outputs begin after 64 records instead of 128.
  Batch batch = MakeBatch(1, kInvertMix);
  const auto direct = [&] {
    for (int i = 0; i < kCount; ++i)
      xf::InvertTransform(xf::TransformPtr(batch.GuestOut(i)), xf::TransformPtr(batch.Guest(i)));
    benchmark::ClobberMemory();
  };
  const auto table = [&] {
    for (int i = 0; i < kCount; ++i)
      xf::kInvertTransform(xf::TransformPtr(batch.GuestOut(i)), xf::TransformPtr(batch.Guest(i)));
    benchmark::ClobberMemory();
  };
  const auto native = [&] {
    for (int i = 0; i < kCount; ++i) HostInvert(batch.host_out[i], batch.host[i]);
  };
  tavo::bench::TimeComparedPair(
      state, kCount, direct, table, [&] { return BothRoutesSame(batch, native, direct, table); },
      "direct_ns", "table_ns");
}
BENCHMARK(BM_InvertDirectVsTable);

}  // namespace

#endif
