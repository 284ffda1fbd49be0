// Object variables for the interpreter tests: a variable type table laid out with the real read
// and write handlers, and the owner's variable block, model and descriptors.
#pragma once

#include <cstdint>

#include "script/interpreter/interpreter_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {

// The variable type table and the layout the tests plant.
constexpr uint32_t kTypeTable = 0x8283C280;
constexpr uint32_t kBlock = 0x82960000;        // the holder's variable block (12 bytes)
constexpr uint32_t kModelCell = 0x82960100;    // the word holding the model
constexpr uint32_t kModel = 0x82960200;        // 16 bytes
constexpr uint32_t kDescriptors = 0x82960300;  // 16 bytes each
constexpr uint32_t kStorage = 0x82961000;
constexpr uint32_t kStorageSize = 0x100;
constexpr uint32_t kItems = 0x82962000;        // item arrays of list variables
constexpr uint32_t kOtherHandle = 0x82963000;  // a second object: handle, object, descriptor
constexpr uint32_t kOtherObject = 0x82963100;
constexpr uint32_t kOtherDescriptor = 0x82963200;
constexpr uint32_t kBadVariable = 78;

// Handlers by variable type as the tests lay the table out (read, write).
struct TypeRow {
  uint32_t type;
  uint32_t read;
  uint32_t write;
};
constexpr TypeRow kTypes[] = {
    {0, 0x82268108, 0x82268510},   // signed byte
    {1, 0x82268148, 0x82268558},   // unsigned byte
    {2, 0x82268128, 0x822685A0},   // signed byte (second entries)
    {3, 0x82268160, 0x822685E8},   // signed 16-bit
    {4, 0x82268180, 0x82268630},   // unsigned 16-bit
    {5, 0x82268198, 0x82268678},   // word
    {6, 0x82267F60, 0x822682F8},   // float
    {7, 0x822681B0, 0x822686C0},   // word (second entries)
    {8, 0x82268018, 0x82268438},   // vector
    {9, 0x822680F0, 0x822684C0},   // list
    {10, 0x82268820, 0x82268338},  // object
    {11, 0x822680D0, 0x82268390},  // text id
    {12, 0x822681C8, 0x822683A8},  // pointer
    {13, 0x82267F78, 0x82268420},  // reference 25
    {14, 0x82268048, 0x82268708},  // reference 44
    {24, 0x82268738, 0x82268220},  // array of 4-byte elements
    {26, 0x82268738, 0x82268220},  // array of vectors
};

// The variable type table and the holder's variable block, model and storage planted over any
// interpreter test.
template <class Base>
class WithOwnerVariables : public Base {
 protected:
  void PlantOwnerVariables() {
    for (const TypeRow& row : kTypes) {
      this->PlantU32(kTypeTable + 12 * row.type, 0);
      this->PlantU32(kTypeTable + 12 * row.type + 4, row.read);
      this->PlantU32(kTypeTable + 12 * row.type + 8, row.write);
    }
    this->PlantU32(kHolder + 12, kBlock);
    this->PlantU32(kBlock + 0, kModelCell);
    this->PlantU32(kBlock + 8, kStorage);
    this->LiveVariables(kBlock, kStorage, kStorageSize);
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kList, kItems, 0x1000);
    this->PlantU32(kModelCell, kModel);
    this->PlantU32(kModel + 4, kDescriptors);
    this->PlantU32(kModel + 8, kStorageSize);
    this->PlantU8(kModel + 12, 0);
    this->PlantFloat(0x82015158, -2147483648.0f);  // the integer conversion's bounds
    this->PlantFloat(0x8201515C, 2147483648.0f);
  }
};

class ScriptVariablesTest : public WithOwnerVariables<ScriptInterpreterTest> {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantOwnerVariables();
  }

  // Describes variable n (and raises the model's count to cover it).
  void Describe(uint32_t n, uint32_t offset, uint32_t type) {
    PlantU32(kDescriptors + 16 * n, offset);
    PlantU32(kDescriptors + 16 * n + 4, type);
    if (n + 1 > ReadU8(kModel + 12)) PlantU8(kModel + 12, static_cast<uint8_t>(n + 1));
  }

  uint32_t Load(uint32_t n, uint32_t element = 0) {
    return tavo::script::interpreter::kLoadHandleVariable(n, element, kOwner, kValue);
  }
  uint32_t Store(uint32_t n, uint32_t element = 0) {
    return tavo::script::interpreter::kStoreHandleVariable(n, element, kOwner, kValue);
  }
};

}  // namespace tavo::test::script
