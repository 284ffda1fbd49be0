// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/guest/pointer.h>

#include "render/parameters/object_shader_params_api.h"

namespace tavo::engine::transform {
struct Transform;  // engine/transform/transform_records.h
struct Vector3;
}  // namespace tavo::engine::transform

namespace tavo::render::resources {
struct TextureRecord;
}  // namespace tavo::render::resources

namespace tavo::render::core {

struct Camera;  // cameras/camera_records.h
struct RenderView;
struct RenderViewGroup;
struct RenderViewGroupHeader;
struct ScreenDrop;

// The camera and the transforms the entries below take, by address (cameras/camera_records.h
// names them the same).
using CameraPtr = vdk::GuestPtr<Camera>;
using TransformPtr = vdk::GuestPtr<engine::transform::Transform>;

// ---- Functions without a known guest entry ------------------------------------------------------

// Stores the three floats of the level settings, in the order given (the level render settings
// reader calls it with the values in the order it read them).
void SetLevelSettingsTriple(float a, float b, float c);

// ---- Entries ------------------------------------------------------------------------------------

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
// Ends the frame: counts it, finishes and presents it (FinishFrame) and restarts the frame
// timer; returns 1. Callers' further registers (a view group, 254 or 255) are not read.
inline constexpr vdk::guest::Entry<0x821BDE98, uint32_t()> kEndFrameAndPresent;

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
// Starts the background render thread, which draws and presents the loading screen every 33 ms
// while the main thread loads (it must not run already).
inline constexpr vdk::guest::Entry<0x821CA3B0, void()> kStartBackgroundRenderThread;
// Posts a command with its argument to the background render thread (background_command::);
// waits until the thread has taken it, except for commands 0 and 8; command 5 writes the thread's
// handle to the word at the argument instead.
inline constexpr vdk::guest::Entry<0x821C98F8, void(uint32_t command, uint32_t argument)>
    kSendBackgroundRenderCommand;
// Releases the render resources allocated in the memory channel.
inline constexpr vdk::guest::Entry<0x821C0B20, void(uint32_t channel)>
    kReleaseChannelRenderResources;
// Captures the save thumbnail (CaptureSaveThumbnail: 1 on success, 0 on failure) and releases the
// captured textures.
inline constexpr vdk::guest::Entry<0x821C53F8, uint32_t()> kCreateAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C4DD0, void()> kReleaseAuxiliaryTextures;
inline constexpr vdk::guest::Entry<0x821C7478, void(uint16_t mode, int16_t sub, uint32_t a,
                                                    uint32_t b, int32_t n)>
    kSetRenderVectorParams;

// An empty operation of the renderer that module set-up and the quad-strip effect (once its
// meshes are built) call.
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

// The group of that number, or null when the number is outside 0..15 or the table has none.
vdk::GuestPtr<RenderViewGroup> FindRenderViewGroup(int32_t group);
// The view of that id, or null when its group or its slot is missing or out of range.
vdk::GuestPtr<RenderView> FindRenderView(int16_t id);

// The table entry of a group (0 for a number outside 0..15): the view-group table accessor.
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

// ---- Renderer interface answers (services/interface_answers.cpp) ------------------------------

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
// into the form; returns 1. Also StoreRenderView.
inline constexpr vdk::guest::Entry<0x821BDF20, uint32_t(int16_t group, int16_t id, uint32_t form)>
    kSetRenderView;
// Copies the group's 96-byte header to destination; returns 1, or 0 for a missing group.
inline constexpr vdk::guest::Entry<0x821BD688, uint32_t(int16_t group, uint32_t destination)>
    kCopyRenderViewGroup;
// Fills the view with 0xCC, returns it to the renderer heap and frees its slot; returns 1. Also
// ReleaseRenderView.
inline constexpr vdk::guest::Entry<0x821BDFE0, uint32_t(int16_t group, int16_t id)>
    kDestroyRenderView;
// Stores the address of the word that holds the view's camera; returns 1. Also
// BindRenderViewData.
inline constexpr vdk::guest::Entry<0x821BE2B0, uint32_t(int16_t group, int16_t id, uint32_t cell)>
    kSetRenderViewCameraCell;
uint32_t DestroyRenderView(int16_t id);

// ---- View groups --------------------------------------------------------------------------------

// Creates a group from the 96-byte template (requested size, handles, primary flag), running the
// renderer module set-up on first use; writes the group number to the 16-bit out cell and
// returns 1. Returns 0 when the module set-up fails or all 16 group numbers are taken.
inline constexpr vdk::guest::Entry<0x821BE538, uint32_t(uint32_t group_template, uint32_t out)>
    kCreateRenderViewGroup;
// The renderer module set-up: fatal-error hook, module and heap number, heap, view table,
// stopwatch service and frame timer. Returns 1, or 0 when the stopwatch service cannot start.
// Also InstallRendererErrorHook.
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

// ---- Renderer queries and small operations ------------------------------------------------------

// The fixed display description: flag 1, 1280 x 720, 32-bit colour.
inline constexpr vdk::guest::Entry<0x821BD0B8, uint32_t()> kGetDisplayFlag;
inline constexpr vdk::guest::Entry<0x821BD0C0, uint32_t()> kGetDisplayWidth;
inline constexpr vdk::guest::Entry<0x821BD0C8, uint32_t()> kGetDisplayHeight;
uint32_t GetDisplayFlag();
uint32_t GetDisplayWidth();
uint32_t GetDisplayHeight();
uint32_t GetDisplayColourDepth();
// The display readiness checks of the display set-up (two entries): 1. Also
// CheckRenderCapabilityB and CheckRenderCapabilityA.
inline constexpr vdk::guest::Entry<0x821BD0E8, uint32_t()> kIsDisplayReady;
inline constexpr vdk::guest::EntrySet<kIsDisplayReady, 0x821BD0F0> kIsDisplayReadyEntries;
// 1 when bit 3 of the renderer's option word is set, else 0.
uint32_t IsRendererOptionBit3Set();
// Renderer words nothing reads: pair A stores value in word 1 and 0 in word 2; pair B stores
// value in word 3 and 0 in word 0 (the level set-up steps pass 4; also SetRendererStateWord).
// Pair A is also RendererLevelStep: the level load hands it the renderer word at 0x82C42198.
inline constexpr vdk::guest::Entry<0x821BD058, void(uint32_t value)> kSetRendererWordPairA;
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
// The single float setters and the signed high half word are the scene passes' (passes_api.h:
// SetFloat4X ... SetFloat4W, HighHalfSigned).
void SetFiveWords(uint32_t out, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
uint32_t OffsetByFour(uint32_t p);

// ---- View activation and clear requests ---------------------------------------------------------

// Copies the view's 112 bytes to destination, stores 1 at the out flag, marks its group active,
// then makes the copy the drawn view (ApplyRenderViewAndCamera); returns 1 (0 for a missing view,
// nothing written). The first word is not used.
inline constexpr vdk::guest::Entry<0x821BD7B8, uint32_t(int16_t group, int16_t id,
                                                        uint32_t destination, uint32_t out_flag)>
    kActivateRenderView;
// Clears the active flag of the view's group; returns 1 (0 for a missing view). A second entry
// runs the same code (CloseRenderViewC).
inline constexpr vdk::guest::Entry<0x821BD868, uint32_t(int16_t group, int16_t id)>
    kDeactivateRenderViewGroup;
inline constexpr vdk::guest::EntrySet<kDeactivateRenderViewGroup, 0x821BD7B0>
    kDeactivateRenderViewGroupEntries;
// Takes the group's requested size and recomputes its views' rectangles; returns 1 (0 for a
// missing group). Also SetUpViewGroupState.
inline constexpr vdk::guest::Entry<0x821BD550, uint32_t(int16_t group)> kApplyGroupRequest;
// Stores the requested width and height, display parameter and first handle; 1, or 0 for a
// missing group.
uint32_t SetGroupRequest(int16_t group, uint32_t width, uint32_t height, uint32_t parameter,
                         uint32_t first_handle);
// The device viewport from the view copy and its camera (the one its camera cell holds; none for
// a cell of 0) set up for drawing.
void ApplyRenderViewAndCamera(vdk::GuestPtr<RenderView> view_copy);
// A surface pass: the frame's render target locked read-only, its pixel address and row pitch in
// the view's pass words, the view drawing and its group active, the view copied to destination
// (first filled with 0xCC) and the lock's answer at the out flag; 1 when locked, else 0 (a missing
// view: 0, nothing written). UnlockRenderViewSurface ends the pass; 1 (0 for a missing view).
uint32_t LockRenderViewSurface(int16_t id, uint32_t destination, uint32_t out_flag);
uint32_t UnlockRenderViewSurface(int16_t id);
// The clear requests: the frame's clear colour becomes 0 (RequestClear) or the renderer's clear
// colour (RequestClearWithColour, also SetFrameRenderState); each returns 1. Only flags is used.
uint32_t RequestClear(uint32_t flags);
uint32_t RequestClearAll();  // RequestClear(3)
inline constexpr vdk::guest::Entry<0x821BD518, uint32_t(uint32_t group, uint32_t id,
                                                        uint32_t flags)>
    kRequestClearWithColour;
// RequestClearWithColour with flags 3 (the group word is not used). Also PrepareGroupClear.
inline constexpr vdk::guest::Entry<0x821BE528, uint32_t(uint32_t group)> kRequestClearAllWithColour;
// Stores colour as the renderer's clear colour; returns 1. The first word is not used. Also
// SetAmbientColour.
inline constexpr vdk::guest::Entry<0x821BE308, uint32_t(uint32_t group, uint32_t colour)>
    kSetClearColour;

// ---- Renderer start-up and the render context ---------------------------------------------------

// Brings the renderer up when it is down: the render context and the one-time set-up on the first
// start, then the device and the frame period. Does nothing in any other state.
inline constexpr vdk::guest::Entry<0x821BCD90, void()> kInitRenderer;
// Takes the renderer down when it is running (the device's teardown); else does nothing. Also
// ShutDownRenderer.
inline constexpr vdk::guest::Entry<0x821BCFA8, void()> kShutdownRenderer;
// The start-up entry of the module set-up: runs the renderer's (empty) set-up hook only. Also
// FinishRendererBoot.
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
// the item, its scalars and the owner's scalar and vector, its effect object given the morph
// weights (a morph mesh) and the material's stage textures, and its constants built from the
// matrices, the light record, the material and the owner's scratch buffer of this frame; 1 when
// one was made, else 0.
uint32_t BuildDrawParamInstance(uint32_t flags, uint32_t projection, uint32_t view,
                                uint32_t context, uint32_t record, uint32_t material_word,
                                uint32_t item, uint32_t owner);
// The owner's 8192-byte scratch payload of this frame (the same one again within the frame),
// or 0 when every scratch slot belongs to another owner this frame.
uint32_t GetFrameScratchBuffer(uint32_t owner);
// The next scratch frame (once per frame, from the game's frame step): the scratch slots are the
// matrix palettes. Also PrepareFrameB.
inline constexpr vdk::guest::Entry<0x821C89F8, void()> kAdvanceScratchFrame;
void AdvanceScratchFrame();
// Stores the addresses of the two tables every instance fill receives.
void GetDrawParamTables(uint32_t out_a, uint32_t out_b);

// ---- Render-parameter slots

// The slots' passes with the slot callbacks: the frame pass once per frame (the game's scene
// drawing runs it as a view's closing step, CloseRenderViewB); the draw passes 0 and 1 of the
// render passes, after which the cached shaders are cleared (each returns 1).
inline constexpr vdk::guest::Entry<0x821C8F90, void()> kRunDrawParamSlotsFrame;
void RunDrawParamSlotsFrame();
uint32_t DrawParamSlotsPass0();
uint32_t DrawParamSlotsPass1();
// Also ShareDevicePointer: copies the render device into the renderer's three device words (the
// mesh drawing's, the render-state snapshots', the draw records') and sets the morph streams'
// count to 5.
void BindParameterBlocks();
inline void ShareDevicePointer() { BindParameterBlocks(); }
// Before the slots are drawn: the blocks bound, a new slot period, and the extra uploads enabled
// for the current level when it allows them. Returns 1.
uint32_t PrepareDrawParamSlots();
// The slot callbacks (slot, active byte), each returning 1: the slot's draw applied to the
// context and device and its vectors uploaded; the extra upload; the flagged upload; nothing.
uint32_t ApplyDrawParamSlot(uint32_t slot, uint32_t active);
uint32_t ApplyDrawParamSlotExtra(uint32_t slot, uint32_t active);
uint32_t ApplyFlaggedDrawParamSlot(uint32_t slot, uint32_t active);
uint32_t DrawParamSlotCallbackTrue(uint32_t slot, uint32_t active);

// ---- Frame steps: pacing, begin, clear, end, the level screen filter, post-processing frame
// steps and the background render thread

// Creates the frame timer on the first call, ends the slowed-presentation window and restarts
// the timer. Also RestartRenderStopwatch.
inline constexpr vdk::guest::Entry<0x821BDC18, void()> kInitFrameTimer;
// Waits until the boundary of n frame periods after the last whole period already elapsed.
void WaitForFramePeriods(uint32_t n);
// 2 while the slowed-presentation window after a slow frame runs, else 1.
uint32_t UpdateSlowFrameWindow(uint32_t period_flag);
// The frames to advance (0 when off or on the first call); mode 254 uses the configured mode.
uint32_t AdvanceFrameSkip(uint8_t mode);
// Sets the frame-skip mode and percent from the keyword and the two decimal texts.
void SetFrameSkipOptions(uint32_t keyword, uint32_t mode_text, uint32_t percent_text);

// Binds the frame surfaces and clears them to black. Also BeginRenderFrame.
inline constexpr vdk::guest::Entry<0x821C3330, void()> kBeginFrame;
// Clears everything and presents; returns 0. Also ClearAndPresent.
inline constexpr vdk::guest::Entry<0x821C3400, uint32_t()> kPresentBlankFrame;
// Stores colour (alpha, red, green, blue from the top byte down) as the frame's clear colour
// (0, blue, green, red); a and b are not read.
inline constexpr vdk::guest::Entry<0x821C3490, void(uint32_t a, uint32_t b, uint32_t colour)>
    kSetFrameClearColour;
// SetFrameClearColour(1, 0, 0). Also ResetRenderColour.
inline constexpr vdk::guest::Entry<0x821C3518, void()> kResetFrameClearColour;
// Clears a view's colour and depth (black unless the clear colour hook replaces it), keeping the
// stencil. Also FrameClearRoutine.
inline constexpr vdk::guest::Entry<0x821C3538, void()> kClearViewBackground;
// Copies the drawn view's colour and depth into the two screen copy textures. Also
// CloseRenderViewA.
inline constexpr vdk::guest::Entry<0x821C3568, void()> kCaptureViewFrame;
// Stores the device's current back buffer as the frame's render target surface.
void RefreshFrameRenderTarget();
// Presents and returns 0.
uint32_t PresentFrame();
// The level-load step's renderer hook: does nothing.
void RendererLevelLoadHook();

// The host's hook just before a view's clear, which may replace the clear colour (0: none).
using ViewClearColourHook = void (*)(uint32_t& colour);
void SetViewClearColourHook(ViewClearColourHook hook);

// Draws the level's screen filter when the current level is listed.
void ApplyLevelScreenFilter();
void DrawLevelScreenFilter(float strength);

// Advances view 0's glow stage and binds and clears the post target while a view post-processes.
// Also PrepareFrameA.
inline constexpr vdk::guest::Entry<0x821C71A0, void()> kPreparePostProcessFrame;
// Binds the post target or the frame's render target, as the view needs. Also
// SetUpRenderViewSlot.
inline constexpr vdk::guest::Entry<0x821C7290, void(int16_t view)> kSelectViewRenderTarget;
uint32_t ViewNeedsPostTarget(int16_t view);
uint32_t AnyViewPostProcessing();
uint32_t AnyViewGlowStage();
// Rebinds the frame's render target around the view's post-processing path (255: none). Also
// FinishRenderView.
inline constexpr vdk::guest::Entry<0x821C8400, void(int16_t view)> kRunViewPostProcessStep;

// Posts the stop, waits until the thread has ended and takes the device back. Also
// SyncBackgroundRender.
inline constexpr vdk::guest::Entry<0x821C9978, void()> kStopBackgroundRenderThread;
// Does nothing.
void RendererNoOp();

// The platform's sleeps and millisecond ticks the frame wait and the background render thread
// use (tests give their own clock); null restores the platform's.
struct RenderClock {
  void (*sleep_milliseconds)(uint32_t milliseconds);
  void (*sleep_ticks)(uint32_t ticks, uint32_t tick_rate);  // a precise sleep of counter ticks
  uint32_t (*tick_count)();                                  // milliseconds
};
void SetRenderClock(const RenderClock* clock);

}  // namespace tavo::render::core

// ---- Vertex memory pools ------------------------------------------------------------------------
// Four channels in each of two pools (vertex_pool_records.h). A channel number outside 0 to 3 is
// refused: the allocators, starts, usages and file operations give 0 and the resets and the
// restored flag change nothing. A pool not created gives 0 from every channel.
namespace tavo::render::core {

// Creates whichever pool does not exist yet, at its fixed place, when the pools are enabled.
void InitVertexMemoryPools();
uint32_t HeaderChannelStart(uint32_t channel);
uint32_t VertexDataChannelStart(uint32_t channel);
// size bytes: the channel's cursor, advanced by (size + 4) with the low two bits cleared, when
// size is below what the channel has left (so a request must leave room); 0 otherwise.
uint32_t AllocBufferHeader(uint32_t size, uint32_t channel);
uint32_t AllocVertexData(uint32_t size, uint32_t channel);
void ResetHeaderChannel(uint32_t channel);
void ResetVertexDataChannel(uint32_t channel);
// Both pools' channel (header first) when the pools are enabled.
void ResetVertexMemoryChannel(uint32_t channel);
// Percent of the channel in use, rounded down.
uint32_t HeaderChannelUsage(uint32_t channel);
uint32_t VertexDataChannelUsage(uint32_t channel);
// The vertex-data channel's whole region to or from the file at path (guest string): 1 when the
// file opened (and, loading, held exactly the region's bytes and was read whole), else 0 with
// the region unchanged. Cursors are not changed.
uint32_t SaveVertexDataChannel(uint32_t path, uint32_t channel);
uint32_t LoadVertexDataChannel(uint32_t path, uint32_t channel);
void SetVertexChannelRestored(uint32_t value, uint32_t channel);
uint32_t IsVertexChannelRestored(uint32_t channel);

// A vertex buffer of length bytes, its header address written to the word out: from the
// channel's pools when they are enabled (0, or 0xFFFFFFFF when a pool is exhausted; a header
// taken stays in out), else from the device (0, or 0x8007000E). The device word is not used.
inline constexpr vdk::guest::Entry<0x821C1D18, uint32_t(uint32_t device, uint32_t length,
                                                        uint32_t out, uint32_t channel)>
    kCreateVertexBuffer;

}  // namespace tavo::render::core

// ---- Render device and frame surfaces ----------------------------------------------------------
namespace tavo::render::core {

// Creates the device (the size given, or with use_given 0 the size last given where 0 is passed)
// and puts it into the renderer's state: the state caches cleared, depth test and linear
// filtering on, the back buffer taken, the target frame rate from the display's refresh rate, a
// black frame presented, the background render thread started, then the device-bound objects in
// their order. 0, or 0xFFFFFFFF when the device could not be created.
uint32_t CreateRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height);
// The start-up: the context's three draw lists (allocated where their words are 0, cleared), the
// device, the buffer pools, the immediate buffers and the viewport of width x height.
void StartRenderDevice(uint32_t focus, uint32_t use_given, uint32_t width, uint32_t height,
                       uint32_t colour_depth);
// Destroys the device-bound objects, unbinds samplers 1 and 0 where the stage cache holds a
// texture and releases the device: 1 when the release succeeded.
uint32_t ShutdownRenderDevice();
uint32_t RunRendererTeardown();
// The renderer's second start-up entry's hook: does nothing.
void RendererSetupHook();

// The frame's depth surface, the two screen-copy textures, the full-screen quad and the shadow
// map, made once after the device (a later start-up keeps those that exist).
void CreateFrameSurfaces();
// Draws the full-screen quad with whatever shaders, textures and states are bound.
void DrawFullScreenQuad();
// Writes the captured view back into the frame's targets: the depth copy always, the colour copy
// too when mode is 0; the depth test is left on with less-or-equal and all colour channels on.
void RestoreFrameFromCopies(uint32_t mode);

// ---- Full-view post passes, the screen effect command and the screen drops -------------------

// Clears the render context's object shader-parameter block (before every screen pass).
using parameters::kDisableObjectShaderParams;

// The frame's screen copy drawn back over the whole view (view number 0..3) through the copy
// shader, or through pixel_shader (0: none).
void DrawViewScreenCopy(int16_t view);
void DrawViewScreenCopyWithShader(int16_t view, uint32_t pixel_shader);
// Copies render target 0 into the screen copy, then draws it over four stages.
void DrawViewFilteredScreenCopy(int16_t view, uint32_t pixel_shader);
// The post paths the view's post flag word selects: the shader path (bits 8..10), the filter
// path (bits 12..13) and the glow (the plain copy in stage 0x2, the glow quad in stage 0x4).
void RunViewShaderPostPath(int16_t view);
void RunViewFilterPostPath(int16_t view);
void RunViewGlowPostPath(int16_t view);

// The screen effect command, at kSetRenderVectorParams: operation 0 records a screen rectangle
// from the two vectors (three floats each) and the value, 1 sets the post path or glow of view
// index - 1 from vector_b, 2 stores vector_a into the material slot tables (index 1: x and y,
// index 2: x as a word) at the slot vector_a's z gives.
void ScreenEffectCommand(uint16_t operation, int16_t index, uint32_t vector_a, uint32_t vector_b,
                         int32_t value);
// Records a screen rectangle of the frame (at most ten; more are dropped).
void AddScreenRectFromVectors(uint32_t vector_a, uint32_t vector_b, uint32_t value);
void AddScreenRect(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t az, int32_t bz,
                   uint32_t value);

// The screen drops: start-up (the random seed, every drop finished, the offset texture), one
// simulation step, and the drawing of a view's drops (view 0 also steps the pool).
void InitScreenDrops();
void BuildScreenDropTexture();
void RespawnScreenDrop(uint32_t n);
void UpdateScreenDrops();
void DrawScreenDrop(vdk::GuestPtr<ScreenDrop> drop, int16_t view);
void DrawScreenDropsForView(int16_t view);

// Shows texture (0: none) as an opaque 256 x 256 square with its top-left corner at (x, y).
void DrawTextureQuad256(int32_t x, int32_t y, uint32_t texture);

// ---- Textures ------------------------------------------------------------------------------------

// The texture archive word: cleared (0x821BF3B0, alias ResetRendererFolderB), or closed through
// the image code, which clears it (0x821BF3C0, alias ResetRendererFolderA).
inline constexpr vdk::guest::Entry<0x821BF3B0, void()> kClearTextureArchive;
inline constexpr vdk::guest::Entry<0x821BF3C0, void()> kCloseTextureArchive;
// The per-channel set-up of a memory channel (alias SetUpRenderChannel): the release pass, the mip
// counts of its textures recomputed, then its textures reloaded.
inline constexpr vdk::guest::Entry<0x821C0BA0, void(uint32_t channel)> kReloadChannelTextures;

// Finds the texture of the name again (1 when a new record was made, loaded or not; 0 when a
// loaded one was found); the record is in the cell either way.
uint32_t GetOrCreateTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t ignored, uint32_t name,
                            uint32_t flags, uint32_t extra);
