// Vertex declarations: element lists parsed, checked and copied into the declaration's record.
#include <mutex>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/declarations.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

// The element type codes the game's declarations use and their sizes.
struct ElementType {
  uint32_t code;
  uint32_t bytes;
};
// A code missing from this table makes CreateVertexDeclaration refuse the whole list, so a new
// type has to be added here with its size.
constexpr ElementType kElementTypes[] = {
    {0x002A23B9, 12},  // three floats
    {0x002C23A5, 8},   // two floats
    {0x00182886, 4},   // packed colour, four bytes
    {0x001A23A6, 16},  // four floats
    {0x002C83A4, 4},   // one float
    {0x001A2286, 4},   // four bytes
    {0x002A2187, 4},   // three packed components in a word
    {0x001A235A, 8},   // four signed 16-bit integers
    {0x001A215A, 8},   // four 16-bit values
};

// The elements share the header's allocation, so there is no separate data address to pass.
void DestroyDeclaration(uint32_t declaration) {
  detail::FreeOwnedMemory(declaration, 0);
}

GuestPtr<VertexElement> ElementsOf(uint32_t declaration) {
  return GuestPtr<VertexElement>(declaration + sizeof(DeclarationHeader));
}

}  // namespace

// Returns 0 for an unknown code; no real type has that size, so callers can use it as the failure
// value.
uint32_t ElementTypeBytes(uint32_t type) {
  for (const ElementType& t : kElementTypes) {
    if (t.code == type) return t.bytes;
  }
  return 0;
}

// Checks the whole list first and allocates only afterwards, so a refusal leaves nothing to free.
// The declaration holds its own copy, and the caller's list is not needed after the return.
uint32_t CreateVertexDeclaration(uint32_t elements) {
  if (elements == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "CreateVertexDeclaration refused: no element list");
    return 0;
  }
  const GuestPtr<VertexElement> list(elements);
  uint32_t count = 0;
  uint32_t stream_mask = 0;
  // One word per usage with one bit per usage index, so kMaxUsageIndex must stay below 32.
  uint32_t seen[kMaxUsage + 1] = {};  // usage indices in use, by usage
  for (;; ++count) {
    const VertexElement& e = list[count];
    // The marker needs both its stream and its type to match. It is tested before the element
    // limit, so a list of exactly kMaxDeclarationElements followed by the marker is accepted.
    if (e.stream == kEndStream && e.type == kEndType) break;
    const uint32_t bytes = ElementTypeBytes(e.type);
    // The order of the tests matters: the usage is known to be in range before it indexes seen,
    // and the stream before it is used as a shift below. Only the first reason found is reported.
    const char* refusal = nullptr;
    if (count == kMaxDeclarationElements) {
      refusal = "more than 64 elements before the end marker";
    } else if (e.stream >= kDeclarationStreams) {
      refusal = "stream out of range";
    } else if (bytes == 0) {
      refusal = "unknown element type";
    } else if (e.method != 0) {
      refusal = "method other than 0";
    } else if (e.usage > kMaxUsage || e.usage_index > kMaxUsageIndex) {
      refusal = "usage or usage index out of range";
    } else if (e.offset % 4 != 0 || uint32_t{e.offset} + bytes > 0xFFFF) {
      // Three floats at offset 0xFFF0 end at 0xFFFC and pass; at 0xFFF4 they would end at 0x10000
      // and are refused.
      refusal = "offset off a 4-byte boundary or past the vertex";
    } else if ((seen[e.usage] >> e.usage_index) & 1) {
      refusal = "a usage and index given twice";
    }
    if (refusal != nullptr) {
      VDK_LOG_ERROR(GraphicsLog(),
                    "CreateVertexDeclaration refused: element {} of {:08X} (stream {}, offset {}, "
                    "type {:08X}, usage {} index {}): {}",
                    count, elements, uint32_t{e.stream}, uint32_t{e.offset}, uint32_t{e.type},
                    uint32_t{e.usage}, uint32_t{e.usage_index}, refusal);
      return 0;
    }
    seen[e.usage] |= 1u << e.usage_index;
    // Elements on streams 0 and 2 give the mask 5.
    stream_mask |= 1u << e.stream;
  }
  static std::once_flag once;
  std::call_once(
      once, [] { SetResourceDestroyer(ResourceType::kVertexDeclaration, DestroyDeclaration); });
  // The end marker is not stored; element_count takes its place. A list holding only the marker
  // gives a valid declaration with no elements.
  const uint32_t declaration = detail::AllocateHeader(
      sizeof(DeclarationHeader) + count * sizeof(VertexElement), "vertex declaration");
  if (declaration == 0) return 0;
  InitResourceHeader(declaration, ResourceType::kVertexDeclaration, true, false);
  const GuestPtr<DeclarationHeader> header(declaration);
  header->element_count = count;
  header->stream_mask = stream_mask;
  const GuestPtr<VertexElement> copy = ElementsOf(declaration);
  for (uint32_t i = 0; i < count; ++i)
    copy[i] = list[i];
  return declaration;
}

// Gives an empty list for anything that is not a vertex declaration.
std::vector<DeclarationElement> DeclarationElements(uint32_t declaration) {
  std::vector<DeclarationElement> out;
  if (!detail::IsType(declaration, ResourceType::kVertexDeclaration)) return out;
  const uint32_t count = GuestPtr<DeclarationHeader>(declaration)->element_count;
  const GuestPtr<VertexElement> elements = ElementsOf(declaration);
  // The count is read back from guest memory, so the second bound limits the walk even if the
  // stored value has changed.
  for (uint32_t i = 0; i < count && i < kMaxDeclarationElements; ++i) {
    const VertexElement& e = elements[i];
    out.push_back({e.stream, e.offset, e.type, ElementTypeBytes(e.type), e.usage, e.usage_index});
  }
  return out;
}

}  // namespace vdk::graphics
