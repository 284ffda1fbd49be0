// The game object model: the entries other subsystems call and the image's tables reach.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"
#include "engine/objects/objects_zones_api.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

using vdk::guest::Entry;
using vdk::guest::EntrySet;
using ObjectPtr = vdk::GuestPtr<GameObject>;
using LightPtr = vdk::GuestPtr<LightComponent>;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;
using FloatOut = vdk::GuestPtr<vdk::be_f32>;
using ByteOut = vdk::GuestPtr<vdk::be_u8>;

// 1 when the word +4 of the node's owner (for a game object: its object info) is not 0.
inline constexpr Entry<0x82125328, uint32_t(NodePtr node)> kObjectHasInstance;

// ---- The object record -----------------------------------------------------------------------

// The state record of a game object (its state component), 0 for no object or no record.
inline uint32_t ObjectStateRecordOf(uint32_t object) {
  return object == 0 ? 0 : uint32_t{ObjectPtr(object)->object_state};
}
// The same for the object that owns a scene node (the node's owner word).
inline uint32_t NodeStateRecordOf(uint32_t node) {
  return node == 0 ? 0 : ObjectStateRecordOf(NodePtr(node)->owner);
}

// 1 when the object is one of the persistent objects (compared in table order), else 0.
inline constexpr Entry<0x8211F378, uint8_t(ObjectPtr object)> kIsPersistentObject;

// ---- Small handlers the image's tables name --------------------------------------------------

// Empty handlers; they also stand for the object model's other empty table slots.
inline constexpr Entry<0x8211E578, void()> kObjectNoOpA;
inline constexpr EntrySet<kObjectNoOpA, 0x8211F3C0, 0x8211F3E8, 0x821202E8, 0x82122B20>
    kObjectNoOps;
// One-word readers of a record: the word at +0, +4, +8, +0x10 or +0x24, and the word +0x5C of
// the record that the word +4 points to.
inline constexpr Entry<0x8211FE30, uint32_t(uint32_t record)> kReadWord00;
// Also the current-volume word of a volume component (0x8211F3C8), the motion link's motion
// record and the state record's default block (0x82124288, 0x82122F50: GetFirstWord,
// LoadObjectWord, ...); the script built-ins', the interpreter's and the vector family's readers of
// a record's first word (0x82243FE8, 0x82266828, 0x82268810, 0x8226B640, 0x8226B648).
inline constexpr EntrySet<kReadWord00, 0x8211F598, 0x8211F5B0, 0x8211F3C8, 0x82124288, 0x82122F50,
                          0x82243FE8, 0x82266828, 0x82268810, 0x8226B640, 0x8226B648>
    kReadWord00Set;
// Answers -1 and does nothing else, whatever its caller passes (also TextToValueStub).
inline constexpr Entry<0x82130848, uint32_t()> kAnswerMinusOne;
// The reader of a cell's word, as the interpreter calls it (a member of the set above).
inline constexpr Entry<0x82124288, uint32_t(uint32_t cell)> kReadCellWord;
// Also GetFirstWord (a game object's motion link to its motion record).
inline constexpr auto kGetFirstWord = kReadCellWord;
// The same reader as the object model's ReadRecordWord (a member of the set above).
inline constexpr Entry<0x8211F3C8, uint32_t(uint32_t address)> kReadRecordWord;
inline constexpr Entry<0x8211FE38, uint32_t(uint32_t record)> kReadWord04;
// Also the word +4 of the target state, the state record, the core and the descriptor
// (0x821223A8, 0x82122F58, 0x821258B0, 0x82124BF8).
// The interpreter's and the script records' readers of a node's object and a record's word +4
// (0x82262538, 0x822512C8, the operand services' 0x822642E8, 0x822654D8, 0x822662F0, and
// 0x82266830, 0x82268818), the script built-ins' (0x82243FF0) and the vector family's (0x82269118,
// 0x8226B638, 0x8226B678, also GetWordAt4) are the same body.
inline constexpr EntrySet<kReadWord04, 0x8211F5A0, 0x8211F5B8, 0x821223A8, 0x82122F58, 0x821258B0,
                          0x82124BF8, 0x82262538, 0x822512C8, 0x82243FF0, 0x822642E8, 0x822654D8,
                          0x822662F0, 0x82266830, 0x82268818, 0x82269118, 0x8226B638, 0x8226B678>
    kReadWord04Set;
