// The sequence table: a level's named sequences (named attachment lists) of actors (attachment
// records), each binding a game object to a track. Its creation, the lookups by name, number and
// record, the start that binds every actor in list order, and the freeing of an actor. The table
// and its sequences come with the level data, so every walk is bounded and an actor without a
// placed object is passed over.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/motion_cell_records.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::engine::objects {

namespace {

using vdk::GuestPtr;
using ActorPtr = GuestPtr<AttachmentRecord>;
using SequencePtr = GuestPtr<NamedAttachmentList>;
using TablePtr = GuestPtr<SequenceTable>;

constexpr uint32_t kFirstChannel = 0;
constexpr uint32_t kSecondChannel = 1;
// Longer chains than this (sequences, actors, sub-entries, children) are not followed.
constexpr uint32_t kMaxWalk = 0x10000;

// The descriptor bits a start sets.
constexpr uint32_t kBoundNoScripts = 0x00010000;
constexpr uint32_t kBoundNoCamera = 0x00008000;
constexpr uint32_t kSequenceBindingBit = 0x00400000;

TablePtr Table() {
  return TablePtr(*kSequenceTable);
}

char Lower(uint8_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// The sequence's name (at most its field) equals the text, A to Z compared as a to z.
bool NameMatches(SequencePtr sequence, uint32_t text) {
  for (uint32_t i = 0; i < kAttachmentListNameSize; ++i) {
    const uint8_t a = sequence->name[i];
    const uint8_t b = vdk::guest::At<vdk::be_u8>(text + i);
    if (Lower(a) != Lower(b)) return false;
    if (a == 0) return true;
  }
  return vdk::guest::At<vdk::be_u8>(text + kAttachmentListNameSize) == 0;
}

struct Bound {
  GuestPtr<GameObject> object;
  scene::NodePtr node;
  GuestPtr<AnimationComponent> core;
  GuestPtr<DescriptorComponent> info;
};

// The actor's object with its node, core and info; null fields when any is missing.
Bound BoundOf(ActorPtr actor) {
  const GuestPtr<GameObject> object(actor->object);
  if (!object) return {};
  const GuestPtr<DescriptorComponent> info(object->descriptor);
  const GuestPtr<AnimationComponent> core(object->animation);
  if (!info || !core || info->node == 0) return {};
  return {object, scene::NodePtr(info->node), core, info};
}

// Moves the node onto the target's world placement and brings its subtree along. A target
// without a global transform has no placement to give, and a node without one none to take.
void PlaceAtTarget(const Bound& bound, scene::NodePtr target) {
  const scene::NodePtr node = bound.node;
  if (target->global.get().address() == 0) return;
  scene::kComputeNodeGlobalTransform(node);
  const GuestPtr<transform::Transform> global = node->global;
  if (global.address() == 0) return;
  *global = *GuestPtr<transform::Transform>(target->global);
  scene::kDeriveLocalTransform(node);
  scene::NodePtr child = node->first_child;
  for (uint32_t i = 0; child && i < kMaxWalk; ++i) {
    scene::kInvalidateSubtreeStamps(child);
    child = child->next_sibling;
  }
  node->stamp = *scene::kGlobalUpdateStamp;
  scene::kUpdateSubtreeTransforms(node);
  if (bound.object->motion_link != 0) {
    const uint32_t motion = GuestPtr<MotionLink>(bound.object->motion_link)->record;
    motion::camera::kSyncMotionToTransform(motion, global.address());
  }
}

// Plays the actor's track through a new track entry of its object.
void StartTrackEntry(ActorPtr actor, const Bound& bound) {
  const GuestPtr<TrackEntry> entry(memory::kEngineAlloc(sizeof(TrackEntry), kSecondChannel));
  if (!entry) return;  // nothing to play through; the actor stays without entry
  actor->key = entry.address();
  entry->event = actor.address();
  entry->mask = 0;
  *entry.Field(&TrackEntry::start_position).As<vdk::be_u32>() =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kZero.address())};
  entry->start_byte_a = 1;
  entry->start_word = uint32_t{actor->bytes_120[0]} + 1;
  entry->start_frame = *kEngineClock;
  motion::animation::kNotifyAnimationEventStarted(bound.node.address(), entry.address());
  entry->next = 0;
  entry->previous = 0;
  entry->list = 0;
  AppendListItemAt(entry.address(), entry.address(),
                   bound.core.Field(&AnimationComponent::events_first).address());
}

// Drives the actor's controller directly, then switches the object's scripts when asked.
void DriveController(ActorPtr actor, const Bound& bound) {
  const uint32_t controller = actor->cleared_record;
  const uint32_t follow_up = actor->release_animation;
  motion::animation::kSetControllerTrack(controller, actor->track_data);
  motion::animation::kSetControllerFollowUp(controller, follow_up == controller ? 0 : follow_up);
  motion::animation::kSetControllerByteA(controller, actor->bytes_120[0]);
  motion::animation::kSetControllerByteB(controller, actor->bytes_120[1]);
  motion::animation::kStartAnimation(bound.node.address(), controller, 1, 0, 0, 0, 0, 0,
                                     *image::kZero);
  const uint32_t slot = bound.object->script_slot;
  const uint32_t store = slot != 0 ? uint32_t{GuestPtr<ScriptSlot>(slot)->model} : 0u;
  if (store == 0) return;
  const auto& runners = vdk::guest::At<script::interpreter::ScriptHolder>(store);
  const uint8_t quiet_byte = runners.running_second;
  // The store's runner at +4, then the one at +8.
  if (actor->byte_12e != 0 && actor->word_130 != 0)
    script::builtins::kChangeScriptState(runners.second_instance.get().address(),
                                         actor->word_130, quiet_byte == 0 ? 1 : 0);
  if (actor->byte_134 != 0 && actor->first_list_guard != 0)
    script::builtins::kChangeScriptState(runners.first_instance.get().address(),
                                         actor->first_list_guard, quiet_byte);
}