// Loads the record in the cell again; on success records it in the allocation list.
uint32_t ReloadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t ignored, uint32_t descriptor,
                       uint32_t flags, uint32_t extra);
// Fills the record in the cell from its file: 1, or 0 for no record, an unknown file type, a
// reader's refusal or a size a record cannot hold.
uint32_t LoadTexture(vdk::GuestPtr<vdk::be_u32> cell, uint32_t descriptor, uint32_t flags,
                     uint32_t extra);
// A cleared record of kind 20 from the first current channel, stored in the cell.
void AllocTextureRecord(vdk::GuestPtr<vdk::be_u32> cell);
// A cleared record of kind 20 with both size pairs, from the second current channel.
uint32_t NewTextureRecord(uint32_t height, uint32_t width);
void FreeTextureRecord(uint32_t record);
// A kind-30 record with flags 0x408 and both size pairs, recorded in the allocation list.
uint32_t CreateNamedRenderTexture(uint32_t name, uint32_t width, uint32_t height);
void SetTexturePixelData(vdk::GuestPtr<resources::TextureRecord> record, uint32_t address);
uint32_t GetTexturePixelData(vdk::GuestPtr<resources::TextureRecord> record);
// 1 when the record's pixels carry no alpha.
uint32_t IsTextureOpaque(vdk::GuestPtr<resources::TextureRecord> record);
void SetTextureSingleMip(vdk::GuestPtr<resources::TextureRecord> record);
// Both sizes at least 2: the level count for the larger chain down to 4 pixels, plus one.
void ComputeMipCount(vdk::GuestPtr<resources::TextureRecord> record);
uint32_t MipLevelsDownTo4(int32_t size);
uint32_t IsPowerOfTwoSize(uint32_t size);
// Reports error 6 (not fatal) when the height, or a width other than the height, is no power of
// two from 1 to 8192.
void CheckTextureSizePow2(vdk::GuestPtr<resources::TextureRecord> record);
void ClearTextureArchive();
void CloseTextureArchive();

