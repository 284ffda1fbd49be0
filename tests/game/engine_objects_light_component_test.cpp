// The light component's creation, attachment, saved values, renderer-light forwarders and the
// move into a volume's light list.
//   LightComponent (64 bytes): +0 placement, +1 node flag, +2 spin enabled, +3 pulse enabled,
//   +4 offset, +0x10 angles, +0x1C spin speed, +0x20 pulse step, +0x24 pulse maximum, +0x28
//   spin angle, +0x2C renderer light, +0x34 list node. GameObject: light at +0x1C. Node: +4
//   owner, +0x30 flags (bit 0x00020000 mirrors a node light's flag byte).
//   Doubles: renderer CreateLight 0x821E0D70, SetLightEnabled 0x821E0398, GetLightEnabledWord
//   0x821E03A8, GetLightRanges 0x821E04B8, SetLightRange 0x821E0440, SetLightConeAngles
//   0x821E04D0, GetLightConeAngles 0x821E0540, SetLightKind 0x821E0560, SetLightAreaVector
//   0x821E0620, SetLightColor 0x821E03C0, SaveLightState 0x821E01C8, DropLightState 0x821E0270;
//   saved values SaveByteValue 0x82219230, SaveWordValue 0x822192F0, twelve bytes 0x82219410,
//   DropSavedValue 0x822192F8; list nodes NewLightListNode 0x82284D28, UnlinkListNode
//   0x82285408, RelinkNodeToSharedList 0x82285490. Zero constant 0x82005390.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

// These addresses are pretend console memory. The renderer light and list node are handles that
// the doubles hand back and the tests compare; the other three are blocks whose fields the tests
// plant and read.
constexpr uint32_t kObject = 0x82A80000;
constexpr uint32_t kLight = 0x82A80100;
constexpr uint32_t kRenderLight = 0x82A80200;
constexpr uint32_t kListNode = 0x82A80400;
constexpr uint32_t kNode = 0x82A80500;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

