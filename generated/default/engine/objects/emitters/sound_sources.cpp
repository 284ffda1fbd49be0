// The sound-source callbacks: the fifteen questions the sound engine asks about the source of a
// sound it plays (a scene node of the world, or -1 for a sound without place), for the object
// sets (answered from the game object that owns the source node) and the fixed sets (constant
// answers), and the registration of the five sets at start-up.
//
// Threads: the sound engine calls these from its play and update operations, on whichever of its
// threads runs them: the game's main thread when a sound starts, the sound thread when it updates.
// Both are guest threads, so a callback runs on its caller's own guest context and stack and
// never makes or borrows one; a host thread that wanted to ask (the audio back end's callbacks)
// binds its own first with vdk::runtime::GuestThreadScope, as every host callback into guest code
// does. The callbacks take no lock and never write game records (only the out-parameters the
// engine hands them). What keeps them off objects the main thread is tearing down is the
// live-record set (live_records.h, itself locked): the owner node and its game object are used
// only while the node is a live object handle and the object a live game object. Teardown takes
// both out (DestroyObjectComponents, a level's channel release) before the memory is freed or
// reused, so a callback that comes after the removal answers as for a source without object. The
// check narrows the race, it does not close it: a callback already past it when the removal comes
// may read the records while they are released and reused, so the sound engine must not ask
// about a source once the object's teardown has begun. Every walk here is bounded.
#include <array>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/objects/objects_sound_records.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_records.h"
#include "resource/image/image_codec_records.h"
#include "resource/shared/shared_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

