// The render context's lights: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"
#include "render/context/screen_effect_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::core {
struct Camera;
}  // namespace tavo::render::core

namespace tavo::render::context {

// The value of a keyed table's last entry whose key is not above key (a linear search; a NaN key
// gives the last entry); 0 when the table's indirect flag is set or it has no entries.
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
inline constexpr auto kGetLightEnabled = kGetLightEnabledWord;
inline constexpr vdk::guest::Entry<0x821E04B8,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightRanges;
inline constexpr auto kGetLightRange = kGetLightRanges;
inline constexpr vdk::guest::Entry<0x821E0440, void(uint32_t light, float inner, float outer)>
    kSetLightRange;
// The two angles (a spot light's inner and outer cone) and tan(angle * 0.5) of each.
inline constexpr vdk::guest::Entry<0x821E04D0, void(uint32_t light, float inner, float outer)>
    kSetLightAngles;
inline constexpr auto kSetLightConeAngles = kSetLightAngles;
inline constexpr vdk::guest::Entry<0x821E0540,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightConeAngles;
inline constexpr auto kGetLightAngles = kGetLightConeAngles;
inline constexpr vdk::guest::Entry<0x821E0558, uint16_t(uint32_t light)> kGetLightKind;
inline constexpr vdk::guest::Entry<0x821E0560, void(uint32_t light, uint16_t kind)> kSetLightKind;
// The first volume vector, then the volume bounds (kind 5).
inline constexpr vdk::guest::Entry<0x821E0620, void(uint32_t light, float x, float y, float z)>
    kSetLightAreaVector;
inline constexpr auto kSetLightVolumeVector1 = kSetLightAreaVector;
// Copies the four colour floats at the address into the light.
inline constexpr vdk::guest::Entry<0x821E03C0, void(uint32_t light, uint32_t colour)>
    kSetLightColor;
// Copies the whole source light into the destination light.
inline constexpr vdk::guest::Entry<0x821E01B8, void(uint32_t destination, uint32_t source)>
    kCopyLightSettings;
inline constexpr auto kCopyLight = kCopyLightSettings;
// Copies the 84-byte transform at the address into the light's placement.
inline constexpr vdk::guest::Entry<0x821E0428, void(uint32_t light, uint32_t transform)>
    kSetLightTransform;
inline constexpr auto kGetLightTransform = kSetLightTransform;  // copies into the light
// Registers (removes) the light's own fields in the saved-value registry under the tag: enabled,
// the ranges, the angles, the colour and the list flags.
inline constexpr vdk::guest::Entry<0x821E01C8, void(uint32_t light, uint32_t tag)> kSaveLightState;
inline constexpr auto kSaveLightValues = kSaveLightState;
inline constexpr vdk::guest::Entry<0x821E0270, void(uint32_t light, uint32_t tag)> kDropLightState;
inline constexpr auto kDropSavedLightValues = kDropLightState;

// ---- The active lights of the processor-side vertex lighting ---------------------------------

// Fills the 50 light-slot bytes with the value.
inline constexpr vdk::guest::Entry<0x821E0000, void(uint8_t value)> kFillLightSlotBytes;
// Empties the active-light stack.
inline constexpr vdk::guest::Entry<0x821E0168, void()> kClearActiveLights;
// Appends the light to the active-light stack unless it holds 50 (the first word is not read); a
// refused push is counted, and the next pop takes it before it lowers the stack.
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

// A game object's mesh (DrawObjectMesh): the view, the mesh, its one light (0: none; the dynamic
// meshes' drawers hand the word of kDynamicMeshDrawWord) and the draw flags. Also
// DrawDynamicMesh.
inline constexpr vdk::guest::Entry<0x821DDCF8,
                                   void(uint32_t view, uint32_t mesh, uint32_t light,
                                        uint32_t draw_flags)>
    kDrawObjectMesh;
inline constexpr auto kDrawDynamicMesh = kDrawObjectMesh;

// ---- The active-light stack and the draw state of the scene walks ---------------------------

// Lowers the active-light stack by n, not below 0, once the refused pushes are taken.
inline constexpr vdk::guest::Entry<0x821E0148, void(uint32_t context, int32_t n)> kPopActiveLights;
// Byte +176 of every light on the stack (1: the light applies to the object being drawn).
inline constexpr vdk::guest::Entry<0x821E0178, void(uint8_t value)> kSetActiveLightsObjectByte;
inline constexpr auto kMarkActiveLights = kSetActiveLightsObjectByte;
// One byte of the light-slot table (1: the light at that position reaches the object).
inline constexpr vdk::guest::Entry<0x821E0018, void(uint32_t index, uint8_t value)>
    kSetLightSlotByte;
// 1 when the light, by its kind and range, can reach the sphere (world point, radius).
inline constexpr vdk::guest::Entry<0x821E0038, uint32_t(uint32_t light, uint32_t point, float radius)>
    kLightReachesSphere;
inline constexpr auto kLightTouchesSphere = kLightReachesSphere;
// The draw-owner class byte: 0 none, 1 ordinary, 2 persistent object.
inline constexpr vdk::guest::Entry<0x821DA578, void(uint8_t owner_class)> kSetDrawOwnerClass;

// ---- Level tables (keyed tables of level meshes and their variants) ---------------------------

// The entry count, sign-extended.
inline constexpr vdk::guest::Entry<0x821D92F0, int32_t(uint32_t table)> kGetKeyedTableCount;
// A new table of n levels on the second channel (keys 0.0, values 0), 0 when it failed or n is
// not in 0..32767. Also known as CreateKeyedTableInSecondChannel.
inline constexpr vdk::guest::Entry<0x821D91B0, uint32_t(int32_t count)> kNewKeyedTable;
// For an index in 0..count - 1: the entry's key (f32) and value (u32, through its cell when the
// table is indirect) into the two cells; otherwise nothing is written.
inline constexpr vdk::guest::Entry<0x821D9278, void(uint32_t table, int32_t index,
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
void SetViewFromCamera(vdk::GuestPtr<core::Camera> camera);
// Does nothing.
void ViewActivationHook();
// The projection matrix from the camera's scales and depth range (left-handed, depth 0 at the
// near plane); returns 1.
uint32_t BuildProjectionMatrix(vdk::GuestPtr<core::Camera> camera);

// ---- The full-screen effects over the finished frame and the flicker sprites --------------

// Applies the settings record to CurrentScreenEffect: kind 0 or enable 0 turns the effect off;
// kinds 1 and 2 turn it on with the record's colour and their amount and spread; another kind is
// stored and draws nothing. Nothing while there is no effect.
inline constexpr vdk::guest::Entry<0x821DFFC0, void(uint32_t settings)> kConfigureScreenEffect;
void ConfigureScreenEffect(uint32_t settings);
void ApplyScreenEffectSettings(vdk::GuestPtr<ScreenEffect> effect,
                               vdk::GuestPtr<ScreenEffectSettings> settings);
// Once a frame after the draw lists are flushed: draws CurrentScreenEffect by its kind (nothing
// while there is no effect).
inline constexpr vdk::guest::Entry<0x821DFFF0, void()> kUpdateScreenEffect;
void UpdateScreenEffect();
void DrawScreenEffect(vdk::GuestPtr<ScreenEffect> effect);
// 1 when the effect is enabled and neither its amount nor its spread is zero (a NaN is not).
uint32_t IsScreenEffectActive(vdk::GuestPtr<ScreenEffect> effect);
// The two algorithms: the frame copied and reduced through a first pass into scratch target B,
// then blended back over the frame by composite quads. Nothing is drawn without the run
// condition, without a quad buffer, or while a scratch buffer is lent to another user.
void DrawScreenEffectKind1(vdk::GuestPtr<ScreenEffect> effect);
void DrawScreenEffectKind2(vdk::GuestPtr<ScreenEffect> effect);

// The frame's three post passes (copy, combine with a private copy and a lookup texture from the
// data root, combine again); the two textures are made on first use. Cull mode and alpha test are
// restored; alpha blending and depth test are left off.
inline constexpr vdk::guest::Entry<0x821DB128, void()> kApplyFramePostEffect;
void ApplyFramePostEffect();

// Once per drawn view: each group whose draw request and material are set loses its request and
// draws its visible sprites with a random jitter of position and alpha. Nothing while
// OverlaySuppressWord is set.
inline constexpr vdk::guest::Entry<0x821E0F20, void(uint32_t view)> kDrawFlickerSpriteGroups;
void DrawFlickerSpriteGroups(uint32_t view);
// ---- Lights: the operations without a known entry ---------------------------------------------

using LightPtr = vdk::GuestPtr<Light>;


// Writes back the fields the registry holds under the tag (those of kSaveLightState), then
// derives the attenuation from the ranges now in the light (kind 2); the tangents stay.
void RestoreLightValues(LightPtr light, uint32_t tag);
uint32_t GetLightRecordSize();
// The corners store the vector, then update the volume bounds (kind 5): the centre is the middle
// of the outer corners and the radius half their distance. A null light is accepted.
void SetLightVolumeCorner1(vdk::GuestPtr<Light> light, float x, float y, float z);
void SetLightVolumeVector2(vdk::GuestPtr<Light> light, float x, float y, float z);
void SetLightVolumeCorner2(vdk::GuestPtr<Light> light, float x, float y, float z);
void UpdateLightVolumeBounds(vdk::GuestPtr<Light> light);
// Set (on not 0) or clear bit 0, respectively bit 1, of the list flags.
void SetLightListFlagBit0(vdk::GuestPtr<Light> light, uint8_t on);
void SetLightListFlagBit1(vdk::GuestPtr<Light> light, uint8_t on);
void CopyLightTransformOut(vdk::GuestPtr<Light> light,
                           vdk::GuestPtr<engine::transform::Transform> out);
void SetLightSecondColour(vdk::GuestPtr<Light> light, vdk::GuestPtr<vdk::be_f32> colour);
void GetLightColor(vdk::GuestPtr<Light> light, vdk::GuestPtr<vdk::be_f32> colour);
void GetLightSecondColour(vdk::GuestPtr<Light> light, vdk::GuestPtr<vdk::be_f32> colour);
void SetLightObjectParams(vdk::GuestPtr<Light> light, float a, float b);
void GetLightObjectParams(vdk::GuestPtr<Light> light, FloatCell a, FloatCell b);
void SetLightSecondaryFlagAndValue(vdk::GuestPtr<Light> light, uint8_t flag, float value);

// Single fields: the setters store the value and derive nothing (the ranges leave the
// attenuation, the angles their tangents); the Raise and One forms store 1.
void SetLightUserFlag(LightPtr light, uint8_t value);
uint8_t GetLightUserFlag(LightPtr light);
void SetLightExtraFlag(LightPtr light, uint8_t value);
uint8_t GetLightExtraFlag(LightPtr light);
void RaiseLightExtraFlag(LightPtr light);
void SetLightAmbientMode(LightPtr light, uint8_t value);
uint8_t GetLightAmbientMode(LightPtr light);
void SetLightAmbientModeOne(LightPtr light);
void SetLightInnerRange(LightPtr light, float value);
float GetLightInnerRange(LightPtr light);
void SetLightOuterRange(LightPtr light, float value);
float GetLightOuterRange(LightPtr light);
void SetLightAngleA(LightPtr light, float value);
float GetLightAngleA(LightPtr light);
void SetLightAngleB(LightPtr light, float value);
float GetLightAngleB(LightPtr light);
void SetLightObjectParamA(LightPtr light, float value);
float GetLightObjectParamA(LightPtr light);
void SetLightSecondaryValue(LightPtr light, float value);
float GetLightSecondaryValue(LightPtr light);

// The address of one field, for callers that read or write it in place (kPosition: the
// translation row of the transform).
enum class LightField {
  kEnabled,
  kKind,
  kOuterRange,
  kInnerRange,
  kAngleA,
  kAngleB,
  kTransform,
  kPosition,
  kColour,
  kVolumeVector1,
  kVolumeCorner1,
  kVolumeVector2,
  kVolumeCorner2,
  kObjectParamA,
  kObjectParamB,
};
uint32_t GetLightFieldAddress(LightPtr light, LightField field);
// Three floats out.
void GetLightVolumeVector1(LightPtr light, vdk::GuestPtr<vdk::be_f32> out);
void GetLightVolumeCorner1(LightPtr light, vdk::GuestPtr<vdk::be_f32> out);
void GetLightVolumeVector2(LightPtr light, vdk::GuestPtr<vdk::be_f32> out);
void GetLightVolumeCorner2(LightPtr light, vdk::GuestPtr<vdk::be_f32> out);

// ---- Active lights and per-instance light selection ------------------------------------------

// The slot operations keep to the 50 bytes of the mask: a write past them is dropped, a read
// gives 0.
uint8_t GetLightSlotByte(uint32_t slot);
// Fills the instance light list of draw list 0 for the current mesh under the render context's
// object transform: the first eight distinct lights of list[0..count-1] that are on, marked,
// unmasked and reach the instance by their kind, and the packed ambient colour word.
void SelectInstanceLights(vdk::GuestPtr<vdk::be_ptr<Light>> list, uint32_t mesh, int32_t count);
// Kinds 2 and 7 (not 0: reaches) and kind 3 (1 or 0) against the render context's instance sphere.
uint32_t LightReachesInstance(vdk::GuestPtr<Light> light);
uint32_t LightReachesInstanceStrict(vdk::GuestPtr<Light> light);
// Adds the light's colour to the four floats as its channel mode says.
void AccumulateAmbientLight(vdk::GuestPtr<Light> light, vdk::GuestPtr<vdk::be_f32> accumulator);
void ResetAmbientAccumulator();
// ---- Keyed tables -------------------------------------------------------------------------------

// The largest entry count a table's 16-bit count holds; creation refuses more.
inline constexpr int32_t kKeyedTableMaxEntries = 32767;
// A new table of count entries on the first channel (zero-filled blocks), 0 when an allocation
// failed or count is not in 0..kKeyedTableMaxEntries.
uint32_t CreateKeyedTable(int32_t count);
// For an index in 0..count - 1: the entry's key and value, and the table's indirect flag cleared.
void SetKeyedTableEntry(uint32_t table, int32_t index, float key, uint32_t value);
// For an index in 0..count - 1: the value slot holds the cell's address, the table's indirect
// flag set; the key stays.
void SetKeyedTableEntryIndirect(uint32_t table, int32_t index, uint32_t cell);

// ---- Transform uploads and small renderer operations ------------------------------------------

// UploadMatrixTimesView with the draw lists' default matrix (the identity), respectively the
// matrix of the current scene transform.
uint32_t UploadDefaultMatrixTimesView();
uint32_t UploadCurrentTransformTimesView();
// One white line from start to end (two floats each, 0..1 across the screen) at the depth of the
// third float of depth_source; the first two words are not read.
void DrawScreenLine(uint32_t unused_a, uint32_t unused_b, uint32_t start, uint32_t depth_source,
                    uint32_t end);
// Before the scene is drawn: the render-parameter slots' pass 0 with the drawing callbacks (the
// cached shaders cleared after it), then the frame begin.
void PrepareRendererForScene();
// The render option byte: the setter stores and returns it.
uint8_t SetRenderOptionFlag(uint8_t value);
uint8_t GetRenderOptionFlag();
void NoOperationA();
void NoOperationB();
void NoOperationC();
uint32_t ReturnZero();
// An empty routine the animation layer calls with a record after putting its saved words back.
inline constexpr vdk::guest::Entry<0x821DC4F0, void(uint32_t record)> kRecordWordsRestored;

// ---- Vertex colours ---------------------------------------------------------------------------

// count colour-set vertices (four 16-bit components, clamped to 0..255, and a weight each) into
// packed words: alpha in the top byte, then red, green and blue squared through the colour scale
// and weighted (a weight of 1 or more, or NaN, counts as 1). Nothing for a count below 1 or
// arrays that do not lie in committed memory.
void ConvertVertexColours(uint32_t out, uint32_t colours, int32_t count, uint32_t weights);
// The same with each colour run through AdjustColourHsl and the per-channel correction tables.
void ConvertVertexColoursCorrected(uint32_t out, uint32_t colours, int32_t count, uint32_t weights);
// Rewrites the three integer cells through HSL: lightness scaled and offset, saturation scaled.
void AdjustColourHsl(uint32_t red, uint32_t green, uint32_t blue, float lightness_scale,
                     float lightness_offset, float saturation_scale);
// The hue step of the HSL-to-RGB conversion.
float HueToChannel(float p, float q, float hue);

// The render context's colour staging array, entries start .. start + count - 1 clipped to its
// kVertexColourEntries entries: copied from source (16 bytes an entry; zeroed when source is 0),
// respectively unpacked from four 16-bit components an entry (the count's low 28 bits).
void StoreVertexColours(uint32_t source, int32_t start, int32_t count);
void UnpackVertexColours(uint32_t source, int32_t start, int32_t count);

// ---- View image read-back ---------------------------------------------------------------------

// height rows of width pixels of the view's surface, top-down, 3 bytes a pixel (bytes 0 to 2 of
// each 4-byte pixel) into destination; nothing unless the view's height is height. Reads stay in
// the locked surface, writes in a destination that lies in committed memory.
void ReadViewPixels24(uint32_t group, int16_t id, int32_t width, int32_t height,
                      uint32_t destination);
// The whole view bottom-up, 3 bytes a pixel: a 32-bit display format's bytes 0 to 2, a 16-bit
// one's channels 2, 1 and 0 expanded; other formats copy nothing.
void CaptureViewImage(uint32_t group, int16_t id, uint32_t destination);
// The renderer's end of frame and present; returns 1.
uint32_t PresentFrameOperation();
uint32_t ViewOperationSucceeds(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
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
// The lists' second flush entry: forwards to kFlushDrawLists (the view is not read).
inline constexpr vdk::guest::Entry<0x821DDE48, void(uint32_t view)> kFlushDrawListsForView;
void FlushDrawListsForView(uint32_t view);
// Draws a hook item's object (the immediate drawing's deferred primitive).
inline constexpr vdk::guest::Entry<0x821EC550, void(uint32_t object)> kDrawListHook;
// Clears the immediate drawing's deferred primitive count (the lists' reset ends with it).
inline constexpr auto kResetImmediateBatchCount = passes::kResetDeferredPrimitiveCount;

// Copies the matrix (the default draw matrix for 0) into the next slot of draw list 0's matrix
// pool: the matrix of every item queued until the next push. Returns the slot.
uint32_t PushDrawMatrix(uint32_t matrix);
// The draw lists' default matrix (the identity, 16 floats), what a missing matrix stands for.
uint32_t DefaultDrawMatrix();
// The current light list: a light appended unless it holds 8 or holds it already; a membership
// test; its ambient word and alpha.
void AddInstanceLight(uint32_t light);
uint32_t InstanceLightListHas(uint32_t light);
// The current light list (nullptr without draw list 0 or a current list), and the append of
// AddInstanceLight on a list found once: the light selection adds its lights with these.
InstanceLightList* CurrentInstanceLightList();
inline void AppendInstanceLight(InstanceLightList& list, uint32_t light) {
  const uint32_t n = list.count;
  if (n >= kInstanceLightListMax) return;
  for (uint32_t k = 0; k < n; ++k) {
    if (list.lights[k] == light) return;
  }
  list.lights[n] = light;
  list.count = static_cast<uint8_t>(n + 1);
}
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
// channels written) and draw list 2; both of them, without a reset, then the renderer core's
// render-parameter hooks reset (the view its callers hand it is not read).
void DrawList0Pass(uint8_t pass);
void DrawList1Pass();
void DrawList2Pass();
inline constexpr vdk::guest::Entry<0x821DCD00, void(uint32_t view)> kDrawDeferredLists;
void DrawDeferredLists(uint32_t view);
// Draws the records of a queued facing part that its state set-up still defers.
void DrawDeferredBillboards(uint32_t part);
// The facing matrix of the current view's camera under the current scene transform (row 3 left
// to the record drawing, its fourth cell 1).
void BuildFacingMatrix(vdk::GuestPtr<engine::transform::Matrix4> out);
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
// Draws or queues the facing records of one facing part of the current mesh, as DrawMeshParts
// does for each; nothing for an index outside the mesh's parts or of another kind.
void DrawFacingPart(int16_t index);
// kDrawMeshInstance with node flags that are not read.
void DrawMeshInstanceWithNodeFlags(uint32_t view, uint32_t mesh, uint32_t draw_flags,
                                   uint32_t node_flags);

// ---- The end of a view's drawing

// Two per-view renderer steps, then the replay of the frame's deferred draws of group 0.
void FinishViewDrawing(vdk::GuestPtr<RenderView> view);
// The replay of the deferred draws of the other group, then the device's post-replay step.
void EndViewDrawing(vdk::GuestPtr<RenderView> view);

// Called by the game entry module's view drawing.
// The render context's view closing steps after a scene view's drawing: draw lists 1 and 2, the
// flush of the lists, a step that does nothing, the flicker sprite groups; and its two finishing
// steps after the view's effects: the full-screen effect and the frame post effect.
inline constexpr auto kCloseViewStepA = kDrawDeferredLists;
inline constexpr auto kCloseViewStepB = kFlushDrawListsForView;
inline constexpr vdk::guest::Entry<0x821DB638, void(uint32_t view)> kCloseViewStepC;
void CloseViewStepC(uint32_t view);
inline constexpr auto kCloseViewStepD = kDrawFlickerSpriteGroups;
inline constexpr auto kFinishViewStepA = kUpdateScreenEffect;
inline constexpr auto kFinishViewStepB = kApplyFramePostEffect;

}  // namespace tavo::render::context
