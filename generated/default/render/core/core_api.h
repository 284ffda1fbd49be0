// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/core/camera_records.h"
#include "render/core/core_records.h"
#include "render/parameters/parameters_api.h"

namespace tavo::render::core {

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the three floats of the level settings, in the order given (the level render settings
// reader calls it with the values in the order it read them).
void SetLevelSettingsTriple(float a, float b, float c);

// Draws one line of text on the debug text display at (x, y).
void DrawDebugTextLine(uint32_t text, int32_t x, int32_t y);

// ---- Entries -----------------------------------------------------------------------------------

// Makes channel the renderer's current memory channel: later render allocations are recorded
// under it.
inline constexpr vdk::guest::Entry<0x821BD078, void(uint8_t channel)> kSetRenderMemoryChannel;

// The end-of-frame work with the device swap, so that what was drawn is presented.
inline constexpr vdk::guest::Entry<0x821C3B30, void()> kFinishFrame;

// Resets the view's two pass words and copies its 112-byte record to destination; returns 1 (0
// for a missing view, destination untouched). The first word is not used.
inline constexpr vdk::guest::Entry<0x821BD708, uint32_t(int16_t first_id, int16_t view_id,
                                                        uint32_t destination)>
    kCopyRenderView;
// Ends the current frame and presents it (value: 255).
inline constexpr vdk::guest::Entry<0x821BDE98, void(int16_t id, uint32_t value)>
    kEndFrameAndPresent;

// ---- Entries the script built-ins call

// One word, ignored: answers 1 (A) or does nothing (B).
inline constexpr vdk::guest::Entry<0x821BD160, uint32_t(uint32_t word)> kRendererStubA;
// Fixed answers: each ignores its arguments (the buffer is not written) and returns 100 or 1.
inline constexpr vdk::guest::Entry<0x821BD100, uint32_t(uint32_t owner, uint32_t node)>
    kFixedAnswerHundred;
inline constexpr vdk::guest::Entry<0x821BD178, uint32_t(uint32_t word)> kFixedAnswerOne;
inline constexpr vdk::guest::Entry<0x821BD180, uint32_t(uint32_t word, uint32_t buffer)>
    kFixedAnswerOneB;
inline constexpr vdk::guest::Entry<0x821BD0F8, void(uint32_t word)> kRendererStubB;
// Starts the thread that draws and presents the loading animation; command 2 passes it the
// animation's time value, command 3 the loading-screen byte.
inline constexpr vdk::guest::Entry<0x821CA3B0, void()> kStartBackgroundRenderThread;
inline constexpr vdk::guest::Entry<0x821C98F8, void(uint32_t command, uint32_t value)>
    kSendBackgroundRenderCommand;
// Releases the render resources allocated in the memory channel.
inline constexpr vdk::guest::Entry<0x821C0B20, void(uint32_t channel)>
    kReleaseChannelRenderResources;
inline constexpr vdk::guest::Entry<0x821C53F8, void()> kCreateAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C4DD0, void()> kReleaseAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C7478, void(uint16_t mode, int16_t sub, uint32_t a,
                                                    uint32_t b, int32_t n)>
    kSetRenderVectorParams;

// A renderer routine without arguments that the quad-strip effect calls once its meshes are
// built.
inline constexpr vdk::guest::Entry<0x821BD070, void()> kRendererRoutineD070;

// The render context's draw mode: 3 while on is not 0, else 0 (SetContextDrawMode).
inline constexpr vdk::guest::Entry<0x821BD088, void(uint32_t on)> kSetAlternateDrawMode;

// The world point of a view-space point: the three coordinates turned into a point through the
// view record's lens values, then carried by its camera transform (result: 3 floats).
inline constexpr vdk::guest::Entry<0x821C1878,
                                   void(uint32_t view, uint32_t result, float x, float y, float z)>
    kScreenPointToWorld;

// Renderer capability queries with fixed answers: 1, 0 and 1.
uint32_t RendererQueryA();
uint32_t RendererQueryB();
uint32_t RendererQueryC();

// ---- Views and view groups ----------------------------------------------------------------------

// The group of a view id (id / 16, toward zero) and its slot (the remainder, negative for a
// negative id).
constexpr int32_t ViewGroupOf(int16_t id) {
  return id / static_cast<int32_t>(kViewsPerGroup);
}
constexpr int32_t ViewSlotOf(int16_t id) {
  return id % static_cast<int32_t>(kViewsPerGroup);
}

// The group of that number, or null when the number is outside 0..15 or the table has none.
vdk::GuestPtr<RenderViewGroup> FindRenderViewGroup(int32_t group);
// The view of that id, or null when its group or its slot is missing or out of range.
vdk::GuestPtr<RenderView> FindRenderView(int16_t id);

// The table entry of a group (0 for a number outside 0..15).
inline constexpr vdk::guest::Entry<0x821BD410, uint32_t(int16_t group)> kGetRenderViewGroup;
// 1 when the group number is 0..15 and the group exists, else 0.
uint32_t IsRenderViewGroupValid(int16_t group);
// The view in that slot of that group (0 when either is missing or out of range).
uint32_t GetViewInGroup(int16_t group, int16_t slot);
// 1 when the view exists, else 0 (a negative slot is a missing view).
uint32_t RenderViewExists(int16_t id);
// ---- Cameras, their projection, screen points and the near-plane fit --------------------------

// A new camera of the kind with the kind's lens and depth defaults, stored into the word at out
// (0 when the allocation failed; then nothing else is written).
inline constexpr vdk::guest::Entry<0x821C0BE0,
                                   void(vdk::GuestPtr<vdk::be_ptr<Camera>> out, uint32_t kind)>
    kCreateCamera;
// The camera's 84-byte transform copied out, or replaced.
inline constexpr vdk::guest::Entry<0x821C1720, void(CameraPtr camera, TransformPtr out)>
    kGetCameraTransform;
inline constexpr vdk::guest::Entry<0x821C1738, void(CameraPtr camera, TransformPtr transform)>
    kSetCameraTransform;
// fov_x, lens_ratio and fov_y = fov_x x ratio.
inline constexpr vdk::guest::Entry<0x821C1748, void(CameraPtr camera, float fov_x, float ratio)>
    kSetCameraLens;
// lens_ratio and fov_y = fov_x x ratio. Also known as SetCameraLensFactor.
inline constexpr vdk::guest::Entry<0x821C1778, void(CameraPtr camera, float ratio)>
    kSetCameraLensRatio;
// The near distance becomes the default (the argument is not used); the far distance the one
// given, or the fallback when it is zero. Also known as SetCameraPlaneValues.
inline constexpr vdk::guest::Entry<0x821C16E8,
                                   void(CameraPtr camera, float near_distance, float far_distance)>
    kSetCameraDepthRange;
inline constexpr vdk::guest::Entry<0x821C17F8, void(CameraPtr camera, uint8_t value)>
    kSetCameraFlagByte;

// The registered camera functions, for calls inside the renderer core.
void CreateCamera(vdk::GuestPtr<vdk::be_ptr<Camera>> out, uint32_t kind);
void GetCameraTransform(CameraPtr camera, TransformPtr out);
void SetCameraTransform(CameraPtr camera, TransformPtr transform);
void SetCameraLens(CameraPtr camera, float fov_x, float ratio);
void SetCameraLensRatio(CameraPtr camera, float ratio);
void SetCameraDepthRange(CameraPtr camera, float near_distance, float far_distance);
void SetCameraFlagByte(CameraPtr camera, uint8_t value);

// All 220 bytes of source over destination (the kind too).
void CopyCamera(CameraPtr destination, CameraPtr source);
// A new camera of source's kind holding a copy of source; 0 (and nothing copied) when it cannot
// be allocated.
CameraPtr DuplicateCamera(CameraPtr source);
void GetCameraLens(CameraPtr camera, vdk::GuestPtr<vdk::be_f32> out_fov_x,
                   vdk::GuestPtr<vdk::be_f32> out_ratio);
uint8_t GetCameraByteSlot(CameraPtr camera);
void SetCameraByteSlot(CameraPtr camera, uint32_t value);  // the value's low byte
float GetCameraFloatSlot(CameraPtr camera);
void SetCameraFloatSlot(CameraPtr camera, float value);
uint8_t GetCameraFlagByte(CameraPtr camera);

// The camera applied last (the render context's current camera); 0 while there is no context.
CameraPtr CurrentCameraOf();

// Copies the group and the view (stopping when either does not exist); a nonzero camera becomes
// the current camera, a zero one is replaced by it; then computes the camera's values for the
// view.
inline constexpr vdk::guest::Entry<0x821C1808,
                                   void(int16_t group, int16_t view_id, CameraPtr camera)>
    kApplyCameraToView;
// Stores the camera in the view's camera cell and applies it, unless the cell holds it already.
inline constexpr vdk::guest::Entry<0x821C1A08,
                                   void(int16_t group, int16_t view_id, CameraPtr camera)>
    kSetRenderViewCamera;
// The camera the view's cell holds into the word at out; out is left alone when the view does not
// exist.
inline constexpr vdk::guest::Entry<0x821C1790, void(int16_t group, int16_t view_id,
                                                    vdk::GuestPtr<vdk::be_ptr<Camera>> out)>
    kGetRenderViewCamera;
// The camera's screen centre for the view, and for the perspective kind its scales, divisors and
// side planes, from copies of the view's group header and record.
void ApplyCameraToView(int16_t group, int16_t view_id, CameraPtr camera);
void SetRenderViewCamera(int16_t group, int16_t view_id, CameraPtr camera);
void GetRenderViewCamera(int16_t group, int16_t view_id, vdk::GuestPtr<vdk::be_ptr<Camera>> out);
void ComputeViewProjection(vdk::GuestPtr<RenderViewGroupHeader> group,
                           vdk::GuestPtr<RenderView> view, CameraPtr camera);

// The world point of a screen point (640 x 480 units) at a depth, through the camera of the
// view's cell; a perspective point given in screen pixels with its near-relative depth
// (near / camera-space z) back to the world. A camera of another kind gives the zero point.
void ScreenPointToWorld(uint32_t view, uint32_t result, float x, float y, float depth);
void UnprojectScreenPoint(vdk::GuestPtr<RenderView> view,
                          vdk::GuestPtr<engine::transform::Vector3> out,
                          vdk::GuestPtr<engine::transform::Vector3> point);

// Raises the camera's near distance to the nearest corner of the mesh's last four vertices
// (carried by transform_b then transform_a), clips the quad at the near plane and returns 1 when
// what is left projects to a screen extent that is not empty against the view's inner rectangle.
// A mesh with fewer than four vertices gives 0 and changes nothing.
uint32_t FitNearPlaneToQuad(uint32_t mesh, TransformPtr transform_a, TransformPtr transform_b,
                            CameraPtr camera, vdk::GuestPtr<RenderView> view, int32_t side);

// ---- View post paths --------------------------------------------------------------------------

// The glow intensity of view 0 to 3: any value but the no-glow value requests the glow when no
// glow stage is on; the no-glow value ends it. Also known as SetRenderSlotValue.
inline constexpr vdk::guest::Entry<0x821C5AF0, void(int32_t view, float intensity)>
    kSetViewGlowIntensity;
// Adds the post path's flag bit (paths 1 to 5) to view 0 to 3's post flags; 255 clears them.
// Also known as SetRenderFlagMode.
inline constexpr vdk::guest::Entry<0x821C5B68, void(uint32_t view, uint32_t path)> kSetViewPostPath;

// ---- Renderer interface stubs -----------------------------------------------------------------

// The fixed answers and stores other subsystems reach: the unit depth, the display size and
// colour depth, the start-up check (1), the view groups' display hooks (the first does nothing,
// the second answers 1, the rebuild query 0), the render context query (1), the display-owned
// word, two words cleared, the reset of the stub words, and the level settings floats read back.
float QueryRendererUnit();
uint32_t QueryRendererWidth();
uint32_t QueryRendererHeight();
uint32_t QueryRendererColourDepth();
uint32_t RendererStartupCheck();
void GroupFirstHandleHook(uint32_t handle);
uint32_t GroupSecondHandleQuery(uint32_t handle);
uint32_t GroupRebuildQuery(uint32_t flag);
uint32_t RenderContextQuery();
void SetDisplayOwned(uint32_t unused, uint32_t value);
void ClearTwoWords(vdk::GuestPtr<vdk::be_u32> a, vdk::GuestPtr<vdk::be_u32> b);
void ResetStubWords();
void GetLevelSettingsTriple(vdk::GuestPtr<vdk::be_f32> a, vdk::GuestPtr<vdk::be_f32> b,
                            vdk::GuestPtr<vdk::be_f32> c);

// The first free group number and view slot: the number, or kNoViewNumber when all 16 are taken.
uint16_t FreeGroupNumber();
uint16_t FreeViewSlot(vdk::GuestPtr<RenderViewGroup> group);
// The same for guest callers: write the number to out and return 1, or write kNoViewNumber and
// return 0 (also for a missing group).
uint32_t FindFreeGroupSlot(uint32_t out);
uint32_t FindFreeViewSlot(int16_t group, uint32_t out);
// Writes kNoViewNumber to the 16-bit cell.
void InvalidateViewId(uint32_t cell);

// Computes the view's pixel rectangle, inner rectangle and local rectangle from its percentages,
// origin and thousandths against the group's size.
void ComputeViewRect(vdk::GuestPtr<RenderViewGroup> group, vdk::GuestPtr<RenderView> view);

// The view operations. Callers pass a group word first that only CreateRenderView and
// CopyRenderViewGroup use. A missing group or view makes each return 0 and write nothing.
//
// Creates a view in the group from the 112-byte form (percentages, thousandths, origin), copies
// the completed record back into the form and writes the new view id to the 16-bit out cell;
// returns 1. Without a free slot or memory: out 0xFFFF, the form filled with 0xCC, returns 0.
inline constexpr vdk::guest::Entry<0x821BE6A8, uint32_t(int16_t group, uint32_t form,
                                                        uint32_t out_id)>
    kCreateRenderView;
// Replaces the view's record with the form, recomputes its rectangles and copies the result back
// into the form; returns 1.
inline constexpr vdk::guest::Entry<0x821BDF20, uint32_t(int16_t group, int16_t id, uint32_t form)>
    kSetRenderView;
// Copies the group's 96-byte header to destination; returns 1, or 0 for a missing group.
inline constexpr vdk::guest::Entry<0x821BD688, uint32_t(int16_t group, uint32_t destination)>
    kCopyRenderViewGroup;
// Fills the view with 0xCC, returns it to the renderer heap and frees its slot; returns 1.
inline constexpr vdk::guest::Entry<0x821BDFE0, uint32_t(int16_t group, int16_t id)>
    kDestroyRenderView;
// Stores the address of the word that holds the view's camera; returns 1.
inline constexpr vdk::guest::Entry<0x821BE2B0, uint32_t(int16_t group, int16_t id, uint32_t cell)>
    kSetRenderViewCameraCell;
uint32_t DestroyRenderView(int16_t id);

// ---- View groups ----------------------------------------------------------------------------------

// Creates a group from the 96-byte template (requested size, handles, primary flag), running the
// renderer module set-up on first use; writes the group number to the 16-bit out cell and
// returns 1. Returns 0 when the module set-up fails or all 16 group numbers are taken.
inline constexpr vdk::guest::Entry<0x821BE538, uint32_t(uint32_t group_template, uint32_t out)>
    kCreateRenderViewGroup;
// The renderer module set-up: fatal-error hook, module and heap number, heap, view table,
// stopwatch service and frame timer. Returns 1, or 0 when the stopwatch service cannot start.
inline constexpr vdk::guest::Entry<0x821BE3D8, uint32_t()> kInitRendererModule;
// Destroys the view, then the group; returns 1.
inline constexpr vdk::guest::Entry<0x821BE318, uint32_t(int16_t group, int16_t id)>
    kDestroyViewAndGroup;
// The fatal-error hook: destroys view 0 and group 0, then ends the title with exit code -4.
inline constexpr vdk::guest::Entry<0x821BE3B8, void()> kRendererFatalErrorHook;
inline constexpr int32_t kRendererFatalExitCode = -4;

// Destroys the group (and its views, unless a rebuild is in progress); returns 1, or 0 for a
// missing group.
uint32_t DestroyRenderViewGroup(int16_t group);
// Re-creates the group under the lowest free number with the same header and views; 1, or 0
// when the group is missing or cannot be re-created.
uint32_t RebuildRenderViewGroup(int16_t group);
// As RebuildRenderViewGroup, with the header, the view words and the kept word of record; the
// caller sets the rebuild guard (cleared on failure).
uint32_t RebuildRenderViewGroupFrom(int16_t group, uint32_t record);
// Rebuilds the group at the display size unless it is primary and already asks for it.
uint32_t FitGroupToDisplay(int16_t group);
// The primary flag: toggled (with a rebuild for a nonzero mode), claimed or released; 1, or 0
// for a missing group (or a failed rebuild).
uint32_t ToggleGroupPrimary(int16_t group, uint32_t mode);
uint32_t ClaimGroupPrimary(int16_t group, uint32_t mode);
uint32_t ReleaseGroupPrimary(int16_t group, uint32_t mode);

// ---- Renderer queries and small operations ---------------------------------------------------------

// The fixed display description: flag 1, 1280 x 720, 32-bit colour.
inline constexpr vdk::guest::Entry<0x821BD0B8, uint32_t()> kGetDisplayFlag;
inline constexpr vdk::guest::Entry<0x821BD0C0, uint32_t()> kGetDisplayWidth;
inline constexpr vdk::guest::Entry<0x821BD0C8, uint32_t()> kGetDisplayHeight;
uint32_t GetDisplayFlag();
uint32_t GetDisplayWidth();
uint32_t GetDisplayHeight();
uint32_t GetDisplayColourDepth();
// The display readiness checks of the display set-up (two entries): 1.
inline constexpr vdk::guest::Entry<0x821BD0E8, uint32_t()> kIsDisplayReady;
inline constexpr vdk::guest::EntrySet<kIsDisplayReady, 0x821BD0F0> kIsDisplayReadyEntries;
// 1 when bit 3 of the renderer's option word is set, else 0.
uint32_t IsRendererOptionBit3Set();
// Renderer words nothing reads: pair A stores value in word 1 and 0 in word 2; pair B stores
// value in word 3 and 0 in word 0 (the level set-up steps pass 4).
void SetRendererWordPairA(uint32_t value);
inline constexpr vdk::guest::Entry<0x821BD138, void(uint32_t value)> kSetRendererWordPairB;
// The scene drawing's draw-state steps: each returns 1.
uint32_t ResetFrameDrawStates();
uint32_t ForwardDrawStateNoOp();

// Operations without callers, for the image's operation tables.
void RendererEmptyCallback();
void RendererNoOpA();
void RendererNoOpB();
// The bit pattern of x rounded to single precision.
uint32_t FloatBits(double x);
// Store the values rounded to single precision at out +0, +4, +8 (and +12).
void SetFloat3(uint32_t out, double x, double y, double z);
void SetFloat4X(uint32_t out, double value);
void SetFloat4Y(uint32_t out, double value);
void SetFloat4Z(uint32_t out, double value);
void SetFloat4W(uint32_t out, double value);
void SetFiveWords(uint32_t out, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
uint32_t OffsetByFour(uint32_t p);
// v shifted right by 16 with the sign kept.
int32_t HighHalfSigned(int32_t v);

// ---- View activation and clear requests ------------------------------------------------------------

// Copies the view's 112 bytes to destination, stores 1 at the out flag and marks its group
// active; returns 1 (0 for a missing view, nothing written). The first word is not used.
inline constexpr vdk::guest::Entry<0x821BD7B8, uint32_t(int16_t group, int16_t id,
                                                        uint32_t destination, uint32_t out_flag)>
    kActivateRenderView;
// Clears the active flag of the view's group; returns 1 (0 for a missing view). A second entry
// runs the same code.
inline constexpr vdk::guest::Entry<0x821BD868, uint32_t(int16_t group, int16_t id)>
    kDeactivateRenderViewGroup;
inline constexpr vdk::guest::EntrySet<kDeactivateRenderViewGroup, 0x821BD7B0>
    kDeactivateRenderViewGroupEntries;
// Takes the group's requested size and recomputes its views' rectangles; returns 1 (0 for a
// missing group).
inline constexpr vdk::guest::Entry<0x821BD550, uint32_t(int16_t group)> kApplyGroupRequest;
// Stores the requested width and height, display parameter and first handle; 1, or 0 for a
// missing group.
uint32_t SetGroupRequest(int16_t group, uint32_t width, uint32_t height, uint32_t parameter,
                         uint32_t first_handle);
// The clear requests: the frame's clear colour becomes 0 (RequestClear) or the renderer's clear
// colour (RequestClearWithColour); each returns 1. Only flags is used.
uint32_t RequestClear(uint32_t flags);
inline constexpr vdk::guest::Entry<0x821BD518, uint32_t(uint32_t group, uint32_t id,
                                                        uint32_t flags)>
    kRequestClearWithColour;
// RequestClearWithColour with flags 3 (the group word is not used).
inline constexpr vdk::guest::Entry<0x821BE528, uint32_t(uint32_t group)> kRequestClearAllWithColour;
// Stores colour as the renderer's clear colour; returns 1. The first word is not used.
inline constexpr vdk::guest::Entry<0x821BE308, uint32_t(uint32_t group, uint32_t colour)>
    kSetClearColour;

// ---- Renderer start-up and the render context --------------------------------------------------

// Brings the renderer up when it is down: the render context and the one-time set-up on the first
// start, then the device and the frame period. Does nothing in any other state.
inline constexpr vdk::guest::Entry<0x821BCD90, void()> kInitRenderer;
// Takes the renderer down when it is running (the device's teardown); else does nothing.
inline constexpr vdk::guest::Entry<0x821BCFA8, void()> kShutdownRenderer;
// The start-up entry of the module set-up: runs the renderer's (empty) set-up hook only.
inline constexpr vdk::guest::Entry<0x821BCFF0, void()> kFinishRendererBoot;
// Stores the texture in the context's extra texture field.
void SetContextExtraTexture(uint32_t texture);
// kSetAlternateDrawMode (SetContextDrawMode): the context's draw mode becomes kDrawModeOn while
// on is not 0, else kDrawModeOff.
void SetContextDrawMode(uint32_t on);
// ---- Render-parameter instances

// Copies the floats of the count at source that are not zero (a NaN counts as not zero), in
// order, to out until capacity floats are stored; returns the mask of the copied source indices.
uint32_t PackNonzeroFloats(uint32_t out, uint32_t capacity, uint32_t source, uint32_t count);
// Stores value into the scalar every render-parameter instance fill reads.
void SetDrawParamScalar(float value);
// The parameter vectors of a render-parameter instance: 151.
uint32_t GetDrawParamVectorCount();
// For a draw item with a parameter source: a render-parameter slot of this period filled from
// the item, its scalars and the owner's scalar and vector; 1 when one was made, else 0.
uint32_t BuildDrawParamInstance(uint32_t flags, uint32_t projection, uint32_t view,
                                uint32_t context, uint32_t record, uint32_t material_word,
                                uint32_t item, uint32_t owner);
// The owner's 8192-byte scratch payload of this frame (the same one again within the frame),
// or 0 when every scratch slot belongs to another owner this frame.
uint32_t GetFrameScratchBuffer(uint32_t owner);
// The next scratch frame (once per frame): the scratch slots are the matrix palettes.
inline void AdvanceScratchFrame() { parameters::AdvanceMatrixPaletteStamp(); }
// Stores the addresses of the two tables every instance fill receives.
void GetDrawParamTables(uint32_t out_a, uint32_t out_b);

// ---- Render-parameter slots

// The slots' passes with the slot callbacks: the frame pass once per frame; the draw passes 0
// and 1 of the render passes, after which the cached shaders are cleared (each returns 1).
void RunDrawParamSlotsFrame();
uint32_t DrawParamSlotsPass0();
uint32_t DrawParamSlotsPass1();
// The parameter blocks take the render device, mode 5.
void BindParameterBlocks();
// Before the slots are drawn: the blocks bound, a new slot period, and the extra uploads enabled
// for the current level when it allows them. Returns 1.
uint32_t PrepareDrawParamSlots();
// The slot callbacks (slot, active byte), each returning 1: the slot's draw applied to the
// context and device and its vectors uploaded; the extra upload; the flagged upload; nothing.
uint32_t ApplyDrawParamSlot(uint32_t slot, uint32_t active);
uint32_t ApplyDrawParamSlotExtra(uint32_t slot, uint32_t active);
uint32_t ApplyFlaggedDrawParamSlot(uint32_t slot, uint32_t active);
uint32_t DrawParamSlotCallbackTrue(uint32_t slot, uint32_t active);

}  // namespace tavo::render::core