namespace {

using vdk::GuestPtr;
using transform::Vector3;
using WordOut = GuestPtr<vdk::be_u32>;

constexpr uint32_t kNoSource = 0xFFFFFFFFu;
// Longer chains of parents, emitter lists or hearing entries than this are not followed.
constexpr uint32_t kMaxAncestorWalk = 1024;
constexpr uint32_t kMaxRecordWalk = 0x10000;
constexpr uint32_t kGroundQueryKind = 1;
constexpr uint8_t kInfoFlag10 = 0x10;

// Texts of the console image the descriptions are built from.
constexpr uint32_t kTextNoSource = 0x820098BC;
constexpr uint32_t kTextObjectBase = 0x820098E8;
constexpr uint32_t kTextPartBase = 0x820098F0;
constexpr uint32_t kTextFlagged = 0x820098E0;
constexpr uint32_t kTextNoScript = 0x820098D0;
constexpr uint32_t kTextScripted = resource::image::kEmptyString;  // the image's empty text
constexpr uint32_t kTextTrackSeparator = 0x820098CC;
constexpr uint32_t kFormatFixedA = 0x820098F8;
constexpr uint32_t kFormatFixedB = 0x82009910;

// A source's owner: the game-object node at or above it and its object, both still live.
struct Owner {
  NodePtr node;
  ObjectPtr object;
  explicit operator bool() const { return object.address() != 0; }
};

Owner LiveOwner(uint32_t source) {
  const uint32_t node = FindOwnerObjectNode(source);
  if (node == 0 || !IsLiveRecord(LiveKind::kHandle, node, sizeof(scene::SceneNode))) return {};
  const uint32_t object = NodePtr(node)->owner;
  if (!IsLiveRecord(LiveKind::kGameObject, object, sizeof(GameObject))) return {};
  return {NodePtr(node), ObjectPtr(object)};
}

// The object's motion record (its motion link's word +0), 0 when it has none.
uint32_t MotionRecordOf(ObjectPtr object) {
  if (object->motion_link == 0) return 0;
  return GuestPtr<MotionLink>(object->motion_link)->record;
}

// The owner whose answer counts: the second source's when it has one, else the first's.
Owner ChosenOwner(uint32_t source, uint32_t second) {
  const Owner first = LiveOwner(source);
  if (!first) return {};
  const Owner other = LiveOwner(second);
  return other ? other : first;
}

// One component of a vector callback, scaled to an integer: the component starts at the image's
// zero, the callback may fill it, the product is rounded to single and saturates.
int32_t ScaledComponent(uint32_t (*query)(uint32_t, uint32_t, VectorOut), uint32_t source,
                        vdk::be_f32 Vector3::*component) {
  vdk::guest::StackLocal<Vector3> vector;
  (*vector).*component = float{*image::kZero};
  query(source, kNoSource, vector.ptr());
  const float scaled = float{(*vector).*component} * float{*image::kEmitterQueryScale};
  return vdk::ppc::ConvertToInt32TowardZero(scaled);
}

void StoreIfGiven(WordOut out, uint32_t value) {
  if (out.address() != 0) *out = value;
}

bool IsDistinguishedNode(uint32_t node) {
  uint32_t record = *kDistinguishedRecords;
  for (uint32_t i = 0; record != 0 && i < kMaxRecordWalk; ++i) {
    const GuestPtr<DistinguishedRecord> r(record);
    if (r->node == node) return true;
    record = r->next;
  }
  return false;
}

// The hearing entry of listener for the sector heard: 1 or 0 by its flag, 1 without an entry.
uint32_t SectorHears(uint32_t listener, uint32_t heard) {
  const uint32_t owner = NodePtr(listener)->owner;
  if (owner == 0) return 1;
  const GuestPtr<VolumeDescriptor> descriptor(owner);
  const GuestPtr<HearingEntry> entries(descriptor->hearing_entries);
  const uint32_t count = descriptor->hearing_count;
  for (uint32_t i = 0; i < count && i < kMaxRecordWalk && entries.address() != 0; ++i)
    if (entries[static_cast<int32_t>(i)].sector == heard)
      return entries[static_cast<int32_t>(i)].audible != 0 ? 1 : 0;
  return 1;
}

// strncpy into the buffer, kept terminated inside it.
void CopyText(uint32_t buffer, uint32_t text, uint32_t size) {
  if (size == 0) return;
  vdk::crt::Strncpy(buffer, text, size);
  vdk::guest::At<vdk::be_u8>(buffer + size - 1) = 0;
}

// Appends as much of text as fits with the terminator inside the buffer.
void AppendText(uint32_t buffer, uint32_t text, uint32_t size) {
  const uint32_t length = vdk::crt::Strlen(buffer);
  if (length + 1 >= size) return;
  vdk::crt::Strncat(buffer, text, size - length - 1);
}

uint32_t WordText(ObjectPtr object) {
  const GuestPtr<DescriptorComponent> info(object->descriptor);
  if (info.address() != 0 && (uint8_t{info->flags} & kInfoFlag10) != 0) return kTextFlagged;
  return object->script_slot == 0 ? kTextNoScript : kTextScripted;
}

uint32_t DescribeNothing(uint32_t source, uint32_t buffer, uint32_t size) {
  if (source != kNoSource || buffer == 0) return 0;
  if (size != 0) vdk::crt::Strncpy(buffer, kTextNoSource, size);
  if (size != 0) vdk::guest::At<vdk::be_u8>(buffer + size - 1) = 0;
  return 1;
}

uint32_t DescribeFixed(int32_t source, uint32_t buffer, uint32_t size, uint32_t format) {
  // The engine's buffer size bounds the text (the value's digits always fit a real buffer).
  if (buffer != 0 && size != 0) vdk::crt::Snprintf(buffer, size, format, {source});
  if (buffer != 0 && size != 0) vdk::guest::At<vdk::be_u8>(buffer + size - 1) = 0;
  return 1;
}

// A view of a motion record's second buffer: the bits that say which contact record is current
// and the three contact records, whose +0x20 is the material reference of the surface touched.
struct MotionContact {
  vdk::Pad<0x20> unused_00;
  vdk::be_u32 material;
  vdk::Pad<4> unused_24;
};
VDK_RECORD_SIZE(MotionContact, 0x28);
struct MotionContacts {
  vdk::Pad<4> unused_00;
  vdk::be_u8 contact_bits;
  vdk::Pad<0x2B> unused_05;
  MotionContact first;   // bit 0
  MotionContact third;   // bit 2
  vdk::Pad<0x50> unused_80;
  MotionContact second;  // bit 4
};
VDK_RECORD_OFFSET(MotionContacts, contact_bits, 0x04);
VDK_RECORD_OFFSET(MotionContacts, first, 0x30);
VDK_RECORD_OFFSET(MotionContacts, third, 0x58);
VDK_RECORD_OFFSET(MotionContacts, second, 0xD0);

}  // namespace

// ---- Owner search and constant answers ----------------------------------------------------------

