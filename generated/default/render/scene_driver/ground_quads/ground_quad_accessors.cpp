// Field accessors of an object node, its game object and a volume node that only the image's
// tables reach: each takes one record and returns one value.
#include "render/scene_driver/ground_quads/ground_probe_internal.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver {

namespace {

// The record's first and second words.
uint32_t FirstWord(uint32_t record) {
  // The word is stored big-endian and is converted to a host value on reading. The record address
  // is not tested, here or in SecondWord, so callers must pass a real one.
  return *vdk::GuestPtr<vdk::be_u32>(record);
}
uint32_t SecondWord(uint32_t record) {
  // Index 1 counts words, so this reads at byte offset 4.
  return vdk::GuestPtr<vdk::be_u32>(record)[1];
}

}  // namespace

uint32_t GetFirstWord(uint32_t record) {
  vdk::guest::Enter<"GetFirstWord">();
  return FirstWord(record);
}

// Same result as GetFirstWord under a separate guest entry name, as is the C form.
uint32_t GetFirstWordB(uint32_t record) {
  vdk::guest::Enter<"GetFirstWordB">();
  return FirstWord(record);
}

uint32_t GetFirstWordC(uint32_t record) {
  vdk::guest::Enter<"GetFirstWordC">();
  return FirstWord(record);
}

uint32_t GetRecordSecondWord(uint32_t record) {
  vdk::guest::Enter<"GetRecordSecondWord">();
  return SecondWord(record);
}

uint32_t GetRecordSecondWordB(uint32_t record) {
  vdk::guest::Enter<"GetRecordSecondWordB">();
  return SecondWord(record);
}

uint32_t GetRecordSecondWordC(uint32_t record) {
  vdk::guest::Enter<"GetRecordSecondWordC">();
  return SecondWord(record);
}

// Returns the masked flag itself, not 0 or 1, so test it for nonzero.
uint32_t IsNodeMarked(uint32_t node) {
  vdk::guest::Enter<"IsNodeMarked">();
  return NodePtr(node)->flags & kNodeMarked;
}

float GetNodeAlpha(uint32_t node) {
  vdk::guest::Enter<"GetNodeAlpha">();
  return NodePtr(node)->opacity;
}

// Two reads in a row: the node's second word is taken as an address, and the first word found
// there is returned. Unlike DrawInfoOf, it has no test for a missing record.
uint32_t GetNodeDrawInfo(uint32_t node) {
  vdk::guest::Enter<"GetNodeDrawInfo">();
  return FirstWord(SecondWord(node));
}

// VolumeOf gives a 0 pointer for node 0, which is then read through, so the volume node must
// exist.
uint32_t GetVolumeGroupHead(uint32_t volume_node) {
  vdk::guest::Enter<"GetVolumeGroupHead">();
  return VolumeOf(volume_node)->group.head.get().address();
}

uint32_t GetVolumeGroupCount(uint32_t volume_node) {
  vdk::guest::Enter<"GetVolumeGroupCount">();
  return VolumeOf(volume_node)->group.count;
}

// The node needs a game object with an animation record, because DrawInfoOf returns 0 when either
// is missing and the field is read without a test. The same holds for GetGroundQuadMaterial.
uint32_t GetGroundQuadMode(uint32_t node) {
  vdk::guest::Enter<"GetGroundQuadMode">();
  return DrawInfoOf(NodePtr(node))->half_ec;
}

uint32_t GetGroundQuadMaterial(uint32_t node) {
  vdk::guest::Enter<"GetGroundQuadMaterial">();
  return DrawInfoOf(NodePtr(node))->word_dc;
}

}  // namespace tavo::render::scene_driver