// Every renderer and saved-value call is replaced by a double that appends a line to the log.
// Tests compare whole logs, so the order and number of calls are checked along with their
// arguments.
class ObjectLightComponent : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x82005390, -0.0f);  // the image's zero, signed so that its use shows
    using Pair = void(uint32_t, uint32_t);
    // The caller passes the address of the slot, not a light. The double stores the handle there,
    // so a component created through it ends up with kRenderLight at +0x2C.
    RegisterDouble<void(uint32_t, uint16_t)>(0x821E0D70, [this](uint32_t slot, uint16_t kind) {
      PlantU32(slot, kRenderLight);
      Log("create " + Hex(slot) + " " + std::to_string(kind));
    });
    RegisterDouble<Pair>(0x821E0398, [this](uint32_t l, uint32_t on) {
      Log("enable " + Hex(l) + " " + std::to_string(on));
    });
    // The answer goes out through a full 32-bit word at the address the caller gives. Tests change
    // light_on_ between calls to switch the light.
    RegisterDouble<Pair>(0x821E03A8, [this](uint32_t l, uint32_t word) {
      EXPECT_EQ(l, kRenderLight);
      PlantU32(word, light_on_);
    });
    // These ranges are fixed and do not follow what SetLightRange was given. A setter that changes
    // one range has to read the other here, so 6.5 in its log line proves that it did.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821E04B8, [this](uint32_t, uint32_t inner, uint32_t outer) {
          PlantFloat(inner, 1.0f);
          PlantFloat(outer, 6.5f);
        });
    RegisterDouble<void(uint32_t, float, float)>(0x821E0440, [this](uint32_t l, float a, float b) {
      Log("range " + Hex(l) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    RegisterDouble<void(uint32_t, float, float)>(0x821E04D0, [this](uint32_t l, float a, float b) {
      Log("cone " + Hex(l) + " " + std::to_string(a) + " " + std::to_string(b));
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821E0540, [this](uint32_t, uint32_t inner, uint32_t outer) {
          PlantFloat(inner, 0.25f);
          PlantFloat(outer, 0.75f);
        });
    RegisterDouble<void(uint32_t, uint16_t)>(0x821E0560, [this](uint32_t l, uint16_t k) {
      Log("kind " + Hex(l) + " " + std::to_string(k));
    });
    RegisterDouble<void(uint32_t, float, float, float)>(
        0x821E0620, [this](uint32_t l, float x, float y, float z) {
          Log("area " + Hex(l) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(z));
        });
    // The colour arrives as the address of four consecutive floats. They are read during the call,
    // as the caller's storage need not outlive it.
    RegisterDouble<Pair>(0x821E03C0, [this](uint32_t l, uint32_t c) {
      Log("colour " + Hex(l) + " " + std::to_string(ReadFloat(c)) + " " +
          std::to_string(ReadFloat(c + 4)) + " " + std::to_string(ReadFloat(c + 8)) + " " +
          std::to_string(ReadFloat(c + 12)));
    });
    RegisterDouble<Pair>(0x821E01C8, [this](uint32_t l, uint32_t tag) {
      Log("save light " + Hex(l) + " " + std::to_string(tag));
    });
    RegisterDouble<Pair>(0x821E0270, [this](uint32_t l, uint32_t tag) {
      Log("drop light " + Hex(l) + " " + std::to_string(tag));
    });
    // Builds a double that logs the field's offset in hex instead of its address. With base_ at
    // kLight, a call for kLight + 0x10 with tag 50 gives "vector +10 50". base_ is read when the
    // double runs, so a test may move it after SetUp.
    const auto saved = [this](const char* what) {
      return [this, what](uint32_t a, uint32_t tag) {
        Log(std::string(what) + " +" + Hex(a - base_) + " " + std::to_string(tag));
        return 1u;
      };
    };
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82219230, saved("byte"));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822192F0, saved("word"));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82219410, saved("vector"));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822192F8, saved("drop"));
    RegisterDouble<uint32_t()>(0x82284D28, [] { return kListNode; });
    RegisterDouble<void(uint32_t)>(0x82285408, [this](uint32_t n) { Log("unlink " + Hex(n)); });
    RegisterDouble<Pair>(
        0x82285490, [this](uint32_t v, uint32_t n) { Log("relink " + Hex(v) + " " + Hex(n)); });
    // Only the error code is logged; the other seven arguments are ignored here.
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t, uint8_t, uint32_t, uint16_t code, uint32_t, uint32_t, uint32_t,
                           uint32_t) { Log("error " + std::to_string(code)); });
    RegisterDouble<void(uint32_t)>(0x82296400, [](uint32_t) {});
    // The component at kLight starts with a renderer light and a list node already in place. The
    // node differs from kListNode, which the allocating double returns, so a kept node can be told
    // from a new one.
    PlantU32(kLight + 0x2C, kRenderLight);
    PlantU32(kLight + 0x34, 0x82A80300);
    base_ = kLight;
  }
  void Log(std::string line) { log_.push_back(std::move(line)); }
  static LightPtr L() { return LightPtr(kLight); }

  std::vector<std::string> log_;
  // The address that logged field offsets are counted from. It must point at the component in use
  // before any value is saved or dropped.
  uint32_t base_ = 0;
  uint32_t light_on_ = 1;
};

// The order is that of the calls, not of the offsets, and the comparison depends on it. Offsets
// are upper-case hex without a prefix, while the tag 50 is decimal. The renderer light at +0x2C is
// absent because it is saved through its own call.
const std::vector<std::string> kSavedFields = {
    "vector +4 50", "vector +10 50", "byte +3 50", "word +20 50", "word +24 50",
    "byte +0 50",   "byte +1 50",    "byte +2 50", "word +1C 50", "word +28 50"};