void BindActor(ActorPtr actor) {
  const Bound bound = BoundOf(actor);
  if (!bound.object) return;
  bound.core->advance_held = actor.address();  // the actor bound to the object
  bound.core->start_time = *kEngineClock;
  bound.core->word_fc = 0xFFFFFFFFu;
  const scene::NodePtr target(actor->word_124);
  if (actor->bytes_120[2] != 0 && target) PlaceAtTarget(bound, target);
  actor->active = 1;
  if (actor->release_mode != 0) StartTrackEntry(actor, bound);
  else DriveController(actor, bound);
  actor->keep_no_scripts = 0;
  actor->keep_no_camera = 0;
  if (actor->set_no_scripts != 0)
    bound.info->behaviour_flags = bound.info->behaviour_flags | kBoundNoScripts;
  if (actor->set_no_camera != 0)
    bound.info->behaviour_flags = bound.info->behaviour_flags | kBoundNoCamera;
  kPlayAttachmentSounds(actor);
  bound.info->value = bound.info->value | kSequenceBindingBit;
}

}  // namespace

void CreateSequenceTable() {
  vdk::guest::Enter(kCreateSequenceTable);
  const TablePtr table(memory::kEngineAlloc(sizeof(SequenceTable), kFirstChannel));
  *kSequenceTable = table.address();
  if (!table) return;
  table->first = 0;
  table->word_4 = 0;
  table->word_8 = 0;
  transform::kSetTransformIdentity(table.Field(&SequenceTable::transform));
  table->bound_node = 0;
}
VDK_GUEST_FUNCTION(kCreateSequenceTable, CreateSequenceTable);

void ForgetSequenceTable() {
  vdk::guest::Enter(kForgetSequenceTable);
  *kSequenceTable = 0;
}
VDK_GUEST_FUNCTION(kForgetSequenceTable, ForgetSequenceTable);

uint32_t GetFirstSequence() {
  vdk::guest::Enter(kGetFirstSequence);
  const TablePtr table = Table();
  return table ? uint32_t{table->first} : 0u;
}
VDK_GUEST_FUNCTION(kGetFirstSequence, GetFirstSequence);

uint32_t FindNamedListRecord(uint32_t name) {
  vdk::guest::Enter(kFindNamedListRecord);
  const TablePtr table = Table();
  if (!table || name == 0) return 0;
  SequencePtr sequence(table->first);
  for (uint32_t i = 0; sequence && i < kMaxWalk; ++i) {
    if (NameMatches(sequence, name)) return sequence.address();
    sequence = SequencePtr(sequence->next_list);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindNamedListRecord, FindNamedListRecord);

int32_t GetSequenceIndex(uint32_t sequence) {
  vdk::guest::Enter(kGetSequenceIndex);
  if (!Table() || sequence == 0) return -1;
  int32_t steps = 0;
  for (SequencePtr s(SequencePtr(sequence)->previous_list); s && steps < int32_t{kMaxWalk};
       s = SequencePtr(s->previous_list))
    ++steps;
  return steps;
}
VDK_GUEST_FUNCTION(kGetSequenceIndex, GetSequenceIndex);

uint32_t GetSequenceByIndex(int32_t index) {
  vdk::guest::Enter(kGetSequenceByIndex);
  const TablePtr table = Table();
  if (!table) return 0;
  SequencePtr sequence(table->first);
  for (int32_t i = 0; i < index && sequence; ++i) {
    if (i >= int32_t{kMaxWalk}) return 0;  // a chain that runs in a circle
    sequence = SequencePtr(sequence->next_list);
  }
  return sequence.address();
}
VDK_GUEST_FUNCTION(kGetSequenceByIndex, GetSequenceByIndex);

void StartSequence(uint32_t record) {
  vdk::guest::Enter(kStartSequence);
  const SequencePtr sequence(record);
  if (!sequence) return;  // an unknown name's lookup result
  if (kPrepareAttachmentRelease(sequence.address()) != 0) return;
  sequence->word_1c = 0;
  ActorPtr actor(sequence->records.first);
  for (uint32_t i = 0; actor && i < kMaxWalk; ++i) {
    BindActor(actor);
    actor = ActorPtr(actor->links.next);
  }
  sequence->byte_18 = 1;
}
VDK_GUEST_FUNCTION(kStartSequence, StartSequence);

void FreeSequenceActor(ActorPtr actor) {
  vdk::guest::Enter(kFreeSequenceActor);
  const GuestPtr<LinkedListHeader> entries = actor.Field(&AttachmentRecord::sub_entries);
  for (uint32_t i = 0; entries->first != 0 && i < kMaxWalk; ++i) {
    const uint32_t entry = entries->first;
    UnlinkListItemAt(entry, GuestPtr<ActorSubEntry>(entry).Field(&ActorSubEntry::links).address());
    if (entries->first == entry) break;  // a list that does not name the entry as its first
    FreeEngineBlock(entry, kFirstChannel);
  }
  FreeEngineBlock(actor.address(), kFirstChannel);
}
VDK_GUEST_FUNCTION(kFreeSequenceActor, FreeSequenceActor);

}  // namespace tavo::engine::objects
