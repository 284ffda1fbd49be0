// Guest records of the sound engine's output back end.
#pragma once
