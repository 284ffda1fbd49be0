// Guest records of the sound engine's playback objects.
#pragma once
