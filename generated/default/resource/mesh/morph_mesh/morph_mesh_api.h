// The morph mesh (level 31, MorphMesh): up to twenty morph-target vertex buffers of one length,
// cut from one block of data, the morph parameters of group 31, its stored record, the default
// morph stream that stands in for unused targets, and its drawing with the active targets bound
// as extra vertex streams.
#pragma once

#include <cstdint>

#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// The class name its record starts with (14 characters).
inline constexpr char kMorphMeshClassName[] = "MorphMeshLevel";
static_assert(sizeof(kMorphMeshClassName) == 15);

// The morph parameters: group 31, keys 1 to 7. Key 7 (the target count) completes the group.
inline constexpr uint32_t kMorphGroup = 31;
inline constexpr uint32_t kMorphParameterCount = 7;
// The request bit of the morph-target build.
inline constexpr uint32_t kBuildMorphTargets = 0x10;
// The state bit: the targets are built.

// ---- The record

// Its class name, the skinned mesh's record, then the target count, parameter 1 and the targets'
// bytes one target after another (an empty or unlockable target as zero bytes).
uint32_t WriteMorphMesh(uint32_t mesh, uint32_t stream);
// Reads the record; the targets are built from a complete target chunk with the mesh's own
// target count (the stored count is not applied). Returns the stream.
uint32_t ReadMorphMesh(uint32_t mesh, uint32_t stream);

// ---- Targets and parameters

// The morph-target loader: with request bit 0x10 and a target count, splits length bytes of data
// into that many equal targets (the remainder unused), each in its own vertex buffer, grows the
// default morph stream to the target length, stores the length and sets state bit 0x10. Refused
// (0, nothing built) when the count exceeds the twenty target slots or one target is shorter than
// the mesh's vertices at the target stride. Otherwise the skinned level's build. 1 on success.
uint32_t LoadMorphTargets(uint32_t mesh, uint32_t request, uint32_t data, uint32_t length,
                          uint32_t word_5, uint32_t word_6, uint32_t vertex_count,
                          uint32_t face_count);
// Empties the twenty target slots.
void ReleaseMorphTargets(uint32_t mesh);
// The morph parameter reader: the lower levels' groups, then group 31 (key 7 the target count
// at +296, keys 1 to 4 at +300 to +312, key 6 at +316, key 5 at +320); a complete group sets
// described bit 0x10. 1 when any level's group was complete.
uint32_t ReadMorphParameters(uint32_t mesh, uint32_t list, uint32_t count);
// 1 when the skinned level is ready and the targets are built.
uint32_t IsMorphMeshReady(uint32_t mesh);
// The default morph stream keeper: when the buffer is missing or shorter than bytes, a new one
// of bytes (created for the mesh), cleared to zero. True when it holds bytes afterwards.
bool KeepDefaultMorphStream(uint32_t mesh, uint32_t bytes);

// The level-data code's names.
inline uint32_t WriteBufferSetModelRecord(uint32_t m, uint32_t s) { return WriteMorphMesh(m, s); }
inline uint32_t ReadBufferSetModelRecord(uint32_t m, uint32_t s) { return ReadMorphMesh(m, s); }
inline uint32_t BuildBufferSet(uint32_t m, uint32_t r, uint32_t d, uint32_t l, uint32_t w5,
                               uint32_t w6, uint32_t v, uint32_t f) {
  return LoadMorphTargets(m, r, d, l, w5, w6, v, f);
}
inline void ReleaseBufferSet(uint32_t m) { ReleaseMorphTargets(m); }
inline uint32_t BindModelParameters(uint32_t m, uint32_t l, uint32_t c) {
  return ReadMorphParameters(m, l, c);
}
inline uint32_t IsBufferSetReady(uint32_t m) { return IsMorphMeshReady(m); }
// DestroyBufferSetModel is the level's destructor body, DestroyRenderMesh31 (mesh_api.h).

// ---- Drawing

// Records the active targets: bit i for each weight i (below 32) that is not 0.0.
void SetMorphMask(uint32_t mesh, uint32_t weights, uint32_t count);
// Streams 1 to N get the default morph stream (targets given) or nothing (targets 0); then the
// active targets among the first target-count entries of targets, from stream 1 on.
void BindMorphStreams(uint32_t mesh, uint32_t targets);
// The own-declaration draw with the morph shader pair and the active targets bound; afterwards
// the streams are unbound and the shader pair is as before.
void DrawMorphMesh(uint32_t mesh, uint32_t block, uint32_t extra);

}  // namespace tavo::resource::mesh
