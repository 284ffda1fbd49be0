// The run-time shader compiler and constant-table query (vdkruntime/graphics/shader_compiler.h).
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/shader_compiler.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"

namespace vdk::graphics {
namespace {

constexpr size_t kMaxNameBytes = 256;

// Plain ASCII ranges, so the answer does not depend on the locale.
bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes exactly six characters, such as "vs_3_0" for a vertex shader or "ps_2_0" for a pixel
// shader. Any digits pass as the version; "ps_2_x" gives nothing.
std::optional<ShaderKind> KindOfProfile(std::string_view profile) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The size is tested first, because the indexing after it relies on six characters.
  if (profile.size() != 6 || profile[2] != '_' || profile[4] != '_' || !digit(profile[3]) ||
      !digit(profile[5])) {
    return std::nullopt;
  }
  if (profile.substr(0, 2) == "vs") return ShaderKind::kVertex;
  if (profile.substr(0, 2) == "ps") return ShaderKind::kPixel;
  return std::nullopt;
}

bool IsIdentifier(std::string_view name) {
  // Refusing an empty name also matters to DefinesFunction, whose search would match an empty name
  // at every position.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

// The name as a whole word followed (after blanks) by an opening parenthesis.
bool DefinesFunction(std::string_view source, std::string_view name) {
  // This is a text search, not a parse, so a call of the function matches as well as its
  // definition.
  for (size_t at = source.find(name); at != std::string_view::npos;
       at = source.find(name, at + 1)) {
    // Guards the left edge, so "main" is not found in "domain(". The right edge needs no such
    // test: in "main2(" the character after the name is neither a blank nor a parenthesis.
    if (at > 0 && IsIdentifierChar(source[at - 1])) continue;
    size_t next = at + name.size();
    while (next < source.size() && (source[next] == ' ' || source[next] == '\t' ||
                                    source[next] == '\r' || source[next] == '\n')) {
      ++next;
    }
    if (next < source.size() && source[next] == '(') return true;
  }
  return false;
}

// The record is zeroed and starts with one reference, which belongs to the caller. Returns 0
// without a heap or when the allocation fails.
template <typename Record>
uint32_t NewCountedRecord() {
  heap::GuestHeap* heap = heap::ProcessHeap();
  const uint32_t address = heap != nullptr ? heap->AllocateZeroed(1, sizeof(Record)) : 0;
  if (address != 0) GuestPtr<Record>(address)->reference_count = 1;
  return address;
}

// Returns the new count, or 0 for a null address.
template <typename Record>
uint32_t AddRefRecord(uint32_t address) {
  if (address == 0) return 0;
  const GuestPtr<Record> record(address);
  record->reference_count += 1;
  return record->reference_count;
}

// The new count; at 0 frees the record (and the blob, given one).
template <typename Record>
uint32_t ReleaseRecord(uint32_t address, uint32_t owned_block) {
  if (address == 0) return 0;
  const GuestPtr<Record> record(address);
  const uint32_t count = record->reference_count;
  if (count == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "Release of {:08X}, whose count is already 0", address);
    return 0;
  }
  record->reference_count = count - 1;
  if (count == 1) {
    // The owned block goes before the record. Neither may be touched afterwards, so the function
    // returns from the local count.
    if (owned_block != 0) heap::ProcessHeap()->Free(owned_block);
    heap::ProcessHeap()->Free(address);
  }
  return count - 1;
}

// Clears the outputs so that the guest finds no stale addresses in them. code_out must not be 0,
// which CompileShader checks first; the other two are optional.
uint32_t Fail(uint32_t code_out, uint32_t errors_out, uint32_t table_out) {
  vdk::guest::At<be_u32>(code_out) = 0;
  if (errors_out != 0) vdk::guest::At<be_u32>(errors_out) = 0;
  if (table_out != 0) vdk::guest::At<be_u32>(table_out) = 0;
  return status::kNotAvailable;
}

// The kind of a blob the compiler made: a live block whose header and lengths add up.
std::optional<ShaderKind> BlobKind(uint32_t code) {
  heap::GuestHeap* heap = heap::ProcessHeap();
  // The address comes from the guest and may be anything, so the heap has to confirm a live block,
  // and then one large enough, before the header is read.
  if (code == 0 || heap == nullptr || !heap->IsLive(code)) return std::nullopt;
  const uint64_t size = heap->Size(code);
  if (size < sizeof(ShaderBlobHeader)) return std::nullopt;
  const GuestPtr<ShaderBlobHeader> header(code);
  // Summed in 64 bits, so that large lengths in a damaged header cannot wrap round to a matching
  // total. The match must be exact, which relies on the heap reporting the size CompileShader
  // asked for.
  const uint64_t total = sizeof(ShaderBlobHeader) + uint64_t{header->source_bytes} +
                         header->entry_bytes + header->profile_bytes;
  const uint32_t kind = header->kind;
  if (header->magic != kShaderBlobMagic || total != size ||
      (kind != static_cast<uint32_t>(ShaderKind::kVertex) &&
       kind != static_cast<uint32_t>(ShaderKind::kPixel))) {
    return std::nullopt;
  }
  return static_cast<ShaderKind>(kind);
}

uint32_t NewConstantTable(ShaderKind kind) {
  const uint32_t table = NewCountedRecord<ConstantTable>();
  // Only the kind and the reference count are set; the other fields stay zero from the allocation.
  if (table != 0) GuestPtr<ConstantTable>(table)->kind = static_cast<uint32_t>(kind);
  return table;
}

}  // namespace

