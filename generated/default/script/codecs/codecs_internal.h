// The codecs' operations as C++ functions, for calls inside the codecs (and their tests).
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>

#include "script/codecs/codecs_records.h"

namespace tavo::script::codecs {

// --- Saved entry-table copies (entry_table_copies.cpp); other subsystems call it by its entry.
uint32_t SaveEntryTableCopy(vdk::GuestPtr<TableOwner> owner, int8_t flag);

// --- Errors and files (codec_files.cpp).

// The codecs' error codes; all of them below kCodecFatalBelow, so each takes the fatal path.
enum CodecError : uint16_t {
  kFinalByteNotWritten = 4,  // BitWriterClose
  kBitNotWritten = 5,        // BitWriterPutBit
  kBitsNotWritten = 6,       // BitWriterPutBits
  kBitPastEnd = 7,           // BitReaderGetBit
  kBitsPastEnd = 8,          // BitReaderGetBits
  kBadChecksum = 9,          // BlockExpandStream: every byte written, the checksum is off
  kBadLength = 10,           // BlockExpandStream: another count of bytes than the file says
};
inline constexpr uint16_t kCodecFatalBelow = 11;

uint8_t CodecModule();
// Clears the error of context 0 and raises the code under the codecs' module number.
void RaiseCodecError(CodecError code);

// A text of the codecs (an open mode, the temporary path) on the guest stack while it lives.
class StackText {
 public:
  explicit StackText(std::string_view text) {
    vdk::guest::WriteString(local_.address(), text, sizeof(Text));
  }
  uint32_t address() const { return local_.address(); }

 private:
  using Text = vdk::be_u8[32];
  vdk::guest::StackLocal<Text> local_;
};

// The in-place operations' temporary path, on the drive whose files they pack.
inline constexpr std::string_view kCodecTempPath = "cache:\\codec.tmp";

enum class FileMode { kRead, kWrite };
// The C-runtime file at path opened for binary reading or writing; 0 when it does not open.
uint32_t OpenFile(uint32_t path, FileMode mode);

// --- Bit files (bit_file.cpp).

uint32_t BitWriterOpen(uint32_t path);
uint32_t BitReaderOpen(uint32_t path);
void BitWriterClose(vdk::GuestPtr<BitFile> f);
void BitReaderClose(vdk::GuestPtr<BitFile> f);
void BitWriterPutBit(vdk::GuestPtr<BitFile> f, int32_t bit);
// The low count bits of value, highest first; nothing for a count of 0 or from 33 to 64.
void BitWriterPutBits(vdk::GuestPtr<BitFile> f, uint32_t value, int32_t count);
int32_t BitReaderGetBit(vdk::GuestPtr<BitFile> f);
uint32_t BitReaderGetBits(vdk::GuestPtr<BitFile> f, int32_t count);
// True once a read met the end of the file (every further bit reads as 1).
bool BitReaderAtEnd(vdk::GuestPtr<BitFile> f);

// --- The LZ codec's match tree (match_tree.cpp).

void MatchTreeReset(uint32_t r);
struct Match {
  uint32_t length;    // 0 .. kLookAhead
  uint32_t position;  // where the longest match starts
};
// Enters position p and returns the longest match among the strings in the tree (ties go to the
// node met last); a string equal over the whole look-ahead replaces its older twin. Position 0
// is never entered: {0, 0}.
Match MatchTreeInsert(uint32_t p);
void MatchTreeRemove(uint32_t p);
void MatchTreeUnlinkInto(uint32_t old_node, uint32_t new_node);
void MatchTreeSubstitute(uint32_t old_node, uint32_t new_node);
uint32_t MatchTreeSuccessor(uint32_t node);

// --- The LZ codec's streams (lz_codec.cpp).

void LzCompressStream(uint32_t input, vdk::GuestPtr<BitFile> output);
void LzExpandStream(vdk::GuestPtr<BitFile> input, uint32_t output);

// --- The block dictionary codec (block_codec.cpp).

void BlockCodecReset();
uint8_t BitReverseByte(uint8_t value);
void WriteMaskedByte(uint8_t value, uint32_t file);
uint8_t ReadMaskedByte(uint32_t file);
void WriteMaskedWord(uint32_t value, uint32_t file);
uint32_t ReadMaskedWord(uint32_t file);
void WriteCodedByte(uint8_t value, uint32_t file);
// The value, or -1 at the end of the file (nothing changes then).
int32_t ReadCodedByte(uint32_t file);
int32_t ReadSourceByte(uint32_t file);
void WritePlainByte(uint8_t value, uint32_t file);
void BlockCompressStream(uint32_t input, uint32_t output);
void BlockExpandStream(uint32_t input, uint32_t output);

}  // namespace tavo::script::codecs
