// The platform file (classes_records.h): a polymorphic wrapper that owns an open console
// file handle, with positioned reads and writes, its size and its close as method slots 1 to 4
// (slot 0 the deleting destructor, which does not close the handle).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

uint32_t PlatformFileTable();
// Table and handle.
uint32_t PlatformFileInit(uint32_t file, uint32_t handle);
// The file pointer to `offset` from the start (a failed move is not tested: the transfer goes on
// where the pointer stands), then `count` bytes: the number moved, 0 when the transfer fails.
uint32_t PlatformFileReadAt(uint32_t file, uint32_t offset, uint32_t count, uint32_t buffer);
uint32_t PlatformFileWriteAt(uint32_t file, uint32_t offset, uint32_t count, uint32_t buffer);
// The size's low 32 bits.
uint32_t PlatformFileGetSize(uint32_t file);
// Closes the handle: true when the close succeeded.
bool PlatformFileClose(uint32_t file);
uint32_t PlatformFileDeletingDestructor(uint32_t file, uint32_t flags);
// The file's close (slot 4), then its deleting destructor (slot 0, flag 1) whatever the close
// gave; returns whether the close succeeded. The owner is not read.
bool CloseAndDeleteFile(uint32_t owner, uint32_t file);

}  // namespace tavo::online::foundation