uint32_t FindOwnerObjectNode(uint32_t node) {
  vdk::guest::Enter(kFindOwnerObjectNode);
  for (uint32_t i = 0; node != 0 && node != kNoSource && i < kMaxAncestorWalk; ++i) {
    if (NodePtr(node)->owner_kind == scene::kOwnerGameObject) return node;
    node = NodePtr(node)->parent.get().address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindOwnerObjectNode, FindOwnerObjectNode);

uint32_t SoundQueryNone() {
  vdk::guest::Enter(kSoundQueryNones);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundQueryNones, SoundQueryNone);

uint32_t SoundQueryTrue() {
  vdk::guest::Enter(kSoundQueryTrues);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundQueryTrues, SoundQueryTrue);

void GetFixedMotionValues(uint32_t /*source*/, uint32_t /*unused*/, WordOut w1, WordOut w2,
                          WordOut w3) {
  vdk::guest::Enter(kGetFixedMotionValues);
  StoreIfGiven(w1, 0x10000);
  StoreIfGiven(w2, 0x400000);
  StoreIfGiven(w3, 0x400000);
}
VDK_GUEST_FUNCTION(kGetFixedMotionValues, GetFixedMotionValues);

uint32_t SoundQueryZeroVector(uint32_t /*a*/, uint32_t /*b*/, VectorOut out) {
  vdk::guest::Enter(kSoundQueryZeroVector);
  if (out.address() == 0) return 0;
  CopyGuestWords(out.address(), image::kZero.address(), 1);
  CopyGuestWords(out.address() + 4, image::kZero.address(), 1);
  CopyGuestWords(out.address() + 8, image::kZero.address(), 1);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundQueryZeroVector, SoundQueryZeroVector);

uint32_t SoundQueryZeroPair(uint32_t /*a*/, uint32_t /*b*/, WordOut out) {
  vdk::guest::Enter(kSoundQueryZeroPair);
  if (out.address() == 0) return 0;
  out[0] = 0;
  out[1] = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kSoundQueryZeroPair, SoundQueryZeroPair);

// ---- Position and velocity -----------------------------------------------------------------------

uint32_t GetSourcePosition(uint32_t source, uint32_t second, VectorOut out) {
  vdk::guest::Enter(kGetSourcePosition);
  if (out.address() == 0) return 0;
  const Owner owner = ChosenOwner(source, second);
  if (!owner) return 0;
  const GuestPtr<transform::Transform> global = owner.node->global;
  if (global.address() == 0) return 0;
  CopyGuestWords(out.address(), transform::TranslationRowOf(transform::MatrixOf(global)).address(),
                 3);
  return 1;
}
VDK_GUEST_FUNCTION(kGetSourcePosition, GetSourcePosition);

uint32_t QueryOwnerVelocity(uint32_t source, uint32_t second, VectorOut out) {
  vdk::guest::Enter(kQueryOwnerVelocity);
  if (out.address() == 0) return 0;
  const Owner owner = ChosenOwner(source, second);
  if (!owner) return 0;
  const uint32_t motion = MotionRecordOf(owner.object);
  if (motion == 0) return 0;
  CopyGuestWords(out.address(),
                 GuestPtr<MotionRecord>(motion).Field(&MotionRecord::velocity).address(),
                 3);
  return 1;
}
VDK_GUEST_FUNCTION(kQueryOwnerVelocity, QueryOwnerVelocity);

int32_t GetSourcePositionXi(uint32_t source) {
  vdk::guest::Enter(kGetSourcePositionXi);
  return ScaledComponent(GetSourcePosition, source, &Vector3::x);
}
VDK_GUEST_FUNCTION(kGetSourcePositionXi, GetSourcePositionXi);

int32_t GetSourcePositionYi(uint32_t source) {
  vdk::guest::Enter(kGetSourcePositionYi);
  return ScaledComponent(GetSourcePosition, source, &Vector3::y);
}
VDK_GUEST_FUNCTION(kGetSourcePositionYi, GetSourcePositionYi);

int32_t GetSourcePositionZi(uint32_t source) {
  vdk::guest::Enter(kGetSourcePositionZi);
  return ScaledComponent(GetSourcePosition, source, &Vector3::z);
}
VDK_GUEST_FUNCTION(kGetSourcePositionZi, GetSourcePositionZi);

int32_t SoundQueryVelocityXInt(uint32_t source) {
  vdk::guest::Enter(kSoundQueryVelocityXInt);
  return ScaledComponent(QueryOwnerVelocity, source, &Vector3::x);
}
VDK_GUEST_FUNCTION(kSoundQueryVelocityXInt, SoundQueryVelocityXInt);

int32_t GetSourceVelocityYi(uint32_t source) {
  vdk::guest::Enter(kGetSourceVelocityYi);
  return ScaledComponent(QueryOwnerVelocity, source, &Vector3::y);
}
VDK_GUEST_FUNCTION(kGetSourceVelocityYi, GetSourceVelocityYi);

int32_t GetSourceVelocityZi(uint32_t source) {
  vdk::guest::Enter(kGetSourceVelocityZi);
  return ScaledComponent(QueryOwnerVelocity, source, &Vector3::z);
}
VDK_GUEST_FUNCTION(kGetSourceVelocityZi, GetSourceVelocityZi);

void GetSourceMotionValues(uint32_t source, uint32_t /*unused*/, WordOut w1, WordOut w2,
                           WordOut w3) {
  vdk::guest::Enter(kGetSourceMotionValues);
  const Owner owner = LiveOwner(source);
  if (!owner) {
    StoreIfGiven(w1, 0);
    StoreIfGiven(w2, 0);
    StoreIfGiven(w3, 0);
    return;
  }
  if (w1.address() != 0) {
    const uint32_t motion = MotionRecordOf(owner.object);
    if (motion == 0) {
      *w1 = 0;
    } else {
      const Vector3& v = GuestPtr<MotionRecord>(motion)->velocity;
      const float x = v.x, y = v.y, z = v.z;
      const float xx = x * x;
      const float xy = static_cast<float>(vdk::ppc::MultiplyAddSingle(y, y, xx));
      const float sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(z, z, xy));
      const float speed = std::sqrt(sum);
      int32_t k = vdk::ppc::ConvertToInt32TowardZero(speed * float{*image::kEmitterQueryScale});
      if (k > kMotionValueMost) k = kMotionValueMost;
      if (k < kMotionValueLeast) k = kMotionValueLeast;
      *w1 = static_cast<uint32_t>(k) >> 7;
    }
  }
  StoreIfGiven(w2, 0x10000);
  StoreIfGiven(w3, 0x10000);
}
VDK_GUEST_FUNCTION(kGetSourceMotionValues, GetSourceMotionValues);

