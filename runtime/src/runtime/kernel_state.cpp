#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include <vdkruntime/guest_thread.h>
#include <vdkruntime/platform/env.h>
#include <vdkruntime/runtime.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/kernel_state.h>
#include <vdkruntime/system/services.h>
#include <vdkruntime/ui/app_context.h>
#include <vdkruntime/ui/message_box.h>
#include <vdkruntime/ui/system_message_box.h>

#include "core_log.h"

namespace vdk::system {

namespace {

constinit std::atomic<KernelState*> g_current{nullptr};

}  // namespace

KernelState::KernelState(memory::GuestMemory& memory) : memory_(&memory) {
  g_current.store(this, std::memory_order_release);
}

KernelState::~KernelState() {
  KernelState* self = this;
  g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void KernelState::AddTitleThread(const object_ref<XThread>& thread) {
  if (!thread) return;
  {
    std::lock_guard lock(threads_mutex_);
    std::erase_if(title_threads_, [](const std::weak_ptr<XThread>& t) { return t.expired(); });
    title_threads_.push_back(thread);
  }
  // Created by a thread the termination has not stopped yet: it ends with the title too. One
  // created suspended has not run: it is stopped here, before its creator can resume it.
  if (!is_terminating()) return;
  if (thread->suspend_count() > 0) {
    thread->Suspend();
  } else {
    AskToStop(thread);
  }
}

bool KernelState::AskToStop(const object_ref<XThread>& thread) {
  {
    std::lock_guard lock(stops_->mutex);
    ++stops_->pending;
  }
  // Suspend waits until the thread stops, which may take long; the helper waits instead.
  try {
    std::thread([thread, tally = stops_] {
      thread->Suspend();
      std::lock_guard lock(tally->mutex);
      --tally->pending;
      tally->done.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error& e) {
    VDK_LOG_WARN(detail::CoreLog(), "Title termination: cannot ask thread {} to stop ({})",
                 thread->id(), e.what());
    std::lock_guard lock(stops_->mutex);
    --stops_->pending;
    return false;
  }
}

bool KernelState::AnyTitleThreadRunning() const {
  std::lock_guard lock(threads_mutex_);
  for (const std::weak_ptr<XThread>& weak : title_threads_) {
    const object_ref<XThread> thread = weak.lock();
    if (thread && !thread->has_ended()) return true;
  }
  return false;
}

void KernelState::TerminateTitle() {
  if (terminating_.exchange(true, std::memory_order_acq_rel)) return;
  std::vector<object_ref<XThread>> running;
  {
    std::lock_guard lock(threads_mutex_);
    for (const std::weak_ptr<XThread>& weak : title_threads_) {
      object_ref<XThread> thread = weak.lock();
      if (thread && !thread->has_ended()) running.push_back(std::move(thread));
    }
  }
  // A thread that terminates its own title goes on (it is not adopted as a thread object here).
  runtime::GuestThread* guest = runtime::GuestThread::Current();
  const XThread* caller = guest != nullptr ? guest->kernel_thread() : nullptr;
  int asked = 0;
  for (const object_ref<XThread>& thread : running) {
    if (thread.get() != caller && AskToStop(thread)) ++asked;
  }
  // Debug level: the shell's two closing lines stay the last lines of a normal log.
  VDK_LOG_DEBUG(
      detail::CoreLog(),
      "Title {:08X} terminating: asked {} guest thread(s) to stop at their next safe point",
      title_id(), asked);
}

bool KernelState::EndTitle(std::chrono::milliseconds bound) {
  TerminateTitle();
  {
    std::unique_lock lock(stops_->mutex);
    stops_->done.wait_for(lock, bound, [this] { return stops_->pending == 0; });
  }
  runtime::GuestThread* guest = runtime::GuestThread::Current();
  const XThread* caller = guest != nullptr ? guest->kernel_thread() : nullptr;
  // Stopped for good: the termination's suspension holds it (a count above 0) and it is parked,
  // blocked in a wait it cannot leave, or not started.
  int late = 0;
  std::string stopped;
  {
    std::lock_guard lock(threads_mutex_);
    for (const std::weak_ptr<XThread>& weak : title_threads_) {
      const object_ref<XThread> thread = weak.lock();
      if (!thread || thread.get() == caller || thread->has_ended()) continue;
      if (thread->suspend_count() > 0 && thread->is_stopped()) {
        stopped += fmt::format(" {}", thread->id());
        continue;
      }
      ++late;
      VDK_LOG_ERROR(detail::CoreLog(),
                    "Title end: guest thread {} reached no safe point within {} ms", thread->id(),
                    bound.count());
    }
  }
  VDK_LOG_DEBUG(detail::CoreLog(), "Title end: threads stopped for good:{}",
                stopped.empty() ? " none" : stopped);
  if (late == 0) stopped_.store(true, std::memory_order_release);
  return late == 0;
}

KernelState* kernel_state() {
  return g_current.load(std::memory_order_acquire);
}

}  // namespace vdk::system

namespace vdk::kernel {

void InitializeKernel(Runtime& runtime, system::KernelState& state) {
  // Achievement callbacks drive UI dialogs, which live on the UI thread.
  if (ui::WindowedAppContext* context = runtime.ui_context()) {
    state.achievement_manager()->SetPoster(
        [context](std::function<void()> job) { context->CallInUIThread(std::move(job)); });
  }
  // System message boxes are dialogs over the game where the runtime has a UI to draw them.
  if (runtime.ui_context() != nullptr && runtime.imgui_drawer() != nullptr &&
      !platform::env::is_set(ui::kNonIntrusiveVariable)) {
    system::SetMessageBoxPresenter(std::make_shared<ui::SystemMessageBoxPresenter>(&runtime));
  }
  // Unlocks stored by earlier runs: listed by the overlay, never toasted again.
  system::StartAchievementRecord(runtime.user_data_root(), state.achievement_manager());
  VDK_LOG_DEBUG(vdk::detail::CoreLog(), "Kernel initialised{}",
                runtime.ui_context() != nullptr ? "; achievement events go to the UI thread" : "");
}

}  // namespace vdk::kernel
