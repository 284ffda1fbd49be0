/*
 * Turns guest names into paths, looks up handles and runs transfers for the file exports. A name
 * passes from a counted guest string through ReadAnsiString to ReadObjectPath, which puts the root
 * directory's path in front when there is one. StartTransfer resolves the file and the event, then
 * runs the transfer on the calling thread or submits it to the I/O executor. Both routes post the
 * status block before they set the event, so a waiter that the event wakes finds the result in
 * place.
 */
#include "guest_io.h"

#include <atomic>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/kernel/objects.h>

namespace vdk::files {

LogCategoryId FilesLog() {
  static const LogCategoryId id = RegisterLogCategory("file");
  return id;
}

std::optional<std::string> ReadAnsiString(GuestPtr<AnsiString> string) {
  if (!string) return std::nullopt;
  const uint16_t length = string->length;
  const uint32_t buffer = string->buffer;
  std::string text(length, '\0');
  // A null buffer is refused only when bytes are expected; with length 0 the result is an empty
  // string, not none.
  if (length != 0 && buffer == 0) return std::nullopt;
  for (uint16_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(*guest::HostOf(buffer + i));
  }
  return text;
}

// A null record gives kStatusInvalidParameter, and path is written only on the way to success.
// With root "d:\media" and name "a.bin" the result is "d:\media\a.bin"; a root path that already
// ends in a slash of either kind gets no second one.
uint32_t ReadObjectPath(GuestPtr<ObjectAttributes> attributes, std::string& path) {
  if (!attributes) return kStatusInvalidParameter;
  const std::optional<std::string> name = ReadAnsiString(attributes->object_name);
  if (!name) return kStatusObjectNameInvalid;
  const uint32_t root = attributes->root_directory;
  if (root == 0) {
    path = *name;
    return kStatusSuccess;
  }
  const std::shared_ptr<FileObject> directory = LookupFile(root);
  if (!directory || !directory->is_directory()) return kStatusInvalidHandle;
  path = directory->path().guest;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  path += *name;
  return kStatusSuccess;
}

std::shared_ptr<FileObject> LookupFile(uint32_t handle) {
  return kernel::HandleTable::Get().Lookup<FileObject>(handle);
}

void PostIoStatus(uint8_t* base, uint32_t io_status, uint32_t status, uint32_t information) {
  if (io_status == 0) return;
  auto* words = reinterpret_cast<uint32_t*>(mem::Host(base, io_status));
  // atomic_ref needs an aligned word, so a misaligned block takes plain stores, still with the
  // information first.
  if (io_status % alignof(uint32_t) != 0) {  // not a record the console would hand over
    mem::Store<uint32_t>(base, io_status + 4, information);
    mem::Store<uint32_t>(base, io_status, status);
    return;
  }
  // atomic_ref stores host values as they are, so the swap to guest byte order is done here. The
  // release store of the status pairs with the acquire load in LoadStatusWord.
  std::atomic_ref<uint32_t>(words[1]).store(mem::ByteSwap(information), std::memory_order_relaxed);
  std::atomic_ref<uint32_t>(words[0]).store(mem::ByteSwap(status), std::memory_order_release);
}

uint32_t LoadStatusWord(uint32_t address) {
  uint32_t* word = reinterpret_cast<uint32_t*>(guest::HostOf(address));
  if (address % alignof(uint32_t) != 0) return mem::Load<uint32_t>(guest::Base(), address);
  return mem::ByteSwap(std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire));
}

std::string VolumeLabel(const MappedPath& path) {
  std::string label = path.drive;
  for (char& c : label) {
    // Only a to z are changed, so the label does not depend on the host's locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return label;
}

uint32_t VolumeSerial(const MappedPath& path) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : path.drive)
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

void SignalEvent(uint32_t event) {
  if (event == 0) return;
  if (auto object = kernel::HandleTable::Get().Lookup<kernel::Event>(event)) object->Set();
}

uint32_t StartTransfer(Transfer kind, uint32_t handle, uint32_t event, uint32_t io_status,
                       uint32_t buffer, uint32_t length, std::optional<uint64_t> offset,
                       uint32_t* transferred_out) {
  const std::shared_ptr<FileObject> file = LookupFile(handle);
  if (!file) return kStatusInvalidHandle;
  std::shared_ptr<kernel::Event> event_object;
  if (event != 0) {
    event_object = kernel::HandleTable::Get().Lookup<kernel::Event>(event);
    if (!event_object) return kStatusInvalidHandle;
    // Cleared before the transfer starts, so that a signal left from earlier use is not taken for
    // this completion.
    event_object->Clear();
  }
  if (!file->synchronous() && !offset) return kStatusInvalidParameter;

  uint8_t* const base = guest::Base();
  uint8_t* const data = mem::Host(base, buffer);
  // The copied shared pointer keeps the file object alive if the guest closes the handle while the
  // work is queued. The data pointer is raw, so the guest buffer must stay in place until
  // completion.
  auto run = [kind, file, data, length, offset]() {
    uint32_t transferred = 0;
    const uint32_t status = kind == Transfer::kRead
                                ? file->Read(data, length, offset, transferred)
                                : file->Write(data, length, offset, transferred);
    return std::pair{status, transferred};
  };
  if (file->synchronous()) {
    const auto [status, transferred] = run();
    PostIoStatus(base, io_status, status, transferred);
    if (transferred_out != nullptr) *transferred_out = transferred;
    if (event_object) event_object->Set();
    return status;
  }
  // Pending is stored before the work is submitted; in the other order a quick executor could
  // finish first and have its result overwritten.
  PostIoStatus(base, io_status, kStatusPending, 0);
  FileSystem::Get().SubmitIo([run, base, io_status, event_object]() {
    const auto [status, transferred] = run();
    PostIoStatus(base, io_status, status, transferred);
    if (event_object) event_object->Set();
  });
  return kStatusPending;
}

}  // namespace vdk::files