inline constexpr Entry<0x8211F5D0, uint32_t(uint32_t record)> kReadWord08;
inline constexpr Entry<0x8211F590, uint32_t(uint32_t record)> kReadWord10;
// Also the vector family's reader of a record's word +16 (0x8226B630).
inline constexpr EntrySet<kReadWord10, 0x8226B630> kReadWord10Set;
inline constexpr Entry<0x8211F5A8, uint32_t(uint32_t record)> kReadWord24;
// Also the interpreter's and the script built-ins' readers of a scene node's global transform
// (0x82262540, 0x82263858, 0x82243FF8).
inline constexpr EntrySet<kReadWord24, 0x82122F60, 0x821258B8, 0x82262540, 0x82263858, 0x82243FF8>
    kReadWord24Set;
inline constexpr Entry<0x8211F5D8, uint32_t(uint32_t record)> kReadLinkedWord5C;
inline constexpr Entry<0x82122F68, uint32_t(uint32_t record)> kReadWord2C;
// Also the script built-ins' reader of a scene node's category mask (0x82244008).
inline constexpr EntrySet<kReadWord2C, 0x82244008> kReadWord2CSet;
inline constexpr Entry<0x82122F78, float(uint32_t record)> kReadFloat48;
inline constexpr Entry<0x82122F80, void(uint32_t record, float value)> kWriteFloat48;
// The word +0x54 of the animation component's current animation-state record.
inline constexpr Entry<0x8211F5C0, uint32_t(vdk::GuestPtr<AnimationComponent> animation)>
    kGetAnimationStateWord54;
// destination[0] = the image's zero; then, with a source, the three floats copied over.
inline constexpr Entry<0x8211E580, void(uint32_t destination, uint32_t source)>
    kCopyVectorOrSetDefaultX;
// The object model's own copies of the scene tree's link operations (same steps and results).
inline constexpr Entry<0x8211F3F0, void(NodePtr parent, NodePtr node)> kAppendChildNode;
inline constexpr Entry<0x8211F4C0, void(NodePtr parent, NodePtr node)> kPrependChildNode;

// ---- The light component: creation, saved state, renderer light, volume list ------------------

// A new component: angle and offset at the image's zero, a renderer light of kind 1, a list node.
inline constexpr Entry<0x821201D8, uint32_t()> kCreateLightComponent;
// A new renderer light of the kind into the component's light word.
inline constexpr Entry<0x8211FE58, void(LightPtr light, uint32_t kind)> kCreateComponentLight;
// A null object or a filled slot is reported and nothing is attached; else a new component whose
// fields are registered with the saved values.
inline constexpr Entry<0x821206E0, void(ObjectPtr object)> kAttachLightComponent;
// Registers (removes) the component's fields in the saved-value registry under tag 50.
inline constexpr Entry<0x82120238, void(LightPtr light)> kSaveLightComponentState;
inline constexpr Entry<0x821202F0, void(LightPtr light)> kDropLightComponentState;
// The object's checks (a null object or an empty slot reported, nothing dropped), then the
// component's saved values removed.
inline constexpr Entry<0x82120788, void(ObjectPtr object)> kDropObjectLightState;
// The source's component over the destination's, keeping the destination's own renderer light
// (given the source light's settings) and list node.
inline constexpr Entry<0x82120990, void(ObjectPtr destination, ObjectPtr source)>
    kCopyLightComponent;
inline constexpr uint32_t kLightSavedValueTag = 50;
// Forwarders to the renderer light (+0x2C).
inline constexpr Entry<0x82120A38, uint8_t(LightPtr light)> kIsLightOn;
inline constexpr Entry<0x82120648, float(LightPtr light)> kGetLightOuterRange;
inline constexpr Entry<0x82120AB8, void(LightPtr light, float inner)> kSetLightInnerRange;
inline constexpr Entry<0x82120678, void(LightPtr light, float inner, float outer)>
    kSetLightConeAngles;