// The DDS header reader (DXT1 and DXT5 files): 1, or 0 for another compression code or a size
// over 65,535. A file that does not open or lacks the magic gives sizes 0 (the magic reported).
uint32_t ReadDdsTexture(vdk::GuestPtr<resources::TextureRecord> record, uint32_t descriptor,
                        uint32_t flags);
// The description of an image file: 1, or 0 when it cannot be read or is over 65,535 a side.
uint32_t ReadImageTextureInfo(vdk::GuestPtr<resources::TextureRecord> record, uint32_t descriptor,
                              uint32_t flags);
// Loads the image's pixels into destination, sized from the record's description: nothing is
// copied unless the image still matches it. A ramp (flag 0x20000) becomes a square.
void LoadImageTexturePixels(vdk::GuestPtr<resources::TextureRecord> record, uint32_t name,
                            uint32_t destination);
// For a record of an image file: its pixels loaded into destination and its address recorded.
uint32_t LoadTexturePixels(vdk::GuestPtr<resources::TextureRecord> record, uint32_t destination);

// The release passes and reloads by memory channel.
void RunTextureReleasePass();
void ResetAllTextures();
void ReloadChannelTextures(uint32_t channel);
void RecomputeAllMipCounts();
void RecomputeChannelMipCounts(uint32_t channel);
void ReloadTextures(uint32_t argument);
void ReloadChannelTexturesFor(uint32_t channel, uint32_t argument);
uint32_t GetTextureQualityMode();
// The quality mode of the first of the seven quality keywords the text equals byte for byte
// (their modes 0, 1, 2, 3, 6, 4, 5), else 6; a text of 0 matches none.
void SetTextureQualityByName(uint32_t text);
// The snapshot buffer: its size counted over the allocation list (the first levels, or every level
// with the second entry) and, when not 0, that many bytes from the second current channel
// (0 when they are not there); FreeTextureSnapshot returns the buffer and clears its word.
void AllocateTextureSnapshot();
void AllocateTextureSnapshotB();
void FreeTextureSnapshot();

