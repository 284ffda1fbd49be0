// Guest records of the sound engine's typed values.
#pragma once
