// The file packer: a whole file packed or unpacked with method 1 (LZ) or 2 (block dictionary),
// into another file or in place through the codecs' temporary path.
#include <vdkruntime/files/stdio.h>

#include "script/codecs/codecs_api.h"
#include "script/codecs/codecs_internal.h"

namespace tavo::script::codecs {

namespace {

bool KnownMethod(uint32_t method) {
  return method == kMethodLz || method == kMethodBlock;
}

}  // namespace

void PackFile(uint32_t source, uint32_t destination, uint32_t method) {
  vdk::guest::Enter<"PackFile">();
  if (!KnownMethod(method)) return;
  const uint32_t input = OpenFile(source, FileMode::kRead);
  if (input == 0) return;
  if (method == kMethodLz) {
    if (const uint32_t output = BitWriterOpen(destination); output != 0) {
      LzCompressStream(input, vdk::GuestPtr<BitFile>(output));
      BitWriterClose(vdk::GuestPtr<BitFile>(output));
    }
  } else if (const uint32_t output = OpenFile(destination, FileMode::kWrite); output != 0) {
    BlockCompressStream(input, output);
    vdk::files::Fclose(output);
  }
  vdk::files::Fclose(input);
}

uint32_t UnpackFile(uint32_t source, uint32_t destination, uint32_t method) {
  vdk::guest::Enter<"UnpackFile">();
  uint32_t result = 0;
  if (method == kMethodLz) {
    const uint32_t input = BitReaderOpen(source);
    if (input == 0) return 0;
    if (const uint32_t output = OpenFile(destination, FileMode::kWrite); output != 0) {
      LzExpandStream(vdk::GuestPtr<BitFile>(input), output);
      vdk::files::Fclose(output);
      result = 1;
    }
    BitReaderClose(vdk::GuestPtr<BitFile>(input));
  } else if (method == kMethodBlock) {
    const uint32_t input = OpenFile(source, FileMode::kRead);
    if (input == 0) return 0;
    if (const uint32_t output = OpenFile(destination, FileMode::kWrite); output != 0) {
      BlockExpandStream(input, output);
      result = 1;
      vdk::files::Fclose(output);
    }
    vdk::files::Fclose(input);
  }
  return result;
}

// The in-place operations stop when the move fails: the temporary path may hold another file
// (an earlier operation's input), which must not be coded over the file at path.
void PackFileInPlace(uint32_t path, uint32_t method) {
  vdk::guest::Enter<"PackFileInPlace">();
  if (!KnownMethod(method)) return;
  const StackText temp(kCodecTempPath);
  if (vdk::files::Rename(path, temp.address()) != 0) return;
  PackFile(temp.address(), path, method);
}

uint32_t UnpackFileInPlace(uint32_t path, uint32_t method) {
  vdk::guest::Enter<"UnpackFileInPlace">();
  if (!KnownMethod(method)) return 0;
  const StackText temp(kCodecTempPath);
  if (vdk::files::Rename(path, temp.address()) != 0) return 0;
  return UnpackFile(temp.address(), path, method);
}

}  // namespace tavo::script::codecs