// The texture slots of the renderer settings' slot array (TextureSlot records): the parameters
// reset to the defaults with the value; mode, value and four parameters set; the descriptor of a
// name built into the slot. A negative index or no slot array changes nothing.
void ResetTextureSlot(int32_t index, uint32_t value);
void SetTextureSlot(int32_t index, uint32_t mode, uint32_t value, float first, float second,
                    float third, float fourth);
void SetTextureSlotName(int16_t index, uint32_t name);

// Software pixel operations on big-endian pixels in memory (formats 565, 4444, 1555: 16-bit; 888,
// 8888: 32-bit; other codes do nothing).
void HalvePixelPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format);
void HalveRowPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                   uint32_t format);
void DownsampleImage(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format);
void ConvertToMatchColour(uint32_t colour_bytes, vdk::GuestPtr<vdk::be_f32> out);
// The 8-bit image reduced by 2 x 2 to the palette entry nearest each block's mean, in place.
void ReducePalettedImage(uint32_t pixels, uint32_t palette, int32_t width, int32_t height);
void MirrorWidenImage(uint32_t pixels, int32_t width, int32_t height);
void FlipImageVertically(uint32_t pixels, int32_t width, int32_t height);
void AppendFlippedImage(uint32_t pixels, int32_t width, int32_t height);