TEST_F(ObjectLightComponent, AttachingCreatesAndRegistersTheComponent) {
  // This has to be set before attaching, because the offsets are worked out while the component is
  // being saved. The ASSERT below confirms the guess; if it were wrong, every logged offset would
  // be wrong too.
  base_ = next_;  // the block the test allocator gives next
  kAttachLightComponent(ObjectPtr(kObject));
  const uint32_t light = ReadU32(kObject + 0x1C);
  ASSERT_EQ(light, base_);
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{64, 0}}));
  // Raw bits are compared because -0.0f equals 0.0f as a float. 0x80000000 can only match the
  // planted constant, whereas the angle at +0x10 must be a plain zero word.
  EXPECT_EQ(ReadU32(light + 0x28), 0x80000000u);  // the spin angle and the offset: the zero
  for (uint32_t i = 4; i <= 0x0C; i += 4)
    EXPECT_EQ(ReadU32(light + i), 0x80000000u);
  EXPECT_EQ(ReadU32(light + 0x10), 0u);
  EXPECT_EQ(ReadU32(light + 0x2C), kRenderLight);
  EXPECT_EQ(ReadU32(light + 0x34), kListNode);
  // The renderer light is created with kind 1 before its state is saved, since saving needs the
  // handle that creation stores. The ten component fields follow.
  std::vector<std::string> expected = {"create " + Hex(light + 0x2C) + " 1",
                                       "save light " + Hex(kRenderLight) + " 50"};
  expected.insert(expected.end(), kSavedFields.begin(), kSavedFields.end());
  EXPECT_EQ(log_, expected);

  log_.clear();
  kAttachLightComponent(ObjectPtr(kObject));  // filled: reported, kept
  kAttachLightComponent(ObjectPtr(0));
  // Nothing but the two errors is logged, so neither refused call created a renderer light or
  // saved a value.
  EXPECT_EQ(log_, (std::vector<std::string>{"error 13", "error 14"}));
  EXPECT_EQ(ReadU32(kObject + 0x1C), light);
}

TEST_F(ObjectLightComponent, ARendererLightOfTheGivenKind) {
  kCreateComponentLight(L(), 4);
  EXPECT_EQ(log_, (std::vector<std::string>{"create " + Hex(kLight + 0x2C) + " 4"}));
}

TEST_F(ObjectLightComponent, CopyKeepsTheOwnLightAndListNode) {
  constexpr uint32_t kSource = 0x82A82000;
  constexpr uint32_t kSourceLight = 0x82A82100;
  PlantU32(kObject + 0x1C, kLight);
  PlantU32(kSource + 0x1C, kSourceLight);
  // Each word gets its own signalling NaN pattern, such as 0x7F800005 at +4. A copy that passed
  // through floating-point conversion could change these bits, so equality shows that words are
  // copied unchanged.
  for (uint32_t i = 0; i < 64; i += 4)
    PlantU32(kSourceLight + i, 0x7F800001u + i);  // NaN bits
  RegisterDouble<void(uint32_t, uint32_t)>(0x821E01B8, [this](uint32_t to, uint32_t from) {
    Log("settings " + Hex(to) + " " + Hex(from));
  });
  kCopyLightComponent(ObjectPtr(kObject), ObjectPtr(kSource));
  for (uint32_t i = 0; i < 64; i += 4) {
    SCOPED_TRACE(i);
    // Only two words are the target's own: the renderer light and the list node. Sharing either
    // would leave two components holding the same handle. All other words, the marker at +0x30
    // included, come from the source.
    const uint32_t expected = i == 0x2C ? kRenderLight : i == 0x34 ? 0x82A80300u : 0x7F800001u + i;
    EXPECT_EQ(ReadU32(kLight + i), expected);
  }
  // The renderer light's settings are copied by a separate call from the source's handle. That
  // handle is just the planted pattern at +0x2C, 0x7F800001 + 0x2C = 0x7F80002D.
  EXPECT_EQ(log_, (std::vector<std::string>{"settings " + Hex(kRenderLight) + " " +
                                            Hex(0x7F800001u + 0x2C)}));
}

TEST_F(ObjectLightComponent, DroppingAnObjectsLightChecksFirst) {
  PlantU32(kObject + 0x1C, kLight);
  kDropObjectLightState(ObjectPtr(kObject));
  // One line for the renderer light plus ten for the fields; the next test checks them one by one.
  EXPECT_EQ(log_.size(), 11u);
  EXPECT_EQ(log_.front(), "drop light " + Hex(kRenderLight) + " 50");
  log_.clear();
  kDropObjectLightState(ObjectPtr(0));
  PlantU32(kObject + 0x1C, 0);
  kDropObjectLightState(ObjectPtr(kObject));
  // A null object gives 14 and an object without a light gives 15. In both cases the call stops
  // before dropping anything.
  EXPECT_EQ(log_, (std::vector<std::string>{"error 14", "error 15"}));
}

