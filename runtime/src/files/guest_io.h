// Shared pieces of the file exports: guest names, handle look-ups, status blocks and transfers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/guest_records.h>
#include <vdkruntime/logging.h>

namespace vdk::files {

LogCategoryId FilesLog();

// The bytes of a counted guest string; none for a null record.
std::optional<std::string> ReadAnsiString(GuestPtr<AnsiString> string);
// The guest path an object-attributes record names (relative to its root directory handle when
// it has one). kStatusSuccess, kStatusObjectNameInvalid or kStatusInvalidHandle.
uint32_t ReadObjectPath(GuestPtr<ObjectAttributes> attributes, std::string& path);

std::shared_ptr<FileObject> LookupFile(uint32_t handle);

// Stores a status block: the information word first, then the status word with release order,
// so a guest polling the status sees the information too. Safe on any host thread.
void PostIoStatus(uint8_t* base, uint32_t io_status, uint32_t status, uint32_t information);

// Reads or writes a file for the kernel exports and the Win32 routines. Synchronous files
// complete at once (offset optional; the byte count also goes to transferred when given); other
// files need an offset, get kStatusPending in the status block and finish on the I/O executor,
// which then stores the result. The event, when given, is cleared at the start and signalled at
// the end. Returns the export's status.
enum class Transfer : uint8_t { kRead, kWrite };
uint32_t StartTransfer(Transfer kind, uint32_t handle, uint32_t event, uint32_t io_status,
                       uint32_t buffer, uint32_t length, std::optional<uint64_t> offset,
                       uint32_t* transferred = nullptr);

// A guest word read with acquire order (a status word another thread completes).
uint32_t LoadStatusWord(uint32_t address);

// What the volume queries report of a drive.
inline constexpr std::string_view kFileSystemName = "FATX";
inline constexpr uint32_t kMaximumComponentLength = 42;
std::string VolumeLabel(const MappedPath& path);  // the drive's name in upper case
uint32_t VolumeSerial(const MappedPath& path);    // stable per drive name

// Signals an event handle when it is not 0 (unknown handles are ignored).
void SignalEvent(uint32_t event);

}  // namespace vdk::files