// The save-content image: loaded into its texture (1 when the reader delivered data), bound to a
// material (made when the cell holds none), and freed with the material's record.
uint32_t LoadContentImageTexture(uint32_t content_name, vdk::GuestPtr<vdk::be_u32> material_cell);
void BindContentImageToMaterial(vdk::GuestPtr<vdk::be_u32> material_cell);
void FreeContentImageMaterial(uint32_t material);

// ---- Renderer interface: further answers, hooks, debug drawing and the memory report ----------

// Fixed answers the script built-ins reach (their arguments are ignored, the buffer is not
// written): 1 (QueryRendererOne, also known as FixedAnswerOne), 1 (QueryRendererOneB, also known
// as FixedAnswerOneB) and the true value 100 (FixedAnswerHundred).
uint32_t QueryRendererOne(uint32_t word);
uint32_t QueryRendererOneB(uint32_t word, uint32_t buffer);
uint32_t FixedAnswerHundred(uint32_t owner, uint32_t node);
// Fixed answers nothing calls: 0.
uint32_t QueryRendererZero();
uint32_t QueryRendererZeroB();

// The main loop's renderer hooks: A (also known as EmptyRendererHook; the effect commands pass it
// a word it ignores) and B (also known as RenderFrameHook; the frame step runs it before the
// present). Both do nothing.
inline constexpr vdk::guest::Entry<0x821BD108, void(uint32_t word)> kMainLoopRendererHookA;
inline constexpr vdk::guest::Entry<0x821BD150, void()> kMainLoopRendererHookB;
// The scene drawing driver's four renderer hooks: each does nothing.
void SceneDriverHookA();
void SceneDriverHookB();
void SceneDriverHookC();
void SceneDriverHookD();
// The one body of the renderer interface's further empty operations, which only tables of the
// console image reach: does nothing.
void RendererInterfaceNoOp();

