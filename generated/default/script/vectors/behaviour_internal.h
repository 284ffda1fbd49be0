// Shared by the behaviour routines' files: three floats on the host, read from and written to
// guest memory, and the walks to the context's records.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "script/vectors/behaviour_records.h"

namespace tavo::script::vectors::behaviour {

struct HostVec3 {
  float x, y, z;
};

inline HostVec3 Load(uint32_t address) {
  const auto& v = vdk::guest::At<engine::transform::Vector3>(address);
  return {v.x, v.y, v.z};
}
inline void Store(uint32_t address, const HostVec3& v) {
  auto& out = vdk::guest::At<engine::transform::Vector3>(address);
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}
// Moves three words as they are.
inline void CopyWords(uint32_t destination, uint32_t source) {
  for (uint32_t i = 0; i < 12; i += 4)
    vdk::guest::At<vdk::be_u32>(destination + i) =
        uint32_t{vdk::guest::At<vdk::be_u32>(source + i)};
}
// Three copies of the image's zero, moved as words.
inline void StoreZeros(uint32_t destination) {
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  for (uint32_t i = 0; i < 12; i += 4)
    vdk::guest::At<vdk::be_u32>(destination + i) = zero;
}

inline HostVec3 Sub(const HostVec3& a, const HostVec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline HostVec3 Add(const HostVec3& a, const HostVec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline HostVec3 Scale(const HostVec3& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}
// x, then y, then z, the last two fused.
inline float Dot(const HostVec3& a, const HostVec3& b) {
  return vdk::ppc::Fmadd(a.z, b.z, vdk::ppc::Fmadd(a.y, b.y, a.x * b.x));
}
inline float LengthSquared(const HostVec3& v) {
  return Dot(v, v);
}
inline float Length(const HostVec3& v) {
  return vdk::crt::Sqrtf(LengthSquared(v));
}
// Every coordinate zero, either sign.
inline bool IsZero(const HostVec3& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
// v x (one / |v|).
inline HostVec3 Normalised(const HostVec3& v) {
  return Scale(v, *image::kOne / Length(v));
}

inline ObjectMotionContext& Context(uint32_t context) {
  return vdk::guest::At<ObjectMotionContext>(context);
}
inline ObjectStateRecord& StateOf(const ObjectMotionContext& c) {
  return vdk::guest::At<ObjectStateRecord>(c.state_record);
}
inline ObjectStateBlock& BlockAt(uint32_t block) {
  return vdk::guest::At<ObjectStateBlock>(block);
}
inline float Param(const ObjectStateBlock& block, uint32_t index) {
  return block.parameters[index];
}
inline uint32_t ParamAddress(const ObjectStateBlock& block, uint32_t index) {
  return vdk::guest::AddressOf(&block.parameters[index]);
}
template <typename Field>
uint32_t Address(const Field& field) {
  return vdk::guest::AddressOf(&field);
}

// A context the routines can work on: its state record and saved block are set (a context built
// for an object without them has zeros there).
inline bool HasRecords(const ObjectMotionContext& c) {
  return c.state_record != 0 && c.saved_block != 0;
}

// The context's motion sub-record (the motion record's +328 word, which comes from level data): 0
// when the word names no whole sub-record in memory.
inline uint32_t SubRecordOf(const ObjectMotionContext& c) {
  const uint32_t word = c.motion_word;
  return vdk::guest::HoldsBytes(word, engine::objects::kMotionSecondBufferSize) ? word : 0;
}

inline float TuneA(uint32_t index) {
  return engine::objects::kMotionParameters->floats_a[index];
}
inline float TuneB(uint32_t index) {
  return engine::objects::kMotionParameters->floats_b[index];
}

// The node the attachment index names on the source's model (the first word of its 140-byte
// entry), or 0 when the source has no game object or model, the model no entries, or the index
// lies past them.
uint32_t AttachmentNode(uint32_t source, uint8_t index);

}  // namespace tavo::script::vectors::behaviour

namespace tavo::script::vectors {

// The routines' plain faces, for the calls among them (their entries are in vectors_api.h).
void ComputeSourcePoints(uint32_t context, uint32_t source, uint32_t lead_out, uint32_t point_out);
void BlendContextPoints(uint32_t context);
void ComputeAimPoint(uint32_t context);
void ClampToStateRange(uint32_t holder, uint32_t point);
void RotateDirectionTwice(uint32_t direction, float first, float second, uint32_t axis);
void ComputeContextSpot(uint32_t context);
uint32_t TestSpotChange(uint32_t context, uint32_t position);
void ComputeBehaviourDistances(uint32_t context);

}  // namespace tavo::script::vectors