// ---- Ground material, hearing, sound record ----------------------------------------------------

// The object of the owner node, or of the node its sound-source record names, gives the motion
// record whose current contact names the surface.
int32_t SoundQueryGroundMaterial(uint32_t source, int32_t kind) {
  vdk::guest::Enter(kSoundQueryGroundMaterial);
  if (game::kIsLoadingScreenActive() != 0 || kind == -1) return 0;
  const Owner owner = LiveOwner(source);
  if (!owner) return 0;
  ObjectPtr object = owner.object;
  if (object->sound_source != 0) {
    const uint32_t node = motion::animation::kGetComponent10Node(object->sound_source);
    if (node != 0) {
      const Owner other = LiveOwner(node);
      if (!other || other.node.address() != node) return 0;
      object = other.object;
    }
  }
  const uint32_t motion = MotionRecordOf(object);
  if (motion == 0 || static_cast<uint32_t>(kind) != kGroundQueryKind) return 0;
  const uint32_t buffer = GuestPtr<MotionRecord>(motion)->status;
  if (buffer == 0) return 0;
  const GuestPtr<MotionContacts> contacts(buffer);
  const uint8_t bits = contacts->contact_bits;
  GuestPtr<MotionContact> contact;
  if ((bits & 0x01) != 0) contact = contacts.Field(&MotionContacts::first);
  else if ((bits & 0x10) != 0) contact = contacts.Field(&MotionContacts::second);
  else if ((bits & 0x04) != 0) contact = contacts.Field(&MotionContacts::third);
  else return 0;
  if (contact->material == 0) return 0;
  const int32_t id =
      resource::shared::kGetMaterialRefNumber(resource::shared::MaterialRefPtr(contact->material));
  return id < 0 ? 0 : id;
}
VDK_GUEST_FUNCTION(kSoundQueryGroundMaterial, SoundQueryGroundMaterial);

