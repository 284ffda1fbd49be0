// The motion cell an object of kind 2 holds (its +8): the three words by which the object layer
// finds the object's motion record and the camera rig's pose. The records those words point at
// are camera_records.h's; this header only names them.
#pragma once

#include <vdk/guest/be.h>

namespace tavo::motion::camera {

struct MotionRecord;  // camera_records.h
struct CameraPose;    // camera_records.h

// Three words of the object record (its +8): the motion record, the camera pose and the kind of
// the last callback run.
struct MotionCell {
  vdk::be_u32 record;       // MotionRecord, 0: the object has no motion
  vdk::be_u32 camera_pose;  // CameraPose (the camera rig only)
  vdk::be_u32 last_kind;
};
VDK_RECORD_SIZE(MotionCell, 12);
VDK_RECORD_OFFSET(MotionCell, record, 0);
VDK_RECORD_OFFSET(MotionCell, camera_pose, 4);
VDK_RECORD_OFFSET(MotionCell, last_kind, 8);
using MotionBinding = MotionCell;

}  // namespace tavo::motion::camera
