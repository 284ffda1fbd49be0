// The level's volumes: their boxes and accessors, which volume holds a point, activation requests
// and the active-volume list, bounds fitted to geometry, seams welded and smoothed, seam links.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "render/scene_driver/scene_driver_records.h"
#include "render/scene_driver/volumes/volumes_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::scene_driver {

using SceneNodePtr = engine::scene::NodePtr;
using VolumePtr = vdk::GuestPtr<Volume>;
using Vec3Ptr = vdk::GuestPtr<engine::transform::Vector3>;

// ---- The volume and its accessors --------------------------------------------------------------

// Copy the volume's minimum (+96) / maximum (+108) corner into out.
inline constexpr vdk::guest::Entry<0x82284C48, void(uint32_t volume, uint32_t out)>
    kGetVolumeBoundsMin;
inline constexpr vdk::guest::Entry<0x82284C68, void(uint32_t volume, uint32_t out)>
    kGetVolumeBoundsMax;
// The category of the volume node's volume, zero-extended (also ReadVolumeDescriptorFlag).
inline constexpr vdk::guest::Entry<0x82285748, uint32_t(SceneNodePtr node)> kGetVolumeCategory;
// Stores the module number InitErrorRecords gives while the module byte is still 0xFF.
inline constexpr vdk::guest::Entry<0x82285978, void()> kInitVolumeModuleNumber;
void GetVolumeBoundsMin(uint32_t volume, uint32_t out);
void GetVolumeBoundsMax(uint32_t volume, uint32_t out);
void InitVolumeModuleNumber();

// A new zero-filled volume: empty lists, an unset box, priority 64, state undetermined, no
// request.
VolumePtr CreateVolume();
void SetVolumePrimary(VolumePtr volume);
void SetVolumeSecondary(VolumePtr volume);
void SetVolumePriority(VolumePtr volume, uint32_t value);  // the low byte
uint32_t GetVolumePriority(VolumePtr volume);              // zero-extended
void SetVolumeBoundsMin(VolumePtr volume, Vec3Ptr corner);
void SetVolumeBoundsMax(VolumePtr volume, Vec3Ptr corner);
Vec3Ptr GetVolumeMinCornerAddress(VolumePtr volume);
Vec3Ptr GetVolumeMaxCornerAddress(VolumePtr volume);

// Words of a volume node (a scene node whose payload is its Volume). Each routine sits in two
// of the image's handler tables under both names.
uint32_t GetVolumeNodeType(SceneNodePtr node);
VolumePtr GetVolumeNodeVolume(SceneNodePtr node);
SceneNodePtr GetVolumeNodeParent(SceneNodePtr node);
uint32_t GetVolumeNodeTransform(SceneNodePtr node);
inline constexpr auto GetVolumeNodeTypeB = GetVolumeNodeType;
inline constexpr auto GetVolumeNodeVolumeB = GetVolumeNodeVolume;
// 1 when the node has no next sibling.
uint32_t IsLastSibling(SceneNodePtr node);
uint32_t GetVolumeNeighbourHead(SceneNodePtr node);
uint32_t GetVolumeNeighbourCount(SceneNodePtr node);
uint32_t GetVolumeCategory(SceneNodePtr node);
uint32_t GetVolumeUserByte(SceneNodePtr node);
void SetVolumeUserByte(SceneNodePtr node, uint32_t value);  // the low byte
float GetVolumeViewCullValue(SceneNodePtr node);
void SetVolumeViewCullValue(SceneNodePtr node, float value);

// Further entries of the same tables: the subrecord (+133) of a handle whose type word is 4, else
// 0; the fixed table's address into out and its count; two routines that do nothing.
uint32_t GetHandleSubrecord(uint32_t handle);
uint32_t GetFixedTable(vdk::GuestPtr<vdk::be_u32> out);
void EmptyVolumeHook();
void VolumeNoOp();

// ---- Which volume holds a point ----------------------------------------------------------------

// 1 when the point (three floats) lies in the volume's box or on its surface; a NaN coordinate
// never puts it outside.
inline constexpr vdk::guest::Entry<0x82284D68, uint32_t(uint32_t point, uint32_t volume)>
    kPointInVolume;