// Translates nothing: it checks the arguments, then packs the source, entry name and profile
// behind a header into a blob and hands that out through a counted CodeBuffer. Null required
// arguments return before any output is written, while later failures clear the outputs through
// Fail. The defines, include and flags arguments are ignored.
uint32_t CompileShader(uint32_t source, uint32_t length, uint32_t /*defines*/, uint32_t /*include*/,
                       uint32_t entry, uint32_t profile, uint32_t /*flags*/, uint32_t code_out,
                       uint32_t errors_out, uint32_t table_out) {
  if (source == 0 || entry == 0 || profile == 0 || code_out == 0) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "CompileShader refused: source {:08X} entry {:08X} profile "
                  "{:08X} code out {:08X}",
                  source, entry, profile, code_out);
    return status::kInvalidCall;
  }
  const std::string entry_name = vdk::guest::ReadString(entry, kMaxNameBytes);
  const std::string profile_name = vdk::guest::ReadString(profile, kMaxNameBytes);
  const std::optional<ShaderKind> kind = KindOfProfile(profile_name);
  // The subtraction tests whether the source would run past the end of the 32-bit address space
  // without overflowing itself: from 0xFFFFFF00 at most 255 bytes are accepted.
  if (length == 0 || length > kMaxShaderSourceBytes || length > 0xFFFFFFFFu - source || !kind ||
      !IsIdentifier(entry_name)) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "CompileShader: {} bytes of source, entry '{}', profile '{}' "
                  "refused",
                  length, entry_name, profile_name);
    return Fail(code_out, errors_out, table_out);
  }
  // The check and the blob both use this one copy, so they see the same text even if guest memory
  // changes meanwhile.
  std::string text(length, '\0');
  std::memcpy(text.data(), vdk::guest::HostOf(source), length);
  if (!DefinesFunction(text, entry_name)) {
    VDK_LOG_ERROR(GraphicsLog(), "CompileShader: the source defines no function '{}'", entry_name);
    return Fail(code_out, errors_out, table_out);
  }

  const uint32_t size = static_cast<uint32_t>(sizeof(ShaderBlobHeader) + text.size() +
                                              entry_name.size() + profile_name.size());
  heap::GuestHeap* heap = heap::ProcessHeap();
  // Each allocation is tried only if the one before it succeeded, so a table implies a buffer and
  // a buffer implies a blob.
  const uint32_t blob = heap != nullptr ? heap->Allocate(size) : 0;
  const uint32_t buffer = blob != 0 ? NewCountedRecord<CodeBuffer>() : 0;
  const uint32_t table = buffer != 0 && table_out != 0 ? NewConstantTable(*kind) : 0;
  if (blob == 0 || buffer == 0 || (table_out != 0 && table == 0)) {
    // The table is the last allocation, so on this path there is never one to free.
    if (buffer != 0) heap->Free(buffer);
    if (blob != 0) heap->Free(blob);
    // Called just to clear the outputs; its status is dropped in favour of the out-of-memory one.
    Fail(code_out, errors_out, table_out);
    return status::kOutOfMemory;
  }
  const GuestPtr<ShaderBlobHeader> header(blob);
  header->magic = kShaderBlobMagic;
  header->kind = static_cast<uint32_t>(*kind);
  header->source_bytes = static_cast<uint32_t>(text.size());
  header->entry_bytes = static_cast<uint32_t>(entry_name.size());
  header->profile_bytes = static_cast<uint32_t>(profile_name.size());
  uint8_t* bytes = vdk::guest::HostOf(blob + sizeof(ShaderBlobHeader));
  // The parts follow each other without terminators and are found by the lengths in the header.
  // With 100 bytes of source and the entry "main", the profile starts 104 bytes after the header.
  for (const std::string_view part :
       {std::string_view(text), std::string_view(entry_name), std::string_view(profile_name)}) {
    std::memcpy(bytes, part.data(), part.size());
    bytes += part.size();
  }
  const GuestPtr<CodeBuffer> code(buffer);
  // From here the buffer owns the blob, and ReleaseCodeBuffer frees both.
  code->data = blob;
  code->size = size;
  vdk::guest::At<be_u32>(code_out) = buffer;
  if (errors_out != 0) vdk::guest::At<be_u32>(errors_out) = 0;
  if (table_out != 0) vdk::guest::At<be_u32>(table_out) = table;
  return status::kOk;
}

