// What the motion, placement and component procedures share: the motion record of an object
// node, bounded by its size class.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/typed_values/motion_procedure_records.h"
#include "script/typed_values/node_transform_records.h"  // kMaxChildWalk

namespace tavo::script::typed_values {

using MotionRef = vdk::GuestPtr<MotionRecord>;

// The motion record of an object node: node +4 the game object, its +8 the cell, the cell's word
// the record; 0 when a link on the way is 0.
MotionRef MotionRecordOf(uint32_t node);

// True when the bytes [offset, offset + size) lie inside the record's size class (the code in
// the low bits of its second flag word). A record whose code names no class holds nothing, so an
// index a script picks never writes past the record the object has.
bool MotionHolds(MotionRef record, uint32_t offset, uint32_t size);


// Three raw words written unchanged (floats the procedures only move).
inline void StoreWords(vdk::GuestPtr<MotionWords3> to, uint32_t x, uint32_t y, uint32_t z) {
  to->x = x;
  to->y = y;
  to->z = z;
}

}  // namespace tavo::script::typed_values
