// The object model's helpers shared by its files.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

// Copies words from source to destination, lowest address first (so a destination below an
// overlapping source works): floats move as their words, as the guest copies records.
inline void CopyGuestWords(uint32_t destination, uint32_t source, uint32_t words) {
  const vdk::GuestPtr<vdk::be_u32> to(destination);
  const vdk::GuestPtr<vdk::be_u32> from(source);
  for (uint32_t i = 0; i < words; ++i)
    to[i] = static_cast<uint32_t>(from[i]);
}
inline void CopyVectorWords(vdk::GuestPtr<transform::Vector3> destination,
                            vdk::GuestPtr<transform::Vector3> source) {
  CopyGuestWords(destination.address(), source.address(), 3);
}

// The word of the kind of an object; 0 for a null object.
uint32_t ComponentOf(vdk::GuestPtr<GameObject> object, ComponentKind kind);
// The game object a node carries (owner kind 2), else a null pointer.
vdk::GuestPtr<GameObject> NodeObject(vdk::GuestPtr<scene::SceneNode> node);

// The object model's link copies (the scene tree's first- and last-child links).
void AppendChildNode(vdk::GuestPtr<scene::SceneNode> parent, vdk::GuestPtr<scene::SceneNode> node);
void PrependChildNode(vdk::GuestPtr<scene::SceneNode> parent, vdk::GuestPtr<scene::SceneNode> node);
void PlayVolumeEntrySounds(uint32_t from, uint32_t to);

// Walks along the sound emitter list's next links stop after this many entries, so that a list
// whose links run in a circle cannot hold the caller.
inline constexpr uint32_t kMaxEmitterWalk = 0x10000;
// Takes the entry out of its owning list (neighbours joined, count lowered, first and last moved
// past it) and clears its next, previous and list words.
void UnlinkEmitterEntry(vdk::GuestPtr<SoundEmitterEntry> entry);

}  // namespace tavo::engine::objects
