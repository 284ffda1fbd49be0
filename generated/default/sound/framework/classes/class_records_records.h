// SoundClassRecord: the run-time record that names, sizes, versions and creates each class. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::framework {

// One static record per serialisable class (also: SoundClassEntry). The class registry links the
// record through its embedded node: links at +4, key (the name) at +20, value (the record) at +24.
struct SoundClassRecord {
  vdk::be_u32 object_size;      // bytes the factory allocates for one object
  SoundTreeNode registry_node;  // written only by the class registry
  vdk::be_u32 registry_key;     // the class name (the same text as class_name)
  vdk::be_u32 registry_value;   // the record itself
  vdk::be_u32 class_name;       // zero-terminated static text, not owned
  vdk::be_u32 class_version;    // the format version objects of the class write
  vdk::be_u32 factory;          // creates a default object, or 0 (abstract class)
  vdk::be_u32 auxiliary;        // a one-argument function; 0 in every registration
  vdk::be_u32 parent;           // the parent class's record; 0 only for the root
};
VDK_RECORD_SIZE(SoundClassRecord, 48);
VDK_RECORD_OFFSET(SoundClassRecord, registry_node, 4);
VDK_RECORD_OFFSET(SoundClassRecord, registry_key, 20);
VDK_RECORD_OFFSET(SoundClassRecord, registry_value, 24);
VDK_RECORD_OFFSET(SoundClassRecord, class_name, 28);
VDK_RECORD_OFFSET(SoundClassRecord, class_version, 32);
VDK_RECORD_OFFSET(SoundClassRecord, factory, 36);
VDK_RECORD_OFFSET(SoundClassRecord, auxiliary, 40);
VDK_RECORD_OFFSET(SoundClassRecord, parent, 44);

}  // namespace tavo::sound::framework
