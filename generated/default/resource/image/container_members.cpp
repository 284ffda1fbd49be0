// Container members: a chunked container file (magic, size, form type, then chunks of a type code,
// a big-endian size and the data padded to an even length) whose chunks of a member type begin
// with the member's length-prefixed name. "name.ext@container" opens the container positioned at
// the member's data; a plain path, a file that is no container or a member that is not there
// opens the file itself from its start.
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

constexpr uint32_t kNotFound = 0xFFFFFFFF;
constexpr uint32_t kTypeCodeBytes = 4;
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kChunkHeaderBytes = 8;
// A stored name: its length byte allows at most 255 bytes, and a zero follows them here.
constexpr uint32_t kStoredNameCapacity = 256;

uint32_t BigEndianWord(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

uint32_t FindContainerMember(uint32_t file, uint32_t name, uint32_t type_code) {
  vdk::guest::Enter<"FindContainerMember">();
  namespace files = vdk::files;
  if (files::Fseek(file, 0, files::kSeekSet) != 0) return kNotFound;
  if (files::Fread(kContainerHeaderBuffer, 1, kHeaderBytes, file) < kHeaderBytes) return kNotFound;
  if (vdk::crt::Memcmp(kContainerHeaderBuffer, kContainerMagic, kTypeCodeBytes) != 0 ||
      vdk::crt::Memcmp(kContainerHeaderBuffer + 8, kContainerFormType, kTypeCodeBytes) != 0) {
    return kNotFound;
  }
  const uint64_t end = uint64_t{BigEndianWord(kContainerHeaderBuffer + 4)} + 8;
  int32_t position = files::Ftell(file);
  const bool any_name = vdk::guest::At<vdk::be_u8>(name) == 0;
  const vdk::guest::StackLocal<vdk::be_u8[kStoredNameCapacity]> stored;
  const vdk::guest::StackLocal<vdk::be_u8> length;
  while (position >= 0 && static_cast<uint64_t>(position) < end) {
    if (files::Fread(kChunkHeaderBuffer, 1, kChunkHeaderBytes, file) < kChunkHeaderBytes) break;
    const uint64_t data = static_cast<uint64_t>(position) + kChunkHeaderBytes;
    const uint32_t size = BigEndianWord(kChunkHeaderBuffer + 4);
    if (vdk::crt::Memcmp(kChunkHeaderBuffer, type_code, kTypeCodeBytes) == 0 &&
        files::Fread(length.address(), 1, 1, file) == 1) {
      const uint32_t count = *length;
      const bool complete = count == 0 || files::Fread(stored.address(), 1, count, file) == count;
      vdk::guest::At<vdk::be_u8>(stored.address() + count) = 0;
      if (complete && (any_name || vdk::crt::Strcmp(stored.address(), name) == 0)) {
        return static_cast<uint32_t>(files::Ftell(file));
      }
    }
    const uint64_t next = data + size + (size & 1);
    if (next > 0x7FFFFFFF || files::Fseek(file, static_cast<int32_t>(next), files::kSeekSet) != 0) {
      break;
    }
    position = files::Ftell(file);
  }
  return kNotFound;
}

uint32_t OpenContainerMember(uint32_t path, vdk::GuestPtr<vdk::be_u32> member_offset) {
  vdk::guest::Enter<"OpenContainerMember">();
  *member_offset = 0;
  // Enough for both parts at their longest and one byte more, so that a longer part is seen.
  const std::string text = vdk::guest::ReadString(path, 2 * kPathCapacity + 1);
  const size_t at = text.rfind('@');
  std::string file_path = text;
  std::string member;
  std::string type = vdk::guest::ReadString(kDefaultMemberType, kTypeCodeBytes);
  if (at != std::string::npos) {
    file_path = text.substr(at + 1);
    member = text.substr(0, at);
    const size_t dot = member.rfind('.');
    if (dot != std::string::npos) {
      type = member.substr(dot, kTypeCodeBytes);
      member.resize(dot);
    }
  }
  // The member name and the file path each fill a 260-byte buffer at most.
  if (file_path.size() >= kPathCapacity || member.size() >= kPathCapacity) return 0;

  const vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]> file_buffer;
  const vdk::guest::StackLocal<vdk::be_u8[kPathCapacity]> name_buffer;
  const vdk::guest::StackLocal<vdk::be_u8[kTypeCodeBytes + 1]> type_buffer;
  vdk::guest::WriteString(file_buffer.address(), file_path, kPathCapacity);
  vdk::guest::WriteString(name_buffer.address(), UpperCase(member), kPathCapacity);
  vdk::guest::WriteString(type_buffer.address(), UpperCase(type), kTypeCodeBytes + 1);

  const uint32_t file = vdk::files::Fopen(file_buffer.address(), kReadModeString);
  if (file == 0) return 0;
  const uint32_t offset = FindContainerMember(file, name_buffer.address(), type_buffer.address());
  if (offset == kNotFound) {
    vdk::files::Fseek(file, 0, vdk::files::kSeekSet);
  } else {
    *member_offset = offset;
  }
  return file;
}

}  // namespace tavo::resource::image