// The scene passes' triangle draw: three corners (3 floats each, 12 bytes apart), three texture
// coordinate pairs (8 bytes apart) with the material; the view word is not used; no result.
inline constexpr vdk::guest::Entry<0x821E81A8, void(uint32_t view, uint32_t corners, uint32_t uvs,
                                                    uint32_t material)>
    kDrawMaterialTriangle;
// The effects' trail triangle: passes its four words unchanged to the scene passes' triangle
// draw (ForwardSceneDraw, also known as DrawTrailTriangle).
inline constexpr vdk::guest::Entry<0x821C4BF0, void(uint32_t view, uint32_t corners, uint32_t uvs,
                                                    uint32_t material)>
    kForwardSceneDraw;
void ForwardSceneDraw(uint32_t view, uint32_t corners, uint32_t uvs, uint32_t material);

// The debug memory report: code 999 takes the available-memory figure of the system's memory
// statistics as the baseline; 1000 counts a report and restarts the count when the figure has
// moved from the baseline; every other code only reads the statistics (0 not even that).
inline constexpr uint32_t kMemoryReportBaselineCode = 999;
inline constexpr uint32_t kMemoryReportCountCode = 1000;
void ReportMemory(uint32_t code);

// What the debug drawing binds: the device, the render-state cache's shader words (vertex shader
// +64, pixel shader +68, vertex declaration +72), the render parameter blocks' effect-quad vertex
// shader and declaration and the debug colour pixel shader, and the frame's render target.
struct DebugDrawBindings {
  uint32_t device = 0;
  uint32_t state_cache = 0;
  uint32_t vertex_shader = 0;
  uint32_t declaration = 0;
  uint32_t pixel_shader = 0;
  uint32_t render_target = 0;
};
// The renderer's bindings for the debug drawing; device 0 (and the debug drawing draws nothing)
// while the device, the state cache and the parameter blocks are not set up.
DebugDrawBindings CurrentDebugDrawBindings();
// One line from a to b (3 floats each) in the space of the 4 x 4 row-major matrix, which is
// transposed in place (the caller's matrix changes) and loaded as vertex constants 0 to 3.
void DrawDebugLine(uint32_t matrix, uint32_t a, uint32_t b);
void DrawDebugLineWith(const DebugDrawBindings& bindings, uint32_t matrix, uint32_t a, uint32_t b);
// The debug sphere (made on first use: radius the maximum depth, 10 slices, 10 stacks) drawn on
// the frame's render target with the matrix, not transposed, as vertex constants 0 to 3.
void DrawDebugSphere(uint32_t matrix);
void DrawDebugSphereWith(const DebugDrawBindings& bindings, uint32_t matrix);

