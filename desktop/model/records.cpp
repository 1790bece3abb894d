// The records are plain data; figure textures live in desktop/platform/textures.cpp.
#include "desktop/model/records.h"
