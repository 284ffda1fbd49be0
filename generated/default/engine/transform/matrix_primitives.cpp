// Matrix primitives on bare Matrix4 values: identities, conversions to and from nine floats,
// copies, transposes, sums and differences of the 3x3 parts, a uniform row scale, the products
// with a vector and the full 4x4 product, and the finiteness test.
#include "engine/transform/transform_internal.h"
#include "engine/transform/vector_api.h"

namespace tavo::engine::transform {

namespace {

using detail::SetOne;
using detail::SetZero;

vdk::be_f32& At(Matrix4& m, int row, int column) {
  return m.m[MatrixIndex(row, column)];
}
const vdk::be_f32& At(const Matrix4& m, int row, int column) {
  return m.m[MatrixIndex(row, column)];
}

// Elements [first, last) of the identity, in index order.
void WriteIdentity(Matrix4& out, int first, int last) {
  for (int i = first; i < last; ++i) {
    if (i % 5 == 0) {
      SetOne(out.m[i]);
    } else {
      SetZero(out.m[i]);
    }
  }
}

// Column 3 of rows 0 to 2 = 0.0 and row 3 = (0, 0, 0, 1.0).
void ClearAffineBorder(Matrix4& out) {
  for (int row = 0; row < 3; ++row)
    SetZero(At(out, row, 3));
  WriteIdentity(out, 12, 16);
}

// The nine sums or differences, then the affine border.
template <typename Operation>
void Combine3x3(Matrix4& out, const Matrix4& a, const Matrix4& b, Operation operation) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      At(out, row, column) = operation(At(a, row, column), At(b, row, column));
  }
  ClearAffineBorder(out);
}

// out = b x a over all four rows and columns, each element written right after its sum.
void MultiplyFull(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = At(b, row, 0) * At(a, 0, column);
      for (int k = 1; k < 4; ++k)
        sum = detail::Fmadd(At(b, row, k), At(a, k, column), sum);
      At(out, row, column) = sum;
    }
  }
}

}  // namespace

void SetMatrix4Identity(vdk::GuestPtr<Matrix4> out) {
  vdk::guest::Enter<"SetMatrix4Identity">();
  WriteIdentity(*out, 0, 16);
}

void SetMatrixTopRowsIdentity(vdk::GuestPtr<Matrix4> out) {
  vdk::guest::Enter<"SetMatrixTopRowsIdentity">();
  WriteIdentity(*out, 0, 12);
}

void CopyMatrixTopRows(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in) {
  vdk::guest::Enter<"CopyMatrixTopRows">();
  Matrix4& o = *out;
  const Matrix4& i = *in;
  for (int index = 0; index < 12; ++index)
    o.m[index] = i.m[index];
}

void Matrix4From3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix3> in) {
  vdk::guest::Enter<"Matrix4From3x3">();
  Matrix4& o = *out;
  const Matrix3& i = *in;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      At(o, row, column) = i.m[3 * row + column];
    SetOne(At(o, row, 3));
  }
  WriteIdentity(o, 12, 16);
}

void Matrix3x3From4(vdk::GuestPtr<Matrix3> out, vdk::GuestPtr<Matrix4> in) {
  vdk::guest::Enter<"Matrix3x3From4">();
  Matrix3& o = *out;
  const Matrix4& i = *in;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      o.m[3 * row + column] = At(i, row, column);
  }
}

// The three transposes are those of TransposeRotation (in place and into a second matrix), the
// last with column 3 of rows 0 to 2 cleared.
void TransposeRotationInPlace(vdk::GuestPtr<Matrix4> m) {
  vdk::guest::Enter<"TransposeRotationInPlace">();
  detail::StoreMatrix(*m, detail::Transposed(detail::LoadMatrix(*m)));
}

void TransposeRotationNoAlias(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in) {
  vdk::guest::Enter<"TransposeRotationNoAlias">();
  detail::StoreMatrix(*out, detail::Transposed(detail::LoadMatrix(*in)));
}

void TransposeRotationZeroColumn(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in) {
  vdk::guest::Enter<"TransposeRotationZeroColumn">();
  detail::HostMatrix transposed = detail::Transposed(detail::LoadMatrix(*in));
  const float zero = *image::kZero;
  for (int row = 0; row < 3; ++row)
    transposed.m[MatrixIndex(row, 3)] = zero;
  detail::StoreMatrix(*out, transposed);
}

void ScaleMatrixRowsUniform(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> in, float s) {
  vdk::guest::Enter<"ScaleMatrixRowsUniform">();
  Matrix4& o = *out;
  const Matrix4& i = *in;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      At(o, row, column) = s * At(i, row, column);
    SetOne(At(o, row, 3));
  }
}

void AddMatrices3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                    vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"AddMatrices3x3">();
  Combine3x3(*out, *a, *b, [](float x, float y) { return x + y; });
}

void SubtractMatrices3x3(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                         vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"SubtractMatrices3x3">();
  Combine3x3(*out, *a, *b, [](float x, float y) { return x - y; });
}

namespace {

// out_c = v.x m[0][c] + v.y m[1][c] + v.z m[2][c] for c = 0 to 2, each written before the next
// is formed.
template <typename Out, typename In>
void DirectionNoAlias(Out& out, const Matrix4& m, const In& v) {
  vdk::be_f32* components[3] = {&out.x, &out.y, &out.z};
  for (int column = 0; column < 3; ++column) {
    *components[column] =
        detail::Dot3(v.x, At(m, 0, column), v.y, At(m, 1, column), v.z, At(m, 2, column));
  }
}

}  // namespace

void TransformDirectionByMatrixNoAlias(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<Matrix4> m,
                                       vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"TransformDirectionByMatrixNoAlias">();
  DirectionNoAlias(*out, *m, *v);
}

void RotateTranslationRowNoAlias(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Matrix4> m,
                                 vdk::GuestPtr<Vector4> v) {
  vdk::guest::Enter<"RotateTranslationRowNoAlias">();
  Vector4& o = *out;
  DirectionNoAlias(o, *m, *v);
  SetOne(o.w);
}

void MultiplyMatricesFullNoAlias(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                                 vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"MultiplyMatricesFullNoAlias">();
  MultiplyFull(*out, *a, *b);
}

void MultiplyMatricesFull(vdk::GuestPtr<Matrix4> out, vdk::GuestPtr<Matrix4> a,
                          vdk::GuestPtr<Matrix4> b) {
  vdk::guest::Enter<"MultiplyMatricesFull">();
  if (out == a || out == b) {
    Matrix4 product;
    MultiplyFull(product, *a, *b);
    Matrix4& o = *out;
    for (int i = 0; i < 16; ++i)
      o.m[i] = product.m[i];
    return;
  }
  MultiplyFull(*out, *a, *b);
}

uint32_t IsFiniteMatrix4(vdk::GuestPtr<Matrix4> m) {
  vdk::guest::Enter<"IsFiniteMatrix4">();
  for (int row = 0; row < 4; ++row) {
    if (!IsFiniteVector4(RowOf(m, row))) return 0;
  }
  return 1;
}

}  // namespace tavo::engine::transform
