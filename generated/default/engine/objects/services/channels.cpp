// The channel table of an animation component (140-byte records whose first word is the scene
// node the animation drives): allocation and release, the second node, the sound mark, glyph
// selection by character, the part switches and the show and hide of a node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"
#include "motion/animation/animation_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

namespace {

using AnimationPtr = vdk::GuestPtr<AnimationComponent>;
using ChannelPtr = vdk::GuestPtr<ChannelRecord>;
constexpr uint32_t kSecondChannel = 1;
constexpr uint16_t kEveryPart = 0xFFFF;
// The node flag bits a hidden node has.
constexpr uint32_t kNodeHiddenBits = 0x83;

ChannelPtr ChannelAt(uint32_t table, uint32_t index) {
  return ChannelPtr(table) + index;
}

// The channel table of an object's animation component, 0 when the object, its component or
// the table is missing; a part past the component's channels names none either (its number may
// come from a script).
uint32_t ChannelTableOf(vdk::GuestPtr<GameObject> object, uint32_t part) {
  if (!object) return 0;
  const AnimationPtr animation(object->animation);
  if (!animation || part >= animation->channel_count) return 0;
  return animation->channels;
}

// The animation component of a game object's scene node.
AnimationPtr NodeAnimation(scene::NodePtr node) {
  const vdk::GuestPtr<GameObject> object(node->owner);
  return AnimationPtr(object->animation);
}

// The byte of the part and the shown state of its node (the replacement node when it has one).
void ShowPart(ChannelPtr part, uint8_t shown) {
  part->shown = shown;
  const uint32_t node = part->second_node != 0 ? part->second_node : part->node;
  SetNodeShown(scene::NodePtr(node), shown);
}

// The glyph of a character before the glyph base: none (-1) below the space; lower-case letters
// share the upper-case glyphs.
int32_t GlyphIndexOf(uint8_t character) {
  if (character < 0x20) return -1;
  if (character <= 0x60) return character - 0x20;
  if (character <= 0x7A) return character - 0x40;
  if (character <= 0x9F) return character - 0x20;
  return character - 0x40;
}

}  // namespace

void AllocateChannelTable(vdk::GuestPtr<vdk::be_u32> cell, int32_t count) {
  vdk::guest::Enter(kAllocateChannelTable);
  const uint32_t size = static_cast<uint32_t>(count) * sizeof(ChannelRecord);
  const uint32_t table = memory::kEngineAlloc(size, kSecondChannel);
  *cell = table;
  for (int32_t k = 0; k < count; ++k) {
    const ChannelPtr channel = ChannelAt(table, static_cast<uint32_t>(k));
    channel->node = 0;
    channel->second_node = 0;
    channel->next_active = 0;
    channel->parent = 0;
    channel->undriven = 0;
    channel->sound_mark = 0;
    channel->shown = 1;
  }
}
VDK_GUEST_FUNCTION(kAllocateChannelTable, AllocateChannelTable);

void FreeChannelTable(vdk::GuestPtr<vdk::be_u32> cell) {
  vdk::guest::Enter(kFreeChannelTable);
  if (*cell == 0) return;
  // The cell keeps its value: free through a copy of it.
  vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = *cell;
  memory::kEngineFree(copy.ptr(), kSecondChannel);
}
VDK_GUEST_FUNCTION(kFreeChannelTable, FreeChannelTable);

uint32_t GetChannelSecondNode(uint32_t table, uint16_t channel) {
  vdk::guest::Enter(kGetChannelSecondNode);
  return table != 0 ? static_cast<uint32_t>(ChannelAt(table, channel)->second_node) : 0u;
}
VDK_GUEST_FUNCTION(kGetChannelSecondNode, GetChannelSecondNode);

void MarkChannelForSound(vdk::GuestPtr<vdk::be_u32> object, uint16_t channel) {
  vdk::guest::Enter(kMarkChannelForSound);
  if (!object && channel == 0) {
    *kMarkedChannel = 0;
    return;
  }
  const uint32_t table = ChannelTableOf(object.As<GameObject>(), channel);
  if (table == 0) return;
  if (*kMarkedChannel != 0) {
    ChannelPtr(*kMarkedChannel)->sound_mark = 0;
    sound::api::kSoundWildcardName();
  }
  const ChannelPtr marked = ChannelAt(table, channel);
  marked->sound_mark = 1;
  *kMarkedChannel = marked.address();
}
VDK_GUEST_FUNCTION(kMarkChannelForSound, MarkChannelForSound);