// ---- Level render data, attachments and the save thumbnail ------------------------------------

// The level's render data: built from the level's resource list (from the level's cache files
// when they are there; written to them in the level-data build mode) and released at the
// unload; the flagged release of the level-data loader's table. Also known as RendererLevelStart,
// RendererLevelUnload and ReleaseLevelRenderState.
inline constexpr vdk::guest::Entry<0x821C3F60, void()> kSetUpLevelRenderData;
inline constexpr vdk::guest::Entry<0x821C44D0, void()> kTearDownLevelRenderData;
inline constexpr vdk::guest::Entry<0x821C48E0, void()> kReleaseFlaggedLevelAttachments;
void SetUpLevelRenderData();
void TearDownLevelRenderData();
void ReleaseFlaggedLevelAttachments();
void LoadLevelResourceMarks(uint32_t path);
void SaveLevelResourceMarks(uint32_t path);
// Flags the resource (and sets blend mode 9 on the stages) by the names of its materials'
// textures; the class of one texture name: 0 to 3.
void MarkSpecialTextureStages(uint32_t resource);
uint32_t ClassifyTextureName(uint32_t texture);
// The build-in-phase-2 byte of the first list entry equal to resource, 0 when none.
uint8_t GetLevelResourceFlag(uint32_t resource);

