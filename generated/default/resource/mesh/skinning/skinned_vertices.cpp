// Welding a stored skinned record's two index streams (positions and texture coordinates) into
// one 72-byte vertex per distinct pair, with up to four bone influences from the skin.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::be_u32;

// Vertex numbers a 16-bit remap entry can name.
constexpr uint64_t kMaxWeldedVertices = 0x10000;

// Moves whole 32-bit words, so float bit patterns arrive unchanged. The count is in words: 3 moves
// a 12-byte vector, 2 an 8-byte texture coordinate.
void CopyWords(uint32_t destination, uint32_t source, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    vdk::guest::At<be_u32>(destination + 4 * i) = vdk::guest::At<be_u32>(source + 4 * i);
  }
}

// The influences of one vertex: the first four entries, a bone number outside 1..32 (0 would
// give 0xFFFF) counting as no influence, so that every index lies in the 32-bone palette.
void StoreInfluences(vdk::GuestPtr<SkinnedVertex> vertex, uint32_t influences) {
  const auto list = vdk::GuestPtr<SkinInfluenceList>(influences);
  uint32_t count = list->count;
  // The vertex has four slots for weights and bone indices, so entries past the fourth are dropped
  // without rescaling the others.
  if (count > kSkinInfluences) count = kSkinInfluences;
  const auto entries = vdk::GuestPtr<SkinInfluence>(list->entries);
  // Counting down with the test before the decrement keeps the unsigned j valid, and a count of 0
  // runs no pass. Entry j goes to slot j, so a skipped entry leaves a zero weight there.
  // SkinPositions stops at the first such weight: bone numbers 5, 0, 7 fill slots 0 and 2, but
  // only slot 0 moves the vertex.
  for (uint32_t j = count; j-- > 0;) {
    const SkinInfluence& entry = *(entries + static_cast<int32_t>(j));
    const uint32_t bone_number = entry.bone_number;
    if (bone_number == 0 || bone_number > kPaletteBones) continue;
    // A stored weight of 13107 becomes 0.2.
    vertex->weights[j] = static_cast<float>(static_cast<uint16_t>(entry.weight)) * kSkinWeightScale;
    vertex->bone_indices[j] = static_cast<uint16_t>(bone_number - 1);
  }
}

}  // namespace

uint32_t GetSkinInfluences(uint32_t position_index, uint32_t skin) {
  vdk::guest::Enter<"GetSkinInfluences">();
  const auto part = vdk::GuestPtr<SkinAttachment>(skin);
  // The skin test must come first, since the later tests read through that address. An index equal
  // to position_count is already out of range.
  if (skin == 0 || part->influences == 0 || position_index >= part->position_count) return 0;
  return part->influences + position_index * sizeof(SkinInfluenceList);
}

uint32_t FindIndexPair(vdk::GuestPtr<be_u32> found_index, uint32_t position_index,
                       uint32_t tex_index, uint32_t count, vdk::GuestPtr<CornerIndexPair> pairs) {
  vdk::guest::Enter<"FindIndexPair">();
  // Linear search: the cost of a weld grows with corners times distinct vertices.
  for (uint32_t k = 0; k < count; ++k) {
    const CornerIndexPair& pair = pairs[static_cast<int32_t>(k)];
    if (pair.position_index == position_index && pair.tex_index == tex_index) {
      *found_index = k;
      return 1;
    }
  }
  *found_index = count;
  return 0;
}

void BuildSkinnedVertices(vdk::GuestPtr<SkinnedVertex> vertices, vdk::GuestPtr<vdk::be_u16> remap,
                          vdk::GuestPtr<CornerIndexPair> pairs, vdk::GuestPtr<be_u32> vertex_count,
                          vdk::GuestPtr<be_u32> triangle_count,
                          vdk::GuestPtr<TriangleIndexRecord> index_record, uint32_t geometry) {
  vdk::guest::Enter<"BuildSkinnedVertices">();
  const uint32_t skin = render::core::GetAttachmentOfKind13(geometry);
  const auto source = vdk::GuestPtr<SkinSourceGeometry>(geometry);
  const uint32_t positions = source->positions;
  const uint32_t normals = source->normals;
  const uint32_t position_indices = index_record->position_indices;
  const uint32_t tex_indices = index_record->tex_indices;
  const uint32_t tex_coords = index_record->tex_coords;
  // Widened before the comparison so that a large count cannot wrap: 0x55555556 triangles would
  // give 2 corners in 32 bits.
  const uint64_t corners = 3 * uint64_t{*triangle_count};
  uint32_t n = 0;
  vdk::guest::StackLocal<be_u32> found;
  for (uint64_t i = 0; i < corners; ++i) {
    const uint32_t corner = static_cast<uint32_t>(i);
    const uint32_t p = vdk::guest::At<vdk::be_u16>(position_indices + 2 * corner);
    const uint32_t t = vdk::guest::At<vdk::be_u16>(tex_indices + 2 * corner);
    if (FindIndexPair(found.ptr(), p, t, n, pairs) != 0) {
      remap[static_cast<int32_t>(corner)] = static_cast<uint16_t>(*found);
      continue;
    }
    // Tested after the search, so with 65536 vertices made, corners that repeat a known pair still
    // get their index. The first new pair ends the loop, and remap is not written from that corner
    // on.
    if (n == kMaxWeldedVertices) break;  // a further vertex would not fit a 16-bit index
    const auto vertex = vertices + static_cast<int32_t>(n);
    for (uint32_t w = 0; w < sizeof(SkinnedVertex) / 4; ++w) {
      vdk::guest::At<be_u32>(vertex.address() + 4 * w) = 0;
    }
    // Position and normal share index p; only the texture coordinate uses t. A pair therefore
    // fixes the whole vertex, which is why comparing the two indices is enough.
    CopyWords(vertex.Field(&SkinnedVertex::position).address(), positions + 12 * p, 3);
    CopyWords(vertex.Field(&SkinnedVertex::normal).address(), normals + 12 * p, 3);
    CopyWords(vertex.Field(&SkinnedVertex::tex).address(), tex_coords + 8 * t, 2);
    // Must precede StoreInfluences, which writes only the slots that have a valid bone.
    for (uint32_t k = 0; k < kSkinInfluences; ++k) {
      vertex->weights[k] = kNoInfluence;
      vertex->spare[k] = kNoInfluence;
      vertex->bone_indices[k] = 0;
    }
    if (skin != 0) {
      const uint32_t influences = GetSkinInfluences(p, skin);
      if (influences != 0) StoreInfluences(vertex, influences);
    }
    // pairs[n] has to describe vertices[n], because the index FindIndexPair returns is used as the
    // vertex number. Pairs (0,0) (1,1) (2,2) (2,2) (1,1) (3,3) give remap 0 1 2 2 1 3 and a vertex
    // count of 4.
    CornerIndexPair& pair = pairs[static_cast<int32_t>(n)];
    pair.position_index = p;
    pair.tex_index = t;
    remap[static_cast<int32_t>(corner)] = static_cast<uint16_t>(n);
    ++n;
  }
  *vertex_count = n;
}

}  // namespace tavo::resource::mesh
