// The axes and the scale of a Transform: reading its three unit axes, replacing them, removing
// the rotation, the scale queries, building a transform from axis rows and extracting its bare
// rotation. A kind outside 1 to 8 raises the engine assertion (trap 22) and the operation then
// writes nothing (a float query returns 0.0). Kind 8 is read through the quaternion in its
// trailing floats; where an operation does not support kind 8 it reports the library's
// non-fatal error 5 and clears it at once, then goes on as its comment says.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

struct Matrix3;    // transform_records.h
struct Transform;  // transform_records.h
struct Vector3;    // transform_records.h
struct Vector4;    // transform_records.h

// ---- Guest entries ---------------------------------------------------------------------------

// Writes the three unit axes (rows 0 to 2 with the scale divided out): X completely, then Y,
// then Z.
inline constexpr vdk::guest::Entry<
    0x8221FDC0, void(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                     vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z)>
    kGetTransformAxes;
// One axis. Kind 8 gives the unit axis for X and Z (after error 5) and the quaternion's row for Y.
inline constexpr vdk::guest::Entry<0x8221FFD8, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> out)>
    kGetTransformAxisX;
inline constexpr vdk::guest::Entry<0x82220150, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> out)>
    kGetTransformAxisY;
inline constexpr vdk::guest::Entry<0x822202B0, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> out)>
    kGetTransformAxisZ;
// Replaces the rotation by three axes (used as given), keeping the scale and the translation:
// kinds 1, 2, 5 become 5; 3, 6 become 6; 4, 7 become 7; 8 becomes 7 with its row lengths as the
// scale. Also known as ExtractAxisScales and SetScaledAxisRows.
inline constexpr vdk::guest::Entry<
    0x82220AB8, void(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                     vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z)>
    kSetTransformAxes;
// The scale as a vector: (1, 1, 1) for kinds 1, 2, 5 and 8, else the first three trailing floats.
inline constexpr vdk::guest::Entry<0x82221AA0, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Vector3> out)>
    kGetTransformScale;
// The largest scale factor; for kind 8 the general scale factor times the longest row's length.
inline constexpr vdk::guest::Entry<0x82221B10, float(vdk::GuestPtr<Transform> transform)>
    kGetTransformMaxScale;
// Sets the kind word, the rows from three axes (a 0 pointer gives the unit axis of that row),
// the translation (0: the origin) and the trailing floats the kind needs; kind 8 or an invalid
// kind raises the assertion after the matrix is written. Each source word is read just before
// the same word of the matrix is written, so a source may be the transform's own row. Also
// known as BuildTransformFromAxes, BuildTransformFromRows and MakeTransformFromRows.
inline constexpr vdk::guest::Entry<
    0x8221E080,
    void(vdk::GuestPtr<Transform> transform, uint32_t kind, vdk::GuestPtr<Vector3> x,
         vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z, vdk::GuestPtr<Vector3> translation)>
    kSetTransformFromAxes;
// The rotation without scale or translation as nine floats (three rows). Also known as
// GetTransformRotationRows.
inline constexpr vdk::guest::Entry<0x8221FB90, void(vdk::GuestPtr<Transform> transform,
                                                    vdk::GuestPtr<Matrix3> out)>
    kGetTransformRotation3x3;

// ---- Functions -------------------------------------------------------------------------------
// Called directly inside the library; each is also the body of its entry above.

void GetTransformAxes(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                      vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z);
void GetTransformAxisX(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out);
void GetTransformAxisY(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out);
void GetTransformAxisZ(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out);
void SetTransformAxes(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> x,
                      vdk::GuestPtr<Vector3> y, vdk::GuestPtr<Vector3> z);
// Replaces row 2 alone: kinds 1 to 4 become 5 (4 becomes 7) unless the axis is (+-0, +-0, 1);
// kinds 6 and 7 store the axis times the Z scale; kind 8 reports error 5 and changes nothing.
void SetTransformAxisZ(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> axis);
// Removes the rotation, keeping scale and translation: 5 becomes 2, 6 becomes 3, 7 becomes 4; kind
// 8 reports error 5 and gets the identity rows, keeping its kind and quaternion.
void ClearTransformRotation(vdk::GuestPtr<Transform> transform);

void GetTransformScale(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector3> out);
float GetTransformMaxScale(vdk::GuestPtr<Transform> transform);
// The scale along X or Y: the stored factor for kinds 3 and 4, the matrix column's length for
// kinds 6 to 8, 1.0 for kinds 1, 2 and 5.
float GetTransformScaleX(vdk::GuestPtr<Transform> transform);
float GetTransformScaleY(vdk::GuestPtr<Transform> transform);
// The single factor of kinds 3 and 6 (1.0 for 1, 2, 5; GetTransformMaxScale for 8); kinds 4 and
// 7 raise the assertion and give 0.0.
float GetTransformUniformScale(vdk::GuestPtr<Transform> transform);

void SetTransformFromAxes(vdk::GuestPtr<Transform> transform, uint32_t kind,
                          vdk::GuestPtr<Vector3> x, vdk::GuestPtr<Vector3> y,
                          vdk::GuestPtr<Vector3> z, vdk::GuestPtr<Vector3> translation);
void GetTransformRotation3x3(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Matrix3> out);
// out = (|row 0|, |row 1|, |row 2|, 1.0) of the matrix, whatever the kind.
void GetTransformAxisLengths(vdk::GuestPtr<Transform> transform, vdk::GuestPtr<Vector4> out);

// Reports the library's error 5 (a kind-8 transform an operation does not support: fatal below
// 4, so never fatal) and clears it again at once.
void ReportUnsupportedGeneralKind();

}  // namespace tavo::engine::transform