inline constexpr Entry<0x82120B10, void(LightPtr light, float inner)> kSetLightInnerCone;
inline constexpr Entry<0x82120B68, void(LightPtr light, float outer)> kSetLightOuterCone;
inline constexpr Entry<0x821206A0, void(LightPtr light, float x, float y, float z)>
    kSetLightAreaVector;
inline constexpr Entry<0x82120A10, void(LightPtr light, uint16_t kind)> kSetLightKindOf;
inline constexpr Entry<0x82120BC0, void(LightPtr light, uint32_t colour)> kSetLightColorFromArray;
inline constexpr Entry<0x82120BE8, void(LightPtr light, float r, float g, float b, float a)>
    kSetLightColorRGBA;
inline constexpr Entry<0x82120A68, void(LightPtr light, uint32_t on)> kSetLightEnabled;
inline constexpr Entry<0x82120A90, void(LightPtr light, float inner, float outer)> kSetLightRanges;
// After the object's list node moved to the volume: a world light's list node follows it; a node
// light's flag byte is mirrored into the node's flags.
inline constexpr Entry<0x8211F690, void(uint32_t volume, NodePtr node)> kRelinkLightToVolume;

// Once per frame for a lit object: places, orients, spins and pulses the renderer light.
inline constexpr Entry<0x82120C20, void(NodePtr node)> kUpdateLightComponent;
// The light component's marker meshes: a two-vertex line along -x of the given length's constant
// and width (BuildLightLineMesh), and a one-point mesh of the given size (also
// BuildLightPointMesh); both with the marker material (frame number 2042). The component's event
// handler builds the marker on events 0 and 1 (1 saves the component's values first) and places
// the renderer light at the inverse of the node's local transform on events 0 to 5.
inline constexpr Entry<0x82120050, uint32_t(float x, float y, float z, float width)>
    kBuildLightLineMesh;
inline constexpr Entry<0x8211FEE0, uint32_t(float x, float y, float z, float size)>
    kCreatePointMarkerMesh;
inline constexpr Entry<0x82120830, void(ObjectPtr object, uint32_t event)> kUpdateLightRecord;
// The turn of the light offset: the image's angle, negated when the local X axis points down.
inline constexpr Entry<0x821204D0, float(NodePtr node)> kGetLightOffsetTurn;

// ---- The light component: size, checks, fields -------------------------------------------------

inline constexpr Entry<0x821201D0, uint32_t()> kGetLightComponentSize;
// Error 14 for a null object, 15 for an empty light slot; nothing else.
inline constexpr Entry<0x821203A0, void(ObjectPtr object)> kCheckLightComponent;

inline constexpr Entry<0x82120458, void(LightPtr light, uint8_t placement)> kSetLightPlacement;
inline constexpr Entry<0x82120460, uint8_t(LightPtr light)> kGetLightPlacement;
inline constexpr Entry<0x82120468, void(LightPtr light, uint8_t flag)> kSetLightNodeFlag;
inline constexpr Entry<0x82120470, uint8_t(LightPtr light)> kGetLightNodeFlag;
inline constexpr Entry<0x82120478, void(LightPtr light, uint8_t enabled, float speed)>
    kSetLightSpin;
inline constexpr Entry<0x82120488, uint8_t(LightPtr light)> kIsLightSpinEnabled;
// pulse_enabled = enabled, pulse step = step, pulse maximum = maximum.
inline constexpr Entry<0x82120490, void(LightPtr light, uint8_t enabled, float step, float maximum)>
    kSetLightPulse;