// The child volume node of parent chosen for the point: primary before secondary, then the
// higher priority, then the nearer centre; the last child when none holds it, 0 without children.
inline constexpr vdk::guest::Entry<0x82284E18, uint32_t(uint32_t parent, uint32_t point)>
    kFindVolumeForPoint;
uint32_t PointInVolume(uint32_t point, uint32_t volume);
uint32_t FindVolumeForPoint(uint32_t parent, uint32_t point);
// Moves the volume node in the slot to the one that holds the point: the current volume, a
// primary neighbour, or the full search under the current node's parent. The first argument is
// not read. Also RefreshVolumeOfPoint (and TrackVolumeForPoint).
inline constexpr vdk::guest::Entry<0x82284F90, void(Vec3Ptr unused, Vec3Ptr point,
                                                    vdk::GuestPtr<vdk::be_u32> slot)>
    kUpdateVolumeOfPoint;
inline constexpr auto kTrackVolumeForPoint = kUpdateVolumeOfPoint;
void UpdateVolumeOfPoint(Vec3Ptr unused, Vec3Ptr point, vdk::GuestPtr<vdk::be_u32> slot);
inline constexpr auto RefreshVolumeOfPoint = UpdateVolumeOfPoint;

void GetVolumeCentre(VolumePtr volume, Vec3Ptr out);

// ---- Activation and the active-volume list ------------------------------------------------------

// Records a request for state (0 or 1; -1 is none) on the node's volume: 1 when taken into
// account. An activation request lists the node. Also SetSectorVisibility.
inline constexpr vdk::guest::Entry<0x822857A0, uint32_t(SceneNodePtr node, int8_t state)>
    kRequestVolumeState;
// 1 when an activation (deactivation) is pending and the state is not yet active (inactive).
// Also SectorJustShown, SectorJustHidden.
inline constexpr vdk::guest::Entry<0x82285830, uint32_t(SceneNodePtr node)> kIsVolumeActivating;
inline constexpr vdk::guest::Entry<0x82285858, uint32_t(SceneNodePtr node)> kIsVolumeDeactivating;
// Applies the listed node's request (a deactivation unlists it) and returns its former next
// node; 0 for a node not listed. Also CommitSectorState.
inline constexpr vdk::guest::Entry<0x82285880, SceneNodePtr(SceneNodePtr node)> kApplyVolumeRequest;
// Every child volume of the node undetermined and unlisted, then the list emptied. Also
// ResetSceneDriver.
inline constexpr vdk::guest::Entry<0x82285910, void(SceneNodePtr node)> kResetVolumeStates;
// The list's head; a node's next. Also FirstChangedSector, NextChangedSector.
inline constexpr vdk::guest::Entry<0x82287B88, SceneNodePtr()> kGetFirstActiveVolume;
inline constexpr vdk::guest::Entry<0x82287B98, SceneNodePtr(SceneNodePtr node)>
    kGetNextActiveVolume;
// Head and tail 0 (the volumes' links are left). Also ResetSceneDriverB.
inline constexpr vdk::guest::Entry<0x82287BA8, void()> kClearActiveVolumeList;
// The level-load flag = 1. Also ResetSceneDriverA.
inline constexpr vdk::guest::Entry<0x82287BF0, void()> kSetSurfaceLevelFlag;

uint32_t RequestVolumeState(SceneNodePtr node, int8_t state);
uint32_t IsVolumeActivating(SceneNodePtr node);
uint32_t IsVolumeDeactivating(SceneNodePtr node);
SceneNodePtr ApplyVolumeRequest(SceneNodePtr node);
void ResetVolumeStates(SceneNodePtr node);
SceneNodePtr GetFirstActiveVolume();
SceneNodePtr GetNextActiveVolume(SceneNodePtr node);
void ClearActiveVolumeList();
void SetSurfaceLevelFlag();

void ListActiveVolume(SceneNodePtr node);
void UnlistActiveVolume(SceneNodePtr node);
void SetVolumeStateActive(SceneNodePtr node);
void SetVolumeStateInactive(SceneNodePtr node);
uint32_t GetActiveVolumeCount();

