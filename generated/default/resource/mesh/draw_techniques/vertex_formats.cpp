// Vertex formats: element lists laid out at the running stride, the device's declaration of them
// and the format record.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/trap.h>

#include "engine/memory/memory_api.h"
#include "render/geometry/geometry_records.h"
#include "resource/mesh/draw_techniques/render_state_records.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"

namespace tavo::resource::mesh {

namespace {

using render::resources::MeshPart;
using render::resources::MeshRecord;
using vdk::guest::At;

constexpr uint32_t kSecondChannel = 1;
constexpr uint32_t kTexCoordBytes = 8;
// Position, normal, two colours, the texture sets a declaration can hold and the end marker.
constexpr uint32_t kMaxElements = 4 + kMaxDeclaredTexCoordSets + 1;

// The element list of one format, on the guest stack, with its running offset.
class ElementList {
 public:
  void Append(uint32_t type, uint8_t usage, uint8_t usage_index) {
    FillVertexElement(ElementAt(count_), 0, offset_.ptr(), type, usage, usage_index);
    ++count_;
  }

  // Appends count texture-coordinate sets; beyond what a declaration holds only the stride grows.
  void AppendTexCoordSets(uint32_t count) {
    if (count > kMaxDeclaredTexCoordSets) {
      describable_ = false;
      *offset_ = *offset_ + kTexCoordBytes * count;
      return;
    }
    for (uint32_t i = 0; i < count; ++i) Append(kDeclTwoFloats, kUsageTexCoord, static_cast<uint8_t>(i));
  }

  uint32_t stride() const { return *offset_; }

  // The end marker, then the device's declaration of the list (0 for a list it cannot hold).
  uint32_t CreateDeclaration() {
    if (!describable_) return 0;
    VertexElement& end = *ElementAt(count_);
    end.stream = vdk::graphics::kEndStream;
    end.offset = 0;
    end.type = vdk::graphics::kEndType;
    end.method = 0;
    end.usage = 0;
    end.usage_index = 0;
    return vdk::graphics::CreateVertexDeclaration(elements_.address());
  }

 private:
  vdk::GuestPtr<VertexElement> ElementAt(uint32_t index) {
    return vdk::GuestPtr<VertexElement>(elements_.address() + index * sizeof(VertexElement));
  }

  vdk::guest::StackLocal<VertexElement[kMaxElements]> elements_;
  vdk::guest::StackLocal<vdk::be_u32> offset_;
  uint32_t count_ = 0;
  bool describable_ = true;
};

void ClearFormat(MeshVertexFormat& format) {
  format.declaration = 0;
  format.stride = 0;
  format.layer_count = 0;
  format.has_normal = 0;
  format.has_colour = 0;
}

void FinishFormat(MeshVertexFormat& format, ElementList& list, uint32_t set_count) {
  format.layer_count = set_count;
  format.declaration = list.CreateDeclaration();
  format.stride = list.stride();
}

}  // namespace

uint32_t DeclTypeSize(uint32_t type) {
  vdk::guest::Enter<"DeclTypeSize">();
  const uint32_t bytes = vdk::graphics::ElementTypeBytes(type);
  if (bytes == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  return bytes;
}

void FillVertexElement(vdk::GuestPtr<VertexElement> element, uint16_t stream,
                       vdk::GuestPtr<vdk::be_u32> running_offset, uint32_t type, uint8_t usage,
                       uint8_t usage_index) {
  vdk::guest::Enter<"FillVertexElement">();
  element->stream = stream;
  element->offset = static_cast<uint16_t>(*running_offset);
  element->type = type;
  element->method = 0;
  element->usage = usage;
  element->usage_index = usage_index;
  *running_offset = *running_offset + DeclTypeSize(type);
}

uint32_t BuildMeshVertexFormat(uint32_t, uint32_t, uint32_t resource, uint32_t technique,
                               uint32_t part) {
  vdk::guest::Enter<"BuildMeshVertexFormat">();
  const vdk::GuestPtr<MeshVertexFormat> format(
      engine::memory::kEngineAlloc(sizeof(MeshVertexFormat), kSecondChannel));
  if (!format) return 0;
  ClearFormat(*format);
  const uint32_t flags = At<PartRenderState>(technique).input_flags;
  ElementList list;
  if ((flags & kFormatPosition) != 0) list.Append(kDeclThreeFloats, kUsagePosition, 0);
  if ((flags & kFormatNormal) != 0 || (At<MeshRecord>(resource).mesh_flags & kResourceHasNormals) != 0) {
    list.Append(kDeclThreeFloats, kUsageNormal, 0);
    format->has_normal = 1;
  }
  if ((flags & kFormatColourAny) != 0) {
    list.Append(kDeclColour, kUsageColour, 0);
    format->has_colour = 1;
  }
  if ((flags & kFormatSecondColour) != 0) list.Append(kDeclColour, kUsageColour, 1);
  const MeshPart& geometry = At<MeshPart>(part);
  // Both counts are unsigned: a stage count of 2^31 or more is a count no declaration holds.
  uint32_t sets = static_cast<uint16_t>(geometry.layer_count);
  if ((flags & kFormatSetsFromMaterial) != 0) {
    const uint32_t material = geometry.material;
    // A part without a material has no stages to count.
    sets = material != 0 ? uint32_t{At<render::geometry::Material>(material).stage_count} : 0;
  }
  list.AppendTexCoordSets(sets);
  FinishFormat(*format, list, sets);
  return format.address();
}

uint32_t BuildVertexFormat(uint32_t, uint32_t, uint32_t with_colour, uint32_t extra_set,
                           uint32_t geometry, int16_t set_count) {
  vdk::guest::Enter<"BuildVertexFormat">();
  const vdk::GuestPtr<MeshVertexFormat> format(vdk::crt::OperatorNew(sizeof(MeshVertexFormat)));
  if (!format) return 0;
  ClearFormat(*format);
  const bool shaded = geometry != 0 && At<MeshRecord>(geometry).shade != 0;
  ElementList list;
  list.Append(kDeclThreeFloats, kUsagePosition, 0);
  if (with_colour == 0 && !shaded) {
    list.Append(kDeclThreeFloats, kUsageNormal, 0);
    format->has_normal = 1;
  } else {
    list.Append(kDeclColour, kUsageColour, 0);
    format->has_colour = 1;
    if (with_colour == 0) {
      list.Append(kDeclThreeFloats, kUsageNormal, 0);
      format->has_normal = 1;
    }
  }
  int32_t sets = set_count;
  if (extra_set != 0 && (with_colour != 0 || shaded)) ++sets;
  // A negative count lists no set and is stored as it is.
  list.AppendTexCoordSets(sets > 0 ? static_cast<uint32_t>(sets) : 0);
  FinishFormat(*format, list, static_cast<uint32_t>(sets));
  return format.address();
}

uint32_t BuildMeshVertexDeclaration(uint32_t name, uint32_t device, int16_t set_count) {
  vdk::guest::Enter<"BuildMeshVertexDeclaration">();
  return BuildVertexFormat(name, device, 0, 0, 0, set_count);
}

}  // namespace tavo::resource::mesh