inline constexpr Entry<0x821204A0, uint8_t(LightPtr light)> kIsLightPulseEnabled;
inline constexpr Entry<0x8211FE90, void(LightPtr light, float angle)> kSetLightSpinAngle;
inline constexpr Entry<0x8211FE98, float(LightPtr light)> kGetLightSpinAngle;
inline constexpr Entry<0x8211FE88, float(LightPtr light)> kGetLightSpinSpeed;
inline constexpr Entry<0x8211FEA8, void(LightPtr light, float step)> kSetLightPulseStep;
inline constexpr Entry<0x8211FEA0, float(LightPtr light)> kGetLightPulseStep;
inline constexpr Entry<0x8211FE48, uint32_t(LightPtr light)> kGetLightPulseStepRaw;
inline constexpr Entry<0x8211FEB0, float(LightPtr light)> kGetLightPulseMax;
inline constexpr Entry<0x8211FE40, uint32_t(LightPtr light)> kGetLightPulseMaxRaw;
inline constexpr Entry<0x8211FEB8, void(LightPtr light, float x, float y, float z)> kSetLightOffset;
inline constexpr Entry<0x8211FEC8, float(LightPtr light)> kGetLightOffsetX;
inline constexpr Entry<0x8211FED0, float(LightPtr light)> kGetLightOffsetY;
inline constexpr Entry<0x8211FED8, float(LightPtr light)> kGetLightOffsetZ;
inline constexpr Entry<0x821204A8, uint32_t(LightPtr light)> kGetLightOffsetAddress;
inline constexpr Entry<0x821204B0, void(LightPtr light, FloatOut a, FloatOut b, FloatOut c)>
    kGetLightAngles;
inline constexpr Entry<0x82120450, uint32_t(LightPtr light)> kGetLightRecord;
inline constexpr Entry<0x8211FE80, void(LightPtr light, uint32_t record)> kSetLightRecord;
inline constexpr Entry<0x8211FE50, uint32_t(LightPtr light)> kGetLightRecordSlot;
inline constexpr Entry<0x82120440, uint32_t(LightPtr light)> kGetLightListNode;
inline constexpr Entry<0x82120448, void(LightPtr light, uint32_t node)> kSetLightListNode;

// ---- The light component: effect and the scene walk's queries --------------------------------

// Ignores a null component; the level keeps its low byte, as a float.
inline constexpr Entry<0x821205B0, void(LightPtr light, uint8_t enabled, uint8_t p1, uint8_t p2,
                                        uint32_t level)>
    kSetLightEffect;
// For a component: p1, p2 and the scaled level written, the enabled byte returned; 0 gives 0.
inline constexpr Entry<0x82120548, uint8_t(LightPtr light, ByteOut p1, ByteOut p2, FloatOut level)>
    kGetLightEffect;
// The same for the light of a node's object; 0 (nothing written) without one.
inline constexpr Entry<0x82120588, uint8_t(NodePtr node, ByteOut p1, ByteOut p2, FloatOut level)>
    kGetNodeLightEffect;
// The renderer light of a node light (placement non-zero), else 0.
inline constexpr Entry<0x821205E0, uint32_t(NodePtr node)> kGetNodeLight;

// ---- The volume component ----------------------------------------------------------------------

// The volume node the object of a game-object node (type word 2) is in: the first word of its
// volume component; 0 for another node or an object without the component.
uint32_t GetHandleSceneNode(uint32_t node);