// Plain words of scene nodes and their volumes, reached through the image's tables.
uint32_t GetNodeFirstChild(SceneNodePtr node);
uint32_t GetNodeLocalTransform(SceneNodePtr node);
uint32_t GetNodeDrawFlags(SceneNodePtr node);
void SetNodeDrawFlags(SceneNodePtr node, uint32_t flags);
uint32_t GetNodeBounds(SceneNodePtr node);
uint32_t GetNodeForcedDrawBit(SceneNodePtr node);  // 2 when flag bit 0x800 is set, else 0
uint32_t GetVolumeFirstSeamLink(SceneNodePtr node);
uint32_t GetVolumeSeamLinkWord(SceneNodePtr node);
inline constexpr auto GetNodeType = GetVolumeNodeType;
inline constexpr auto GetNodePayload = GetVolumeNodeVolume;
inline constexpr auto GetNodeParent = GetVolumeNodeParent;
inline constexpr auto GetNodeGlobalTransform = GetVolumeNodeTransform;
inline constexpr auto GetNodeDrawFlagsB = GetNodeDrawFlags;
// The same words under the ground quads' table names.
inline constexpr auto GetNodeTypeWord = GetVolumeNodeType;
inline constexpr auto GetVolumeNeighbourHeadB = GetVolumeNeighbourHead;
inline constexpr auto GetVolumeNeighbourCountB = GetVolumeNeighbourCount;

// ---- Bounds fitted to geometry ------------------------------------------------------------------

// Grows lo and hi by every vertex of the mesh carried by the transform.
void ExpandBoundsByMesh(spatial::MeshPtr mesh, Vec3Ptr lo, Vec3Ptr hi, uint32_t transform);
// Fills the unset corners of the node's volume from its geometry children.
void FitVolumeBounds(SceneNodePtr node);
void FitChildVolumeBounds(SceneNodePtr node);

// ---- Seams --------------------------------------------------------------------------------------

// out = the sum of the unnormalised normals of the mesh's triangles that use the vertex.
void ComputeVertexNormal(Vec3Ptr out, int32_t vertex, spatial::MeshPtr mesh);
// Welds and smooths the meshes below the node against those of its seam-linked volume nodes.
void SmoothVolumeSeams(SceneNodePtr node);
void SmoothChildVolumeSeams(SceneNodePtr node);

// ---- Seam links and link records ---------------------------------------------------------------

vdk::GuestPtr<SeamLink> CreateSeamLink();
void SetSeamLinkTarget(vdk::GuestPtr<SeamLink> link, uint32_t node);
void SetSeamLinkId(vdk::GuestPtr<SeamLink> link, uint32_t id);      // the low 16 bits
void SetSeamLinkKind(vdk::GuestPtr<SeamLink> link, uint32_t kind);  // the low byte
vdk::GuestPtr<ListCell> CreateLinkCell();
void SetLinkCellItem(vdk::GuestPtr<ListCell> cell, uint32_t value);
inline constexpr auto CreateLinkCellA = CreateLinkCell;
inline constexpr auto CreateLinkCellB = CreateLinkCell;
inline constexpr auto CreateLinkCellC = CreateLinkCell;
inline constexpr auto SetLinkCellItemA = SetLinkCellItem;
inline constexpr auto SetLinkCellItemB = SetLinkCellItem;
inline constexpr auto SetLinkCellItemC = SetLinkCellItem;
// A 12-byte record of two words and a next word (0 at construction).
uint32_t CreatePairLink();
void SetPairLinkFirst(uint32_t record, uint32_t value);
void SetPairLinkSecond(uint32_t record, uint32_t value);
inline constexpr auto CreatePairLinkA = CreatePairLink;
inline constexpr auto CreatePairLinkB = CreatePairLink;
inline constexpr auto SetPairLinkFirstA = SetPairLinkFirst;
inline constexpr auto SetPairLinkFirstB = SetPairLinkFirst;
inline constexpr auto SetPairLinkSecondA = SetPairLinkSecond;
inline constexpr auto SetPairLinkSecondB = SetPairLinkSecond;

}  // namespace tavo::render::scene_driver
