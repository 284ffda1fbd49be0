// WithHolderFactoryDouble<Base>: a fixture base that installs, right after the base's set-up, a
// holder factory double as the framework's factory. Its write puts the object's id low word as a
// u32 (0 for no object); its read takes a u32 and makes an id record holding it (none for 0), or,
// with takes_no_bytes_ set, takes nothing and makes a record holding 1 (an object a forged count
// can repeat at no cost). The records are of a planted class whose slot 0 counts the deletion and
// then runs the id record's own. Literal offsets: a factory's table +0 (slots 1 write, 2 read); an
// id record's id at +8 (low word +12); a holder's object +4.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/serialisation/streams/message_stream.h"

template <typename Base>
class WithHolderFactoryDouble : public Base {
 protected:
  static constexpr uint32_t kFactory = 0x82800400;
  static constexpr uint32_t kFactoryTable = 0x82800410;
  static constexpr uint32_t kObjectTable = 0x82800440;
  static constexpr uint32_t kFactoryValue = 0x82800500;
  static constexpr tavo::online::MethodGroup kGroup =
      tavo::online::MethodGroup::kCollectionsAndValues;
  static constexpr uint32_t kWriteDouble = tavo::online::MethodRun(53, kGroup).Address(48);
  static constexpr uint32_t kReadDouble = tavo::online::MethodRun(53, kGroup).Address(49);
  static constexpr uint32_t kDeleteDouble = tavo::online::MethodRun(53, kGroup).Address(50);

  void SetUp() override {
    Base::SetUp();
    InstallHolderFactoryDouble();
  }

  void InstallHolderFactoryDouble() {
    namespace pt = tavo::online::protocol_types;
    namespace ser = tavo::online::serialisation;
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kWriteDouble, [this](uint32_t, uint32_t message, uint32_t object) {
          this->PlantU32(kFactoryValue, object == 0 ? 0 : this->ReadU32(object + 12));
          ser::StreamWrite(message, kFactoryValue, 4, 1);
        });
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReadDouble, [this](uint32_t, uint32_t message, uint32_t out) {
          this->PlantU32(out, 0);
          this->PlantU32(kFactoryValue, 1);
          if (!takes_no_bytes_ && (!ser::StreamRead(message, kFactoryValue, 4, 1) ||
                                   this->ReadU32(kFactoryValue) == 0))
            return;
          const uint32_t record = tavo::online::core_runtime::FrameworkNew(16, 0, 0);
          if (record == 0) return;
          pt::ConstructIdValue(record);
          this->PlantU32(record, kObjectTable);
          this->PlantU32(record + 12, this->ReadU32(kFactoryValue));
          this->PlantU32(out, record);
          ++made_;
        });
    this->template RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kDeleteDouble, [](uint32_t record, uint32_t flags) {
          ++deleted_;
          return tavo::online::protocol_types::DeleteIdValue(record, flags);
        });
    for (uint32_t slot = 0; slot < 8; ++slot)
      this->PlantU32(kObjectTable + 4 * slot, this->ReadU32(pt::IdValueTable() + 4 * slot));
    this->PlantU32(kObjectTable, kDeleteDouble);
    this->PlantU32(kFactoryTable + 4, kWriteDouble);
    this->PlantU32(kFactoryTable + 8, kReadDouble);
    this->PlantU32(kFactory, kFactoryTable);
    this->PlantU32(pt::InstallDefaultHolderFactory(), kFactory);
    ASSERT_EQ(pt::HolderFactorySlot(), kFactory);
    made_ = 0;
    deleted_ = 0;
  }

  // The id an owning pointer's object holds (0 for none).
  uint32_t HeldId(uint32_t holder) const {
    const uint32_t object = tavo::online::protocol_types::OwnedObject(holder);
    return object == 0 ? 0 : this->ReadU32(object + 12);
  }
  // The objects the factory made that are not deleted.
  int LiveObjects() const { return made_ - deleted_; }

  bool takes_no_bytes_ = false;
  int made_ = 0;
  static inline int deleted_ = 0;
};
