// Guest records of the sound engine's stored data objects.
#pragma once

#include "sound/objects/asset_template_records.h"
#include "sound/objects/data_template_records.h"
#include "sound/objects/emitter_template_records.h"
#include "sound/objects/localized_id_lists_records.h"