TEST_F(ObjectLightComponent, DroppingRemovesTheSameFieldsInOrder) {
  kDropLightComponentState(L());
  std::vector<std::string> expected = {"drop light " + Hex(kRenderLight) + " 50"};
  // The same offsets in the same order as kSavedFields. Bytes, words and vectors are all dropped
  // through one function, so the lines carry no type. A field added to one list must be added to
  // the other.
  for (const char* offset : {"4", "10", "3", "20", "24", "0", "1", "2", "1C", "28"}) {
    expected.push_back(std::string("drop +") + offset + " 50");
  }
  EXPECT_EQ(log_, expected);
}

TEST_F(ObjectLightComponent, ForwardersReachTheRendererLight) {
  EXPECT_EQ(kIsLightOn(L()), 1);
  light_on_ = 0;
  EXPECT_EQ(kIsLightOn(L()), 0);
  EXPECT_EQ(kGetLightOuterRange(L()), 6.5f);
  const std::string l = Hex(kRenderLight);
  kSetLightInnerRange(L(), 2.0f);  // keeps the outer range
  kSetLightRanges(L(), 3.0f, 4.0f);
  kSetLightConeAngles(L(), 0.5f, 1.5f);
  // The double still answers 0.25 and 0.75, whatever the call above set. The kept outer angle is
  // therefore 0.75 and not 1.5, and the next call keeps 0.25 as the inner one.
  kSetLightInnerCone(L(), 0.125f);  // keeps the outer angle
  kSetLightOuterCone(L(), 2.0f);    // keeps the inner angle
  kSetLightAreaVector(L(), 1.0f, 2.0f, 3.0f);
  kSetLightKindOf(L(), 5);
  kSetLightEnabled(L(), 0);
  // The four separate floats reach the renderer as one block in memory, in the order given.
  kSetLightColorRGBA(L(), 0.25f, 0.5f, 0.75f, 1.0f);
  EXPECT_EQ(log_,
            (std::vector<std::string>{
                "range " + l + " 2.000000 6.500000", "range " + l + " 3.000000 4.000000",
                "cone " + l + " 0.500000 1.500000", "cone " + l + " 0.125000 0.750000",
                "cone " + l + " 0.250000 2.000000", "area " + l + " 1.000000 2.000000 3.000000",
                "kind " + l + " 5", "enable " + l + " 0",
                "colour " + l + " 0.250000 0.500000 0.750000 1.000000"}));
}

TEST_F(ObjectLightComponent, WorldLightsMoveToTheVolumesListNodeLightsMirrorTheirFlag) {
  PlantU32(kObject + 0x1C, kLight);
  PlantU32(kNode + 4, kObject);
  // The low bits 0x0101 are there to show that changing the mirrored bit leaves the other flags
  // alone.
  PlantU32(kNode + 0x30, 0x00020101u);
  // The node must leave its old list before it joins the volume's, so unlink comes first. The
  // node's flags stay as they were, since mirroring applies to node lights only.
  kRelinkLightToVolume(0x82A81000, NodePtr(kNode));  // placement 0: a world light
  EXPECT_EQ(log_, (std::vector<std::string>{"unlink 82A80300", "relink 82A81000 82A80300"}));
  EXPECT_EQ(ReadU32(kNode + 0x30), 0x00020101u);

  log_.clear();
  PlantU8(kLight, 1);  // a node light with flag byte 0: the bit cleared, no list touched
  kRelinkLightToVolume(0x82A81000, NodePtr(kNode));
  EXPECT_EQ(ReadU32(kNode + 0x30), 0x00000101u);
  // The flag byte counts as yes or no: 7 sets the single bit 0x00020000 and does not spill into
  // the bits above it.
  PlantU8(kLight + 1, 7);
  kRelinkLightToVolume(0x82A81000, NodePtr(kNode));
  EXPECT_EQ(ReadU32(kNode + 0x30), 0x00020101u);
  // The log was last cleared before both node-light calls, so this covers the two of them.
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace tavo::engine::objects
