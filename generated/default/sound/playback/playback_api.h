// The sound engine's playback objects: what other subsystems call.
#pragma once
