// The id-mapping module's registrar variable: a record-kind per-instance variable of its own class
// holding registrars of their own class, no array for one instance, every element a copy of the
// initial value once several instances are configured, one instance reset alone, and the
// registrar's set-up submitting the registrar blocks with the module's 3,244-byte block.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_block_sink_double.h"
#include "game/online_fixture.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/strings/instances/per_instance_variables.h"

namespace id_mapping_registrar_test {

namespace fw = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

// The variable: class, link, array at +8, current value at +12, initial value at +32 (20 bytes
// each: class, usage word, listed byte at +8, link at +12, flag byte at +16).
constexpr uint32_t kValues = 8, kCurrent = 12, kInitial = 32, kValueSize = 20;
constexpr uint32_t kSink = 0x82600000;
constexpr uint32_t kSinkClass = 0x82600100;  // slot 5 the accept double
constexpr uint32_t kAccept =
    tavo::online::MethodRun(51, tavo::online::MethodGroup::kHttp).Address(60);

class OnlineIdMappingRegistrarTest : public WithRecordingBlockSink<OnlineTest> {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineIdMappingRegistrarTest, OneInstanceKeepsNoArrayAndBothValuesAreRegistrars) {
  const uint32_t variable = pt::IdMappingRegistrarVariable();
  ASSERT_NE(variable, 0u);
  EXPECT_EQ(pt::IdMappingRegistrarVariable(), variable);  // made once
  EXPECT_EQ(ReadU32(variable), pt::IdMappingRegistrarVariableTable());
  EXPECT_NE(fw::GlobalRegistryIndexOf(variable), 0xFFFFu);
  EXPECT_EQ(ReadU32(variable + kValues), 0u);
  for (const uint32_t value : {variable + kCurrent, variable + kInitial}) {
    EXPECT_EQ(ReadU32(value), pt::IdMappingRegistrarTable());
    EXPECT_EQ(ReadU32(value + 4), 0u);
    EXPECT_EQ(ReadU8(value + 8), 0u);
    EXPECT_EQ(ReadU32(value + 12), 0u);
    EXPECT_EQ(ReadU8(value + 16), 1u);
  }
  EXPECT_EQ(pt::GetCurrentIdMappingRegistrar(), variable + kCurrent);
  pt::FreePerInstanceRecords(variable);  // nothing without an array
  EXPECT_EQ(ReadU32(variable + kValues), 0u);
}

TEST_F(OnlineIdMappingRegistrarTest, ThreeInstancesStartFromTheInitialValueAndResetAlone) {
  const uint32_t variable = pt::IdMappingRegistrarVariable();
  ASSERT_NE(variable, 0u);
  PlantU32(variable + kCurrent + 4, 9);  // the current value changed first
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t values = ReadU32(variable + kValues);
  ASSERT_NE(values, 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(values + kValueSize * i), pt::IdMappingRegistrarTable()) << i;
    EXPECT_EQ(ReadU32(values + kValueSize * i + 4), 0u) << i;
    EXPECT_EQ(ReadU8(values + kValueSize * i + 16), 1u) << i;
  }
  PlantU32(values + kValueSize * 1 + 4, 5);
  PlantU32(values + kValueSize * 2 + 4, 6);
  pt::ResetPerInstanceRecord(variable, 1);
  EXPECT_EQ(ReadU32(values + kValueSize * 1 + 4), 0u);
  EXPECT_EQ(ReadU32(values + kValueSize * 1), pt::IdMappingRegistrarTable());
  EXPECT_EQ(ReadU32(values + kValueSize * 2 + 4), 6u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(ReadU32(variable + kValues), 0u);
}

TEST_F(OnlineIdMappingRegistrarTest, TheFirstAcquisitionSubmitsTheRegistrarBlocks) {
  PlantRecordingBlockSink(kSink, kSinkClass, kAccept);
  const uint32_t registrar = pt::GetCurrentIdMappingRegistrar();
  ASSERT_NE(registrar, 0u);
  pt::AcquireDataObject(registrar);
  pt::AcquireDataObject(registrar);  // only the first use runs the set-up
  const uint32_t m = pt::IdMappingModuleBlock();
  EXPECT_EQ(submitted_, SetUpBlocks(m, 3244));
  EXPECT_EQ(ReadString(m, 8), "online f");
  EXPECT_EQ(ReadU8(m + 3244), 0u);
  DeleteRecordingBlockSink(kSink);
}

}  // namespace id_mapping_registrar_test
