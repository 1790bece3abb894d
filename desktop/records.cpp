// The records are plain data; figure textures live in desktop/textures.cpp.
#include "desktop/records.h"