// Kind-keyed attachment lists: the entry of a kind (0 when none) and the entry of a key.
uint32_t FindAttachmentOfKind(int16_t kind, uint32_t resource);
uint32_t GetAttachmentOfKind13(uint32_t resource);
uint32_t GetAttachmentOfKind1(uint32_t resource);
uint32_t FindEntryByKey16(int16_t key, uint32_t table);
// The resource of the first enabled part of the object a handle (type 2) names; 0 when none.
uint32_t GetFirstPartResource(uint32_t handle);
// An attachment callback: (binding slot, scene node or 0, resource, entry) -> nonzero when handled.
using AttachmentCallback = uint8_t (*)(uint32_t slot, uint32_t node, uint32_t resource,
                                       uint32_t entry);
// Each visits the kind-1 attachments of the enabled parts and returns how many the callback
// handled.
uint32_t ForEachPartAttachment(uint32_t node, uint32_t render_object, AttachmentCallback callback);
uint32_t ForEachChildAttachment(uint32_t node, AttachmentCallback callback);
uint32_t ForEachListedModelAttachment(uint32_t first_item, AttachmentCallback callback);
uint32_t ForEachListedNodeAttachment(uint32_t first_item, AttachmentCallback callback);
void BindSceneAttachments(uint32_t root_node);
void UnbindSceneAttachments(uint32_t root_node);
void BindListedAttachments(uint32_t first_item);
void UnbindListedAttachments(uint32_t first_item);
void BindNodeListAttachments(uint32_t first_item);
uint8_t CreateAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry);
uint8_t ReleaseAttachmentBinding(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry);

// The save thumbnail's capture: the screen copy scaled into a new width x height texture of the
// capture format (crop: the display's aspect ratio, centred); 1 on success, 0 on failure.
uint32_t CaptureFrameToTexture(uint32_t width, uint32_t height, uint32_t texture_out,
                               uint32_t surface_out, uint32_t crop);
uint32_t CaptureSaveThumbnail();
void ReleaseAuxiliaryTextures();

// The loading screen's images: image set (0 to 4; any other is refused) with its rectangle, and
// the three textures from the data root (path: the selected image; 0 does nothing).
void LoadLoadingScreenImageSet(uint32_t set);
void LoadLoadingScreenTextures(uint32_t path);
// Draws and presents one loading frame: mode 0 animated (the bar by the progress), any other
// finished (the bar full). The progress is the explicit value when one is set, else the time
// since the animation started over its duration, kept between none and full.
void DrawLoadingScreenFrame(uint32_t mode);
// Draws one tinted rectangle (pixels: left, top, right, bottom; alpha an opacity fraction) into
// the current frame without presenting.
void DrawTintedLoadingBar(float x0, float y0, float x1, float y1, float alpha);

// Loads (or finds) the named texture into the context's extra texture, in memory phase 2, and
// keeps a copy for the level loads to restore.
void LoadContextExtraTexture(uint32_t name);

// Stores the height value the renderer hands to its object drawing (kHeightAboveGround).
void SetHeightAboveGround(float value);

// ---- The render mode after a surface view

// The renderer's mode set-up with (1, 0, 0), which the scene frame driver runs after a surface
// view: the frame clear colour reset (colour writes back to red, green and blue, the clear colour
// 0).
void ResetFrameClearColour();
inline void ResetRenderMode() { ResetFrameClearColour(); }
// Submits a material's geometry for drawing: the render context's +8 word, the projection, view
// and current transform matrices, the material, the draw-list entry, the current material, the
// draw item and the context word.
void SubmitDrawItem(uint32_t context_argument, uint32_t projection, uint32_t view,
                    uint32_t transform, uint32_t material, uint32_t list_entry,
                    uint32_t current_material, uint32_t draw_item, uint32_t context_word);

// Whether the renderer can run; answers 1.
inline constexpr vdk::guest::Entry<0x821C4B98, uint32_t()> kRendererRunCheck;

// Called by the game entry module's display set-up.
// The first of the two display readiness checks (its body is kIsDisplayReady's): 1.
inline constexpr vdk::guest::Entry<0x821BD0F0, uint32_t()> kCheckRenderCapabilityA;

// Called by the game entry module's frame step.
// The second per-frame preparation (beside kPreparePostProcessFrame, PrepareFrameA).
inline constexpr auto kPrepareFrameB = kAdvanceScratchFrame;
// Called by the game entry module's level load, set-up and unload.
// The renderer's per-level step with the renderer word at 0x82C42198.
inline constexpr auto kRendererLevelStep = kSetRendererWordPairA;
// Called by the game entry module's view drawing.
// The view-group set-up step before a scene view is activated: the group is not read and nothing
// changes.
inline constexpr vdk::guest::Entry<0x821BD7A8, void(int16_t group)> kSetUpViewGroup;
void SetUpViewGroup(int16_t group);
// A view closing step of the scene view drawing (after the frame capture).
inline constexpr auto kCloseRenderViewB = kRunDrawParamSlotsFrame;
// The last view closing step, reached at the deactivation's second entry (its code; the view
// record's word is read as the view id).
inline constexpr vdk::guest::Entry<0x821BD7B0, uint32_t(int16_t group, uint32_t view)>
    kCloseRenderViewC;

}  // namespace tavo::render::core
