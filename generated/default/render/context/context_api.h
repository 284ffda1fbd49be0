// The render context's lights: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"

namespace tavo::render::context {

// The value of a keyed table's last entry whose key is not above key (a linear search); 0 when
// the table's indirect flag is set.
inline constexpr vdk::guest::Entry<0x821D9300, uint32_t(uint32_t table, float key)>
    kLookUpKeyedTable;

// ---- Lights ------------------------------------------------------------------------------------
// Light addresses are plain words here: the object layer only hands them on.

using FloatCell = vdk::GuestPtr<vdk::be_f32>;
// A new light of the kind into the slot (first channel): identity placement, on, default colour.
inline constexpr vdk::guest::Entry<0x821E0D70, void(uint32_t slot, uint16_t kind)> kCreateLight;
// The enabled byte = 1 when on is not 0, else 0.
inline constexpr vdk::guest::Entry<0x821E0398, void(uint32_t light, uint32_t on)> kSetLightEnabled;
// Writes 1 into the word when the light is on, else 0.
inline constexpr vdk::guest::Entry<0x821E03A8, void(uint32_t light, uint32_t word)>
    kGetLightEnabledWord;
inline constexpr vdk::guest::Entry<0x821E04B8,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightRanges;
inline constexpr vdk::guest::Entry<0x821E0440, void(uint32_t light, float inner, float outer)>
    kSetLightRange;
inline constexpr vdk::guest::Entry<0x821E04D0, void(uint32_t light, float inner, float outer)>
    kSetLightConeAngles;
inline constexpr vdk::guest::Entry<0x821E0540,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightConeAngles;
inline constexpr vdk::guest::Entry<0x821E0558, uint16_t(uint32_t light)> kGetLightKind;
inline constexpr vdk::guest::Entry<0x821E0560, void(uint32_t light, uint16_t kind)> kSetLightKind;
inline constexpr vdk::guest::Entry<0x821E0620, void(uint32_t light, float x, float y, float z)>
    kSetLightAreaVector;
// Copies the four colour floats at the address into the light.
inline constexpr vdk::guest::Entry<0x821E03C0, void(uint32_t light, uint32_t colour)>
    kSetLightColor;
// Copies the source light's settings into the destination light.
inline constexpr vdk::guest::Entry<0x821E01B8, void(uint32_t destination, uint32_t source)>
    kCopyLightSettings;
// Copies the 84-byte transform at the address into the light's placement.
inline constexpr vdk::guest::Entry<0x821E0428, void(uint32_t light, uint32_t transform)>
    kSetLightTransform;
// Registers (removes) the light's own fields in the saved-value registry under the tag.
inline constexpr vdk::guest::Entry<0x821E01C8, void(uint32_t light, uint32_t tag)> kSaveLightState;
inline constexpr vdk::guest::Entry<0x821E0270, void(uint32_t light, uint32_t tag)> kDropLightState;

// ---- The active lights of the processor-side vertex lighting ---------------------------------

// Fills the 50 light-slot bytes with the value.
inline constexpr vdk::guest::Entry<0x821E0000, void(uint8_t value)> kFillLightSlotBytes;
// Empties the active-light stack.
inline constexpr vdk::guest::Entry<0x821E0168, void()> kClearActiveLights;
// Appends the light to the active-light stack unless it holds 50 (the first word is not read).
inline constexpr vdk::guest::Entry<0x821E0118, void(uint32_t unused, uint32_t light)>
    kPushActiveLight;
// The light's list flags (bit 0: pushed by a node's own light set).
inline constexpr vdk::guest::Entry<0x821E0830, uint8_t(uint32_t light)> kGetLightFlagByte;

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the low byte of value in the light's list flags.
void SetLightFlagByte(vdk::GuestPtr<Light> light, uint32_t value);

// Submits a dynamic mesh for drawing with the instance value and draw value kept with the request;
// nothing is drawn for a mesh of more than 5000 vertices.
inline constexpr vdk::guest::Entry<0x821DDAB8, void(uint32_t instance, uint32_t mesh, uint32_t draw)>
    kDrawMeshInstance;

// Draws a dynamic mesh in the draw context under the current scene transform, with the word of
// kDynamicMeshDrawWord and the draw flags.
inline constexpr vdk::guest::Entry<0x821DDCF8,
                                   void(uint32_t context, uint32_t mesh, uint32_t word,
                                        uint32_t flags)>
    kDrawDynamicMesh;

// ---- The active-light stack and the draw state of the scene walks ---------------------------

// Lowers the active-light stack by n, not below 0.
inline constexpr vdk::guest::Entry<0x821E0148, void(uint32_t context, int32_t n)> kPopActiveLights;
// Byte +176 of every light on the stack (1: the light applies to the object being drawn).
inline constexpr vdk::guest::Entry<0x821E0178, void(uint8_t value)> kSetActiveLightsObjectByte;
// One byte of the light-slot table (1: the light at that position reaches the object).
inline constexpr vdk::guest::Entry<0x821E0018, void(uint32_t index, uint8_t value)>
    kSetLightSlotByte;
// 1 when the light, by its kind and range, can reach the sphere (world point, radius).
inline constexpr vdk::guest::Entry<0x821E0038, uint32_t(uint32_t light, uint32_t point, float radius)>
    kLightReachesSphere;
// The draw-owner class byte: 0 none, 1 ordinary, 2 persistent object.
inline constexpr vdk::guest::Entry<0x821DA578, void(uint8_t owner_class)> kSetDrawOwnerClass;

// ---- Level tables (keyed tables of level meshes and their variants) ---------------------------

inline constexpr vdk::guest::Entry<0x821D92F0, uint16_t(uint32_t table)> kGetKeyedTableCount;
// A new table of n levels on the second channel (keys 0.0, values 0), 0 when it failed.
inline constexpr vdk::guest::Entry<0x821D91B0, uint32_t(uint32_t count)> kNewKeyedTable;
// For an index below the count: the entry's key (f32) and value (u32) into the two cells.
inline constexpr vdk::guest::Entry<0x821D9278, void(uint32_t table, uint32_t index,
                                                    uint32_t key_out, uint32_t value_out)>
    kGetKeyedTableEntry;
// Word index of the table's variant list, 0 past its count.
inline constexpr vdk::guest::Entry<0x821D9B10, uint32_t(uint32_t table, uint8_t index)>
    kGetLevelVariant;
// A blend of two variants (0 when either index is past the count).
inline constexpr vdk::guest::Entry<0x821D9B38, uint32_t(uint32_t table, uint8_t first,
                                                        uint8_t second, uint32_t zero, float weight)>
    kBlendLevelVariants;
// The level chosen by the view distance of the point (node space) queued with the variant.
inline constexpr vdk::guest::Entry<0x821D9430, void(uint32_t view, uint32_t table, uint32_t point,
                                                    uint32_t mask, uint32_t variant)>
    kDrawLevelModel;
// As kDrawLevelModel, through the renderer's second item routine, with the node's flags.
inline constexpr vdk::guest::Entry<0x821D9600, void(uint32_t view, uint32_t table, uint32_t point,
                                                    uint32_t mask, uint32_t value, uint32_t flags)>
    kDrawLevelModelTagged;
// The fourth word is not read.
inline constexpr vdk::guest::Entry<0x821D97D8, void(uint32_t view, uint32_t table, uint32_t point,
                                                    uint32_t unused, uint32_t mask, float radius)>
    kDrawLevelModelInRadius;
inline constexpr vdk::guest::Entry<0x821D99C8,
                                   void(uint32_t view, uint32_t table, uint32_t point, uint32_t mask)>
    kDrawLevelModelAtPoint;

// ---- The full-screen effect object

// Allocates the effect zero-filled, keeps it in CurrentScreenEffect (0 when the allocation
// failed) and builds its parameters and quad buffer; the destruction releases the buffer, frees
// the effect and clears the pointer.
void CreateScreenEffect();
void DestroyScreenEffect();

// The world matrix (16 floats) times the view and projection matrices, transposed, into vertex
// shader constants c0 to c3 of the device; kind 0. Returns 0.
inline constexpr vdk::guest::Entry<0x821DA598, uint32_t(uint32_t device, uint32_t kind,
                                                        uint32_t matrix)>
    kUploadMatrixTimesView;

// ---- Making a view current: its viewport and its camera ---------------------------------------

// The device viewport from the view's rectangle (its ends inclusive), depth range 0 to 1.
void ApplyRenderViewport(vdk::GuestPtr<RenderView> view);
// Draws the queued immediate geometry, then makes the camera the view's: the view matrix, the
// inverse camera transform and the projection; a mirrored camera sets the winding cull mode 6.
// Also known as SetupCameraForDrawing. A camera of 0 sets nothing after the flush.
void SetViewFromCamera(core::CameraPtr camera);
// Does nothing.
void ViewActivationHook();
// The projection matrix from the camera's scales and depth range (left-handed, depth 0 at the
// near plane); returns 1.
uint32_t BuildProjectionMatrix(core::CameraPtr camera);

// ---- Draw lists --------------------------------------------------------------------------------
// Draw list 0 holds the deferred mesh parts, drawn at the flush in two passes; lists 1 and 2 hold
// the parts of meshes flagged for them. Draw list 0's pools keep the instances' world matrices and
// light lists for the items of every list.

// Queues the object (kDrawItem... kind) in draw list 0 with the renderer state of the moment.
inline constexpr vdk::guest::Entry<0x821DD0F8, void(uint32_t object, uint32_t kind)>
    kQueueDrawItem;
// Opens a fresh current light list for the instance being queued (the committed one is kept).
inline constexpr vdk::guest::Entry<0x821DBED0, void()> kOpenInstanceLightList;
// Empties the three lists and rewinds the pools; stops at the first list slot that is 0.
inline constexpr vdk::guest::Entry<0x821DCD38, void()> kResetDrawLists;
// Draws draw list 0's pass-0 items, then its pass-1 items, then resets the lists. Callers may
// hand it a view record; it is not read.
inline constexpr vdk::guest::Entry<0x821DDCA8, void()> kFlushDrawLists;

// Copies the matrix (the default draw matrix for 0) into the next slot of draw list 0's matrix
// pool: the matrix of every item queued until the next push. Returns the slot.
uint32_t PushDrawMatrix(uint32_t matrix);
// The current light list: a light appended unless it holds 8 or holds it already; a membership
// test; its ambient word and alpha.
void AddInstanceLight(uint32_t light);
uint32_t InstanceLightListHas(uint32_t light);
void SetInstanceAmbient(uint32_t ambient);
void SetInstanceLightListAlpha(float alpha);
// Marks the current light list as referenced by a queued item, once.
void CommitInstanceLightList();
void ResetInstanceLightLists();
// Queues the object in draw list 1 or 2 (given, or of the render context) with the draw
// transform and state flags of the moment.
void AddDrawItemToList(uint32_t object, uint32_t kind, uint32_t list);
void AddDrawItemToList1(uint32_t object, uint32_t kind);
void AddDrawItemToList2(uint32_t object, uint32_t kind);
// The list passes: draw list 0's items of one pass; all of draw list 1 (all four colour
// channels written) and draw list 2; both of them, without a reset.
void DrawList0Pass(uint8_t pass);
void DrawList1Pass();
void DrawList2Pass();
void DrawDeferredLists();
// Draws the records of a queued facing part that its state set-up still defers.
void DrawDeferredBillboards(uint32_t part);
// Not 0: the items queued in draw list 0 from now on are drawn in its second pass.
void SetDeferredPassSelect(uint8_t value);
uint8_t GetDeferredPassSelect();

// ---- Level-of-detail drawing ------------------------------------------------------------------
// The four members registered at kDrawLevelModel (with colours), kDrawLevelModelTagged (with
// colours, submitted with the node's flags), kDrawLevelModelInRadius (the camera distance; the
// fourth word and the radius are not read) and kDrawLevelModelAtPoint (the distance under the
// scene transform alone, no object limit). kGetLevelVariant is GetNodeColourSet and
// kBlendLevelVariants BlendNodeColourSets.

// Publishes the colours of the level being submitted (0: none); returns them.
uint32_t SetCurrentVertexColours(uint32_t colours);
// Publishes the per-vertex weights that go with them (the render context's second colours).
void SetCurrentVertexColours2(uint32_t weights);
void DrawLodMeshWithColours(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags,
                            uint32_t colour_set);
void DrawLodMeshWithColoursAlt(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags,
                               uint32_t colour_set, uint32_t node_flags);
void DrawLodMesh(uint32_t view, uint32_t table, uint32_t point, uint32_t unused,
                 uint32_t draw_flags, float radius);
void DrawLodMeshNoCamera(uint32_t view, uint32_t table, uint32_t point, uint32_t draw_flags);
uint32_t GetNodeColourSet(uint32_t table, uint8_t index);
uint32_t BlendNodeColourSets(uint32_t table, uint8_t first, uint8_t second, uint32_t zero,
                             float weight);

// ---- Mesh-instance submission -----------------------------------------------------------------

// The instance registered at kDrawMeshInstance: the render context's fields of the instance, its
// matrix and the stacked lights recorded, the waves SceneFlagB selects, then every part.
void DrawMeshInstance(uint32_t view, uint32_t mesh, uint32_t draw_flags);
// A game object's mesh: render alpha 1 while it is submitted, the given light (0: none) its only
// light; no draw limit, no object parameters and no waves.
void DrawObjectMesh(uint32_t view, uint32_t mesh, uint32_t light, uint32_t draw_flags);
// Draws or queues each part of the render context's current mesh (kinds 1 and 3).
void DrawMeshParts(uint32_t ignored, uint32_t view);
// kDrawMeshInstance with node flags that are not read.
void DrawMeshInstanceWithNodeFlags(uint32_t view, uint32_t mesh, uint32_t draw_flags,
                                   uint32_t node_flags);

}  // namespace tavo::render::context
