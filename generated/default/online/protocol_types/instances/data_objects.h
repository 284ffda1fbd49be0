// The data object (DataObjectRecord, protocol_types_instance_records.h): the small value class the
// framework's block sets, protocol registrars and per-instance records derive from. Also
// `DataObjectBase`; the per-instance records' value `DataRecord` is `VariableValueRecord` too.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The base class: slot 0 DeleteDataObjectBase.
uint32_t DataObjectBaseTable();
// The plain derived value of the per-instance records (slot 0 its deleting destructor, which
// restores the base class as the base's does). Alias: VariableValueRecord's class.
uint32_t DataRecordTable();

// The base class, word 0, registered 0, next 0, flag the low byte of `flag`.
void ConstructDataObjectBase(uint32_t object, uint32_t flag);
// ConstructDataObjectBase(object, 1), then the DataRecord class.
void ConstructDataRecord(uint32_t object);
// The destructor body: the base class back.
void ResetDataObjectBase(uint32_t object);
// ResetDataObjectBase, then the object freed (FrameworkDelete) when bit 0 of `flags` is set.
// Returns the object.
uint32_t DeleteDataObjectBase(uint32_t object, uint32_t flags);
// The four fields of `other` into `object`, which keeps its class. Returns the object.
uint32_t AssignDataObjectBase(uint32_t object, uint32_t other);
// A copy built in place: `other`'s class and its four fields. Returns the object.
uint32_t CopyConstructDataObject(uint32_t object, uint32_t other);

}  // namespace tavo::online::protocol_types