using VolumePtr = vdk::GuestPtr<VolumeComponent>;
// The object's volume component, read through its word only when the word names a whole
// component in the game's memory (the word comes from level data as every component word does);
// a null pointer for a null object, an empty slot or a word naming no such memory. Every reader
// of the component through the object's word takes it here.
VolumePtr HeldVolumeComponent(ObjectPtr object);
// The volume node the object is filed under (its volume component's first word): 0 without a
// component, or for a component word naming no whole component.
uint32_t ObjectVolumeNode(ObjectPtr object);
inline constexpr Entry<0x8211F320, uint32_t()> kGetVolumeComponentSize;
// A new component with its list node; the other fields 0.
inline constexpr Entry<0x8211F328, uint32_t()> kCreateVolumeComponent;
// A null object or a filled slot is reported and nothing is attached.
inline constexpr Entry<0x8211F5E8, void(ObjectPtr object)> kAttachVolumeComponent;
// Empties the slot without freeing the component.
inline constexpr Entry<0x8211F368, void(ObjectPtr object)> kClearVolumeComponentSlot;
inline constexpr Entry<0x8211F318, uint32_t(VolumePtr volume)> kGetVolumeComponentField18;
// Places the object again by mode (1: forgetting its volume first; 2 to 4: from its animation
// position; 5, at spawn: in its current volume, from its world position).
inline constexpr Entry<0x8211FC70, void(ObjectPtr object, uint32_t mode)> kResetVolumeComponent;
// The object takes the follow node's object's volume; 0 places it again from its own position.
inline constexpr Entry<0x8211FBE8, void(NodePtr node, NodePtr follow)> kSetVolumeFollowNode;
// Plays the entry sounds of `to` keyed by `from` or by 0, in list order.
inline constexpr Entry<0x8211F7A0, void(uint32_t from, uint32_t to)> kPlayVolumeEntrySounds;
inline constexpr Entry<0x8211F3D8, void(NodePtr node)> kSetVolumeSoundFocusNode;
// Component event handler: events 1 to 5 take a placed object out of its volume's lists (after
// the checks; a null object or an empty slot is reported and nothing else happens).
inline constexpr Entry<0x8211F810, void(ObjectPtr object, int32_t event)> kReleaseVolumeLinks;
// Once per frame: follows the object (or its follow node's object) into the volume it is in now,
// relinking its node under the volume root and playing the focus node's entry sounds on a
// change; then remembers the world position.
inline constexpr Entry<0x8211F938, void(NodePtr node)> kUpdateObjectVolume;
// Resets the objects linked to the new volume that the old one does not share.
inline constexpr Entry<0x82127540, void(uint32_t node, uint32_t volume, uint32_t old_volume)>
    kResetUnsharedLinkedObjects;
// Finds the level volume that holds the position (the level root's last child when none does),
// makes it the object's volume, gives the object's and its light's list nodes their owners and
// enters it (also AssignObjectToSector).
inline constexpr Entry<0x8211FB58, void(NodePtr node, vdk::GuestPtr<transform::Vector3> position)>
    kPlaceObjectInVolume;

// ---- Motion parameters -------------------------------------------------------------------------

// Writes the start values into the live motion parameter block, then copies it to the backup.
inline constexpr Entry<0x821226E8, void()> kResetMotionParameters;

// ---- Sound emitters ----------------------------------------------------------------------------

inline constexpr Entry<0x8211E190, uint32_t()> kGetSoundEmitterComponentSize;
inline constexpr Entry<0x8211E318, void(ObjectPtr destination, ObjectPtr source)>
    kCopySoundEmitterComponent;
// Error 14 for a null object, 15 for an empty emitter slot; nothing else.
inline constexpr Entry<0x8211E278, void(ObjectPtr object)> kCheckSoundEmitterComponent;
inline constexpr EntrySet<kCheckSoundEmitterComponent, 0x8211E1D8> kCheckSoundEmitterComponents;
// A new component: its own orientation transform (the identity), not registered.
inline constexpr Entry<0x8211E198, uint32_t()> kNewSoundEmitterComponent;
// Attaches a new component and sets its axes; a null object or a filled slot is reported and
// nothing is attached.
inline constexpr Entry<0x8211F0F0, void(ObjectPtr object)> kAttachSoundEmitterComponent;
// Modes 1 and 2 register an object whose emitter flag is set (once more if it already is).
inline constexpr Entry<0x8211F1F8, void(ObjectPtr object, int32_t mode)>
    kResetSoundEmitterComponent;
// Appends a new entry with a new emitter id for the object and sets its emitter flag.
inline constexpr Entry<0x8211ECA8, void(ObjectPtr object)> kRegisterSoundEmitter;
// Removes the object's last entry and releases its id, clearing the flag; nothing without one.
inline constexpr Entry<0x8211EDB8, void(ObjectPtr object)> kUnregisterSoundEmitter;
// Registers or unregisters on a change of the flag, then stores the flag.
inline constexpr Entry<0x8211F2B0, void(ObjectPtr object,
                                        vdk::GuestPtr<SoundEmitterComponent> emitter, uint8_t on)>
    kSetSoundEmitterEnabled;
