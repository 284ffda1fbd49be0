// Guest records of the sound engine's output back end.
#pragma once
#include "sound/backend/image_words_records.h"
