// The background render thread: while the main thread loads, it wakes every 33 ms and keeps the
// screen black or draws the loading screen, driven through a one-slot mailbox the main thread
// posts to. The mailbox and the thread handle are shared by the two threads and reached only
// through the atomic guest accesses: the sender publishes the argument and then the command with
// release ordering, the thread reads them with acquire ordering, and the thread's clearing of the
// command word releases what the command changed to the waiting sender.
#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/own_entries.h>

#include "image_constants.h"
#include "render/core/core_api.h"
#include "render/core/frame/frame_internal.h"
#include "render/core/frame/frame_records.h"
#include "render/core/frame/renderer_globals.h"

namespace tavo::render::core {
namespace {

namespace gfx = vdk::graphics;
namespace command = background_command;

inline constexpr vdk::guest::Entry<vdk::own::kRenderThreadEntries.Address(0), uint32_t()>
    kBackgroundRenderThreadMain;

uint32_t Device() { return *kRenderDevice; }

vdk::be_u32& CommandWord() { return kBackgroundRender->command; }

constexpr bool ThreadClears(uint32_t code) {
  return code != command::kNone && code < command::kBlackScreen;
}

}  // namespace

uint32_t BackgroundRenderThreadMain() {
  vdk::guest::Enter(kBackgroundRenderThreadMain);
  gfx::AcquireThreadOwnership(Device());
  const float clear_depth = *image::kOne;
  const auto words = kBackgroundRender;
  for (;;) {
    CurrentRenderClock().sleep_milliseconds(kBackgroundTickMs);
    uint32_t c = vdk::guest::LoadAcquire(CommandWord());
    switch (c) {
      case command::kSetDuration:
        words->animation_duration = static_cast<int32_t>(vdk::guest::LoadAcquire(words->argument));
        vdk::guest::StoreRelease(CommandWord(), command::kNone);
        c = command::kNone;
        break;
      case command::kStartAnimation:
        words->animation_start_tick = CurrentRenderClock().tick_count();
        words->animation_active = 1;
        vdk::guest::StoreRelease(CommandWord(), command::kNone);
        break;
      case command::kFinishAnimation:
        DrawLoadingScreenFrame(1);
        words->animation_active = 0;
        vdk::guest::StoreRelease(CommandWord(), command::kNone);
        continue;
      case command::kSetProgress:
        words->progress_override = static_cast<int32_t>(vdk::guest::LoadAcquire(words->argument));
        vdk::guest::StoreRelease(CommandWord(), command::kNone);
        c = command::kNone;
        break;
      case command::kLoadImageSet:
        LoadLoadingScreenImageSet(vdk::guest::LoadAcquire(words->argument));
        vdk::guest::StoreRelease(CommandWord(), command::kNone);
        c = command::kNone;
        break;
      case command::kBlackScreen:
        gfx::Clear(Device(), 0, 0, gfx::clear::kAll, 0, clear_depth, 0, 0);
        gfx::Present(Device());
        c = vdk::guest::LoadAcquire(CommandWord());
        break;
      default:
        break;
    }
    if (words->animation_active != 0) {
      DrawLoadingScreenFrame(0);
      c = vdk::guest::LoadAcquire(CommandWord());
    }
    if (c == command::kStop) break;
  }
  vdk::guest::StoreRelease(CommandWord(), command::kNone);
  return 0;
}
VDK_GUEST_FUNCTION(kBackgroundRenderThreadMain, BackgroundRenderThreadMain);

// A thread already running keeps the device and the mailbox: a second one would race it on both
// and outlive the stop, which ends only the thread whose handle is kept.
void StartBackgroundRenderThread() {
  vdk::guest::Enter(kStartBackgroundRenderThread);
  const auto words = kBackgroundRender;
  if (vdk::guest::LoadAcquire(words->thread_handle) != 0) return;
  vdk::guest::StoreRelease(CommandWord(), command::kNone);
  const uint32_t handle = vdk::kernel::CreateThread(
      0, 0, kBackgroundRenderThreadMain.kAddress, 0, vdk::kernel::kCreateSuspended,
      vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&words->thread_id)));
  vdk::guest::StoreRelease(words->thread_handle, handle);
  if (handle == 0) return;
  vdk::kernel::XSetThreadProcessor(handle, kBackgroundHardwareThread);
  vdk::kernel::ResumeThread(handle);
}
VDK_GUEST_FUNCTION(kStartBackgroundRenderThread, StartBackgroundRenderThread);

// Waits for the thread to take the command only while a thread runs to take it, and only for the
// commands the thread clears: 0 and 8 stay in the mailbox, and so would a code the thread does
// not know, for which a wait would never end.
void SendBackgroundRenderCommand(uint32_t code, uint32_t argument) {
  vdk::guest::Enter(kSendBackgroundRenderCommand);
  const auto words = kBackgroundRender;
  if (code == command::kQueryHandle) {
    vdk::guest::At<vdk::be_u32>(argument) = vdk::guest::LoadAcquire(words->thread_handle);
    return;
  }
  vdk::guest::StoreRelease(words->argument, argument);
  vdk::guest::StoreRelease(CommandWord(), code);
  if (!ThreadClears(code)) return;
  if (vdk::guest::LoadAcquire(words->thread_handle) == 0) return;
  do {
    CurrentRenderClock().sleep_milliseconds(1);
  } while (vdk::guest::LoadAcquire(CommandWord()) != command::kNone);
}
VDK_GUEST_FUNCTION(kSendBackgroundRenderCommand, SendBackgroundRenderCommand);

// An exit status the kernel cannot give (no such thread) ends the wait as an ended thread would.
void StopBackgroundRenderThread() {
  vdk::guest::Enter(kStopBackgroundRenderThread);
  const auto words = kBackgroundRender;
  SendBackgroundRenderCommand(command::kStop, 0);
  const uint32_t handle = vdk::guest::LoadAcquire(words->thread_handle);
  vdk::guest::StackLocal<vdk::be_u32> status;
  *status = kThreadStillActive;
  for (;;) {
    if (vdk::kernel::GetExitCodeThread(handle, vdk::GuestPtr<vdk::be_u32>(status.address())) == 0)
      break;
    if (*status != kThreadStillActive) break;
    CurrentRenderClock().sleep_milliseconds(1);
  }
  vdk::guest::StoreRelease(words->thread_handle, 0u);
  gfx::AcquireThreadOwnership(Device());
}
VDK_GUEST_FUNCTION(kStopBackgroundRenderThread, StopBackgroundRenderThread);

void RendererNoOp() { vdk::guest::Enter<"RendererNoOp">(); }

}  // namespace tavo::render::core