uint32_t IsSourceAudibleFrom(uint32_t source, uint32_t key) {
  vdk::guest::Enter(kIsSourceAudibleFrom);
  const Owner heard = LiveOwner(source);
  if (!heard || !HeldVolumeComponent(heard.object)) return 1;
  const uint32_t a = ObjectVolumeNode(heard.object);
  const uint32_t listener_object = kFindSoundEmitterOwner(static_cast<int32_t>(key));
  if (listener_object == 0 ||
      !IsLiveRecord(LiveKind::kGameObject, listener_object, sizeof(GameObject)))
    return 1;
  const ObjectPtr listener(listener_object);
  const GuestPtr<DescriptorComponent> info(listener->descriptor);
  if (info.address() == 0 || info->node == 0) return 1;
  if (IsDistinguishedNode(heard.node.address())) return 1;
  if (!HeldVolumeComponent(listener)) return 1;
  const uint32_t b = ObjectVolumeNode(listener);
  if (a == b || b == 0) return 1;
  return SectorHears(b, a);
}
VDK_GUEST_FUNCTION(kIsSourceAudibleFrom, IsSourceAudibleFrom);

uint32_t IsSourceAudibleFromThird(uint32_t source, uint32_t /*unused*/, uint32_t key) {
  vdk::guest::Enter(kIsSourceAudibleFromThird);
  return IsSourceAudibleFrom(source, key);
}
VDK_GUEST_FUNCTION(kIsSourceAudibleFromThird, IsSourceAudibleFromThird);

uint32_t CopySourceSoundRecord(uint32_t source, GuestPtr<SoundRecord> out) {
  vdk::guest::Enter(kCopySourceSoundRecord);
  const Owner owner = LiveOwner(source);
  if (!owner) return 0;
  const GuestPtr<SoundSourceComponent> record(owner.object->sound_source);
  if (record.address() == 0) {
    sound::api::kCopyDefaultSoundRecord(out.address());
    return 1;
  }
  out->word_0 = record->word_0;
  out->word_4 = record->word_4;
  out->byte_8 = record->byte_8;
  return 1;
}
VDK_GUEST_FUNCTION(kCopySourceSoundRecord, CopySourceSoundRecord);

uint32_t SoundQuerySoundRecord(uint32_t source, uint32_t /*word*/, GuestPtr<SoundRecord> out) {
  vdk::guest::Enter(kSoundQuerySoundRecord);
  return CopySourceSoundRecord(source, out);
}
VDK_GUEST_FUNCTION(kSoundQuerySoundRecord, SoundQuerySoundRecord);

// ---- Descriptions --------------------------------------------------------------------------------

uint32_t DescribeObjectSourceA(uint32_t source, uint32_t /*unused*/, uint32_t buffer,
                               uint32_t size) {
  vdk::guest::Enter(kDescribeObjectSourceA);
  const Owner owner = LiveOwner(source);
  if (!owner) return DescribeNothing(source, buffer, size);
  const GuestPtr<AnimationComponent> core(owner.object->animation);
  if (core.address() == 0 || buffer == 0) return 0;
  CopyText(buffer, kTextObjectBase, size);
  AppendText(buffer, WordText(owner.object), size);
  if (core->state == 0) return 1;
  AppendText(buffer, kTextTrackSeparator, size);
  const uint32_t track = motion::animation::kGetControllerTrack(core->state);
  if (track != 0) AppendText(buffer, track, size);
  return 1;
}
VDK_GUEST_FUNCTION(kDescribeObjectSourceA, DescribeObjectSourceA);

uint32_t DescribeObjectSourceB(uint32_t source, uint32_t /*unused*/, uint32_t buffer,
                               uint32_t size) {
  vdk::guest::Enter(kDescribeObjectSourceB);
  if (source == kNoSource) return DescribeNothing(source, buffer, size);
  const Owner owner = LiveOwner(source);
  if (!owner || buffer == 0) return 0;
  CopyText(buffer, kTextPartBase, size);
  if (NodePtr(source)->owner_kind != scene::kOwnerGameObject) return 0;
  const GuestPtr<DescriptorComponent> info(owner.object->descriptor);
  const bool flagged = info.address() != 0 && (uint8_t{info->flags} & kInfoFlag10) != 0;
  AppendText(buffer, flagged ? kTextFlagged : kTextScripted, size);
  return 1;
}
VDK_GUEST_FUNCTION(kDescribeObjectSourceB, DescribeObjectSourceB);

