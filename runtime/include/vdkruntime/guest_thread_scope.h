// A guest thread for a host thread that calls guest code (audio, network and worker callbacks).
//
// A GuestThreadScope made on a host thread with no guest thread bound creates one (its own
// context and its own guest stack in the stack area of the active guest memory), binds it for the
// scope's lifetime and at its end unbinds it and returns the stack. So a callback never runs guest
// code on a context borrowed from another thread.
//
// On a host thread that already has a guest thread bound (a guest thread whose host code calls a
// callback directly, or a scope inside a scope) the scope reuses that binding: it creates and
// releases nothing, and guest code goes on running on the thread's own context and stack, with
// the thread's identity. ok() is false when no guest thread could be created (no guest memory, or
// the stack area is full; logged on "core"); guest code must then not be called.
//
//   void OnAudioBuffer(uint32_t buffer) {       // on the audio library's thread
//     vdk::runtime::GuestThreadScope guest;
//     if (!guest.ok()) return;
//     kMixCallback(buffer);                     // guest code on its own context
//   }
//
// A host thread that calls guest code often keeps one scope for its whole life (a local of its
// thread function, or a thread_local). The scope lives on the host thread that made it: it cannot
// be copied, moved or allocated with new, so it always ends on that thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <vdkruntime/guest_thread.h>

namespace vdk::runtime {

class GuestThreadScope {
 public:
  explicit GuestThreadScope(uint32_t stack_size = kDefaultStackSize);
  ~GuestThreadScope();
  GuestThreadScope(const GuestThreadScope&) = delete;
  GuestThreadScope& operator=(const GuestThreadScope&) = delete;
  static void* operator new(size_t) = delete;
  static void* operator new[](size_t) = delete;

  // True when guest code may be called on this host thread for the scope's lifetime.
  bool ok() const { return thread_ != nullptr; }
  // True when the scope created the guest thread (and releases it at its end); false when it
  // reused the binding it found, or failed.
  bool owns() const { return own_ != nullptr; }
  // The guest thread guest code runs on in the scope; null when !ok().
  GuestThread* thread() const { return thread_; }

 private:
  std::unique_ptr<GuestThread> own_;
  GuestThread* thread_ = nullptr;
};

}  // namespace vdk::runtime
