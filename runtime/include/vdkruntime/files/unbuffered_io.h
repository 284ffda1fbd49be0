// The console C runtime's unbuffered file calls (_access, _open, _read, _write, _lseek, _eof,
// _close) on guest paths and buffers.
//
// A handle is a small integer of a process-wide table: the numbers 0 to 2 stand for the standard
// streams and are never handed out, so an open file's handle is 3 or more (the lowest free
// number) and a caller may keep 0 as "not open". Paths go through the path mapper, so only guest
// drive paths name files ("game:\data\x.txt"). Every file is binary: text mode translates nothing.
// The table holds at most kMaxUnbufferedHandles open files.
#pragma once

#include <cstdint>

namespace vdk::files {

// _open flags (those of the console C runtime).
inline constexpr int32_t kOpenReadOnly = 0x0000;
inline constexpr int32_t kOpenWriteOnly = 0x0001;
inline constexpr int32_t kOpenReadWrite = 0x0002;
inline constexpr int32_t kOpenAppend = 0x0008;  // every write goes to the end of the file
inline constexpr int32_t kOpenCreate = 0x0100;
inline constexpr int32_t kOpenTruncate = 0x0200;
inline constexpr int32_t kOpenExclusive = 0x0400;  // with kOpenCreate: fail when the file exists
inline constexpr int32_t kOpenText = 0x4000;       // accepted; treated as binary
inline constexpr int32_t kOpenBinary = 0x8000;

// _access modes.
inline constexpr int32_t kAccessExists = 0;
inline constexpr int32_t kAccessWrite = 2;
inline constexpr int32_t kAccessRead = 4;
inline constexpr int32_t kAccessReadWrite = 6;

inline constexpr int32_t kFirstUnbufferedHandle = 3;
inline constexpr int32_t kMaxUnbufferedHandles = 512;

// 0 when the file or directory exists and allows the mode (kAccessWrite fails on a read-only drive
// or file), else -1.
int32_t Access(uint32_t path, int32_t mode);
// The new handle, or -1 (bad flags or path, a file that cannot be opened, a full table). The
// permission argument of _open is accepted and ignored.
int32_t Open(uint32_t path, int32_t flags, int32_t permission = 0);
// Bytes read at the handle's position (which moves past them), 0 at the end of the file, -1 for a
// handle that is not open for reading or a read error.
int32_t Read(int32_t handle, uint32_t buffer, uint32_t count);
// Bytes written at the position (at the end with kOpenAppend), -1 for a handle that is not open
// for writing or a write error.
int32_t Write(int32_t handle, uint32_t buffer, uint32_t count);
// Moves the position (origin kSeekSet, kSeekCur or kSeekEnd of stdio.h) and returns the new one;
// -1 for an unknown handle or origin, or a position below 0 or above 0x7FFFFFFF (the position
// stays). Positions past the end are allowed.
int32_t Lseek(int32_t handle, int32_t offset, int32_t origin);
// 1 when the position is at or past the end of the file, 0 when not, -1 for an unknown handle.
int32_t Eof(int32_t handle);
// 0, or -1 for a handle that is not open.
int32_t Close(int32_t handle);

}  // namespace vdk::files