uint32_t CodeBufferPointer(uint32_t buffer) {
  return buffer != 0 ? uint32_t{GuestPtr<CodeBuffer>(buffer)->data} : 0;
}

uint32_t CodeBufferSize(uint32_t buffer) {
  return buffer != 0 ? uint32_t{GuestPtr<CodeBuffer>(buffer)->size} : 0;
}

uint32_t AddRefCodeBuffer(uint32_t buffer) {
  return AddRefRecord<CodeBuffer>(buffer);
}

uint32_t ReleaseCodeBuffer(uint32_t buffer) {
  // The blob's address is read before the call, since the last release frees the record that holds
  // it.
  return ReleaseRecord<CodeBuffer>(buffer, CodeBufferPointer(buffer));
}

// Takes the address of the blob, as CodeBufferPointer returns it, not that of the buffer. Each
// call makes a new table with its own reference, which the caller must release.
uint32_t GetShaderConstantTable(uint32_t code, uint32_t table_out) {
  const std::optional<ShaderKind> kind = BlobKind(code);
  if (!kind || table_out == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "No constant table for {:08X}: not compiled code", code);
    return status::kInvalidCall;
  }
  const uint32_t table = NewConstantTable(*kind);
  if (table == 0) return status::kOutOfMemory;
  vdk::guest::At<be_u32>(table_out) = table;
  return status::kOk;
}

uint32_t AddRefConstantTable(uint32_t table) {
  return AddRefRecord<ConstantTable>(table);
}

uint32_t ReleaseConstantTable(uint32_t table) {
  // A table owns no second block, hence the 0.
  return ReleaseRecord<ConstantTable>(table, 0);
}

}  // namespace vdk::graphics