// Hands the seventeen emitter queries to the sound engine and empties the emitter list.
inline constexpr Entry<0x8211EF80, void()> kRegisterEmitterQueryCallbacks;
inline constexpr Entry<0x8211E350, uint8_t(vdk::GuestPtr<SoundEmitterComponent> emitter)>
    kGetEmitterFlag;
// The owner of the first entry (from the list's first) with this id, 0 for none.
inline constexpr Entry<0x8211E358, uint32_t(int32_t id)> kFindSoundEmitterOwner;
inline constexpr Entry<0x8211F0A8, uint32_t()> kGetFirstEmitterOwner;
inline constexpr Entry<0x8211F0C8, void(uint32_t owner)> kSetFirstEmitterObject;
// The owner of the first entry = the second word of the value.
inline constexpr Entry<0x8211F0D8, void(uint32_t value)> kSetFirstEmitterOwner;
// Also StoreBoundObject (the value an owner record: its object becomes the first entry's owner).
inline constexpr auto kStoreBoundObject = kSetFirstEmitterOwner;
// Releases every emitter id in list order, unlinks every entry and clears the list.
inline constexpr Entry<0x8211EE98, void()> kClearSoundEmitters;

// Vector queries: 1 with the vector written, 0 (nothing written) when the emitter is unknown or
// a record is missing.
using VectorOut = vdk::GuestPtr<transform::Vector3>;
inline constexpr Entry<0x8211E390, uint32_t(int32_t id, VectorOut out)> kGetEmitterPosition;
inline constexpr Entry<0x8211E5B0, uint32_t(int32_t id, VectorOut out)> kGetEmitterVelocity;
inline constexpr Entry<0x8211E800, uint32_t(int32_t id, VectorOut out)> kGetEmitterXAxis;
inline constexpr Entry<0x8211EA50, uint32_t(int32_t id, VectorOut out)> kGetEmitterYAxis;
// Integer queries: one component of a vector query times the query scale, truncated and
// saturated; 0 when the query finds nothing.
using EmitterIntQuery = int32_t(int32_t id);
inline constexpr Entry<0x8211E428, EmitterIntQuery> kEmitterPositionXInt;
inline constexpr Entry<0x8211E498, EmitterIntQuery> kEmitterPositionYInt;
inline constexpr Entry<0x8211E508, EmitterIntQuery> kEmitterPositionZInt;
inline constexpr Entry<0x8211E6B0, EmitterIntQuery> kEmitterVelocityXInt;
inline constexpr Entry<0x8211E720, EmitterIntQuery> kEmitterVelocityYInt;
inline constexpr Entry<0x8211E790, EmitterIntQuery> kEmitterVelocityZInt;
inline constexpr Entry<0x8211E900, EmitterIntQuery> kEmitterXAxisXInt;
inline constexpr Entry<0x8211E970, EmitterIntQuery> kEmitterXAxisYInt;
inline constexpr Entry<0x8211E9E0, EmitterIntQuery> kEmitterXAxisZInt;
inline constexpr Entry<0x8211EB50, EmitterIntQuery> kEmitterYAxisXInt;
inline constexpr Entry<0x8211EBC0, EmitterIntQuery> kEmitterYAxisYInt;
inline constexpr Entry<0x8211EC30, EmitterIntQuery> kEmitterYAxisZInt;
inline constexpr Entry<0x8211ECA0, int32_t(int32_t id)> kEmitterQueryZero;

// ---- Object queries (objects_zones_api.h), as the script interpreter names them.
inline constexpr auto kQueryObjectsA = kFindObjectsInZone;
inline constexpr auto kQueryObjectsB = kFindObjectsTouchingZone;
inline constexpr auto kQueryObjectsC = kCollectZoneCandidatesB;

}  // namespace tavo::engine::objects
