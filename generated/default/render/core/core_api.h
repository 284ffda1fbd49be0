// The renderer core: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/core/core_records.h"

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
// Captures the save thumbnail (CaptureSaveThumbnail: 1 on success, 0 on failure) and releases the
// captured textures.
inline constexpr vdk::guest::Entry<0x821C53F8, uint32_t()> kCreateAuxiliaryTextures;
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
constexpr int32_t ViewGroupOf(int16_t id) { return id / static_cast<int32_t>(kViewsPerGroup); }
constexpr int32_t ViewSlotOf(int16_t id) { return id % static_cast<int32_t>(kViewsPerGroup); }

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
namespace testing {
// The millisecond tick count the loading frame's progress reads (null: the platform's).
void SetLoadingTickSource(uint32_t (*tick_count)());
}  // namespace testing

}  // namespace tavo::render::core
