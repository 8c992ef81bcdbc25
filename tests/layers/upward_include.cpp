// Compiled against the radio layer's include tree, this must not build: the
// usage screen belongs to the front end, a layer above radio.
#include "frontend/usage.h"
