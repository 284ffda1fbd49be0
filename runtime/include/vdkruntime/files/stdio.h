// C stdio of the console C runtime on guest FILE pointers.
//
// A guest FILE* is the guest address of a 32-byte record in the console's layout, taken from the
// process heap (vdk::heap::ProcessHeap()); the stream's state lives on the host, in the slot the
// record's file word names. The record's flag word mirrors the stream's mode and its end-of-file
// and error marks; its buffer fields stay 0, so no guest code can read past the host's state.
// Streams are binary whatever the mode says (no carriage-return translation). Paths go through
// the path mapper.
//
// Streams are buffered as the console's C runtime buffers them: 4096 bytes each unless setvbuf
// says otherwise (line buffering is full buffering, as there). Written bytes reach the file when
// the buffer fills, a transfer is as large as the buffer, and on fflush, fclose, fseek, rewind,
// a change from writing to reading, and exit (vdk::crt::Exit; not a quick exit or an abort).
// Every call takes the stream's own lock, so threads may share a stream; fgetc and fputc on
// buffered bytes take nothing else.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <vdk/guest/be.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/crt/varargs.h>

namespace vdk::files {

struct GuestFile {
  be_u32 ptr;
  be_s32 cnt;
  be_u32 base;
  be_u32 flag;  // kStreamRead, kStreamWrite, kStreamEof, kStreamError, kStreamReadWrite
  be_u32 file;  // the index of the stream's host slot
  be_u32 charbuf;
  be_u32 bufsiz;
  be_u32 tmpfname;
};
VDK_RECORD_SIZE(GuestFile, 32);
VDK_RECORD_OFFSET(GuestFile, flag, 12);

inline constexpr uint32_t kStreamRead = 0x01;
inline constexpr uint32_t kStreamWrite = 0x02;
inline constexpr uint32_t kStreamEof = 0x10;
inline constexpr uint32_t kStreamError = 0x20;
inline constexpr uint32_t kStreamReadWrite = 0x80;

inline constexpr int32_t kEof = -1;
inline constexpr int32_t kSeekSet = 0;
inline constexpr int32_t kSeekCur = 1;
inline constexpr int32_t kSeekEnd = 2;
// setvbuf modes.
inline constexpr int32_t kBufferFull = 0x00;
inline constexpr int32_t kBufferLine = 0x40;
inline constexpr int32_t kBufferNone = 0x04;

// Modes "r", "w", "a", each with an optional "+", and "b" or "t" anywhere after the first
// letter. 0 for a bad mode, a file that cannot be opened, or no heap for the record.
uint32_t Fopen(uint32_t path, uint32_t mode);
int32_t Fclose(uint32_t stream);
uint32_t Fread(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream);
uint32_t Fwrite(uint32_t buffer, uint32_t size, uint32_t count, uint32_t stream);
int32_t Fseek(uint32_t stream, int32_t offset, int32_t origin);
int32_t Ftell(uint32_t stream);
// The stream's position as a 64-bit big-endian value at the guest address; 0, or -1 when the
// position is unknown or the stream or address is bad (nothing written then).
int32_t Fgetpos(uint32_t stream, uint32_t position);
// Moves the stream to the 64-bit position read from the guest address (as fseek from the start
// does, clearing the end-of-file mark); 0, or -1 for a negative or unreachable position or a bad
// stream or address.
int32_t Fsetpos(uint32_t stream, uint32_t position);
// fseek(stream, 0, kSeekSet) that also clears the error mark.
void Rewind(uint32_t stream);
// Settles the stream and gives it a buffer of size bytes (kBufferFull, kBufferLine; size 2 to
// 0x7FFFFFFF, the host holding at most 1 MB) or none (kBufferNone: every write goes to the file
// at once). The guest buffer is not used (its contents are left as they are). 0, or -1 for
// another mode or size.
int32_t Setvbuf(uint32_t stream, uint32_t buffer, int32_t mode, uint32_t size);
// Up to size - 1 characters, stopping after a line feed; 0 at the end of the file.
uint32_t Fgets(uint32_t buffer, int32_t size, uint32_t stream);
int32_t Fgetc(uint32_t stream);
// Writes the low byte of c; returns it (0 to 255), or kEof when it was not written.
int32_t Fputc(int32_t c, uint32_t stream);
int32_t Fputs(uint32_t text, uint32_t stream);
int32_t Feof(uint32_t stream);
int32_t Ferror(uint32_t stream);
// Writes the stream's buffered bytes to the file (read-ahead is dropped); every stream's for 0.
// 0, or kEof when a write failed or there is no such stream.
int32_t Fflush(uint32_t stream);
int32_t Remove(uint32_t path);
int32_t Rename(uint32_t old_path, uint32_t new_path);
// vfprintf on a guest va_list (crt/format.h formats).
int32_t Vfprintf(uint32_t stream, uint32_t format, uint32_t va_list);

// fscanf for typed host code: Fscanf(stream, format, {&value_address, ...}); scans the stream's
// text from its position and moves past what it used. The number of fields stored, or -1 (kEof)
// when the input ends before the first conversion or the stream cannot be read.
int32_t Fscanf(uint32_t stream, uint32_t format, std::initializer_list<crt::VarArg> args);

// Guest-facing variadic forms (raw): fprintf (r3 stream, r4 format, arguments from slot 3) and
// fscanf (the same; scans the stream's text from its position and moves past what it used).
void GuestFprintf(PPCContext& ctx, uint8_t* base);
void GuestFscanf(PPCContext& ctx, uint8_t* base);

}  // namespace vdk::files