void SetNodeShown(scene::NodePtr node, uint8_t shown) {
  vdk::guest::Enter(kSetNodeShown);
  if (*kGameModeWord == kModeKeepsShownState || !node) return;
  const uint32_t flags = node->flags;
  node->flags = shown != 0 ? flags & ~kNodeHiddenBits : flags | kNodeHiddenBits;
}
VDK_GUEST_FUNCTION(kSetNodeShown, SetNodeShown);

void SetChannelGlyph(scene::NodePtr node, uint8_t channel, uint8_t character) {
  vdk::guest::Enter(kSetChannelGlyph);
  const AnimationPtr animation = NodeAnimation(node);
  const int32_t base_index = GlyphIndexOf(character);
  if (base_index < 0) return;
  const int16_t index = static_cast<int16_t>(base_index + *kGlyphBase);
  const uint32_t pose =
      LinkedListItemAt(vdk::GuestPtr<LinkedItemHolder>(animation->animation_set), 0);
  const uint16_t glyph_count = motion::animation::kGetPoseChannelCount(pose);
  if (index < 0 || index >= glyph_count) return;
  const uint32_t table = animation->channels;
  if (table == 0) return;
  const vdk::GuestPtr<GlyphSet> glyphs(animation->word_10);
  const vdk::GuestPtr<TextObjectGlyph> entry =
      vdk::GuestPtr<TextObjectGlyph>(glyphs->entries) + index;
  const scene::NodePtr target(ChannelAt(table, channel)->node);
  const uint32_t owner = entry->owner;
  target->owner_kind = owner != 0 ? kGlyphOwnerKind : kBlankGlyphOwnerKind;
  target->owner = owner;
}
VDK_GUEST_FUNCTION(kSetChannelGlyph, SetChannelGlyph);

// ---- Part switches ---------------------------------------------------------------------------

void SetPartByteA(vdk::GuestPtr<GameObject> object, uint16_t part, uint8_t value) {
  vdk::guest::Enter(kSetPartByteA);
  const AnimationPtr animation(object->animation);
  const uint32_t table = animation->channels;
  if (table == 0) return;
  if (part != kEveryPart) {
    ChannelAt(table, part)->undriven = value;
    return;
  }
  const uint32_t count = animation->channel_count;
  for (uint32_t k = 0; k < count; ++k)
    ChannelAt(table, k)->undriven = value;
}
VDK_GUEST_FUNCTION(kSetPartByteA, SetPartByteA);

uint32_t ClearPartByteB(vdk::GuestPtr<GameObject> object, uint16_t part) {
  vdk::guest::Enter(kClearPartByteB);
  const uint32_t table = ChannelTableOf(object, part);
  if (table == 0) return object.address();  // no result: r3 as it came
  ChannelAt(table, part)->sound_mark = 0;
  return sound::api::kSoundWildcardName();
}
VDK_GUEST_FUNCTION(kClearPartByteB, ClearPartByteB);

void SetPartShown(scene::NodePtr node, uint16_t part, uint8_t shown) {
  vdk::guest::Enter(kSetPartShown);
  const AnimationPtr animation = NodeAnimation(node);
  const uint32_t table = animation->channels;
  if (table == 0) return;
  if (part != kEveryPart) {
    ShowPart(ChannelAt(table, part), shown);
    return;
  }
  const uint32_t count = animation->channel_count;
  for (uint32_t k = 0; k < count; ++k)
    ShowPart(ChannelAt(table, k), shown);
}
VDK_GUEST_FUNCTION(kSetPartShown, SetPartShown);

// ---- Text objects' channel entries -----------------------------------------------------------

void AllocateTextChannels(AnimationPtr animation, uint16_t count) {
  vdk::guest::Enter(kAllocateTextChannels);
  animation->channel_count = count;
  AllocateChannelTable(animation.Field(&AnimationComponent::channels), count);
  animation->word_9c = animation->channels;
}
VDK_GUEST_FUNCTION(kAllocateTextChannels, AllocateTextChannels);

void SetChannelCount(AnimationPtr animation, uint32_t count) {
  vdk::guest::Enter(kSetChannelCount);
  animation->channel_count = count;
}
VDK_GUEST_FUNCTION(kSetChannelCount, SetChannelCount);

}  // namespace tavo::engine::objects
