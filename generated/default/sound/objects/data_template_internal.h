// What the data template's files share.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/objects/data_template_records.h"

namespace tavo::sound::objects {

using DataTemplatePtr = vdk::GuestPtr<SoundDataTemplate>;

// Data offset + data length (modulo 2^32), 0 when the offset is -1.
uint32_t DataTemplateDataSize(DataTemplatePtr data_template);
// Appends a reference to the id's record; false when no node could be had (nothing changes).
bool DataTemplateAppendRef(DataTemplatePtr data_template, vdk::GuestPtr<framework::SoundId> id);

}  // namespace tavo::sound::objects