uint32_t DescribeFixedSourceA(int32_t source, uint32_t /*unused*/, uint32_t buffer,
                              uint32_t size) {
  vdk::guest::Enter(kDescribeFixedSourceA);
  return DescribeFixed(source, buffer, size, kFormatFixedA);
}
VDK_GUEST_FUNCTION(kDescribeFixedSourceA, DescribeFixedSourceA);

uint32_t DescribeFixedSourceB(int32_t source, uint32_t /*unused*/, uint32_t buffer,
                              uint32_t size) {
  vdk::guest::Enter(kDescribeFixedSourceB);
  return DescribeFixed(source, buffer, size, kFormatFixedB);
}
VDK_GUEST_FUNCTION(kDescribeFixedSourceB, DescribeFixedSourceB);

// ---- Registration --------------------------------------------------------------------------------

namespace {

constexpr uint32_t kObjectSlots[kSoundSourceSlots] = {
    kGetSourcePositionXi.kAddress,  kGetSourcePositionYi.kAddress, kGetSourcePositionZi.kAddress,
    kSoundQueryVelocityXInt.kAddress, kGetSourceVelocityYi.kAddress, kGetSourceVelocityZi.kAddress,
    kAnswerZeroA.kAddress,          kGetSourceMotionValues.kAddress, kSoundQueryGroundMaterial.kAddress,
    kIsSourceAudibleFrom.kAddress,  kGetSourcePosition.kAddress,     kQueryOwnerVelocity.kAddress,
    kIsSourceAudibleFromThird.kAddress, kSoundQuerySoundRecord.kAddress, 0};
constexpr uint32_t kFixedSlots[kSoundSourceSlots] = {
    kSoundQueryNone.kAddress,   kSoundQueryNone.kAddress,  kSoundQueryNone.kAddress,
    kSoundQueryNone.kAddress,   kSoundQueryNone.kAddress,  kSoundQueryNone.kAddress,
    kAnswerZeroA.kAddress,      kGetFixedMotionValues.kAddress, kAnswerZeroB.kAddress,
    kAnswerOne.kAddress,        kSoundQueryZeroVector.kAddress, kSoundQueryZeroVector.kAddress,
    kSoundQueryTrue.kAddress,   kSoundQueryZeroPair.kAddress,   0};
struct SetLayout {
  const uint32_t* slots;
  uint32_t description;
};
constexpr SetLayout kSets[kSoundSourceSets] = {
    {kObjectSlots, kDescribeObjectSourceA.kAddress}, {kObjectSlots, kDescribeObjectSourceB.kAddress},
    {kFixedSlots, kDescribeFixedSourceA.kAddress},   {kFixedSlots, kDescribeFixedSourceA.kAddress},
    {kFixedSlots, kDescribeFixedSourceB.kAddress}};

}  // namespace

uint32_t RegisterSoundCallbackSets() {
  vdk::guest::Enter(kRegisterSoundCallbackSets);
  vdk::guest::StackLocal<std::array<vdk::be_u32, kSoundSourceSlots>> table;
  for (uint32_t set = 0; set < kSoundSourceSets; ++set) {
    const uint32_t id = sound::api::kNewSoundInstanceId();
    vdk::guest::At<vdk::be_u32>(kSoundSetInstanceWords[set]) = id;
    for (uint32_t slot = 0; slot + 1 < kSoundSourceSlots; ++slot)
      (*table)[slot] = kSets[set].slots[slot];
    (*table)[kSoundSourceSlots - 1] = kSets[set].description;
    vdk::guest::At<vdk::be_u32>(kSoundSetHandleWords[set]) =
        sound::api::kRegisterSoundCallbacks(table.address(), id);
    sound::api::kSetSoundParameterByName(id, kSoundSetFullVolume);
  }
  for (uint32_t i = 0; i < kGlobalSlots; ++i)
    kGlobalSlotTable[static_cast<int32_t>(i)] = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kRegisterSoundCallbackSets, RegisterSoundCallbackSets);

}  // namespace tavo::engine::objects
