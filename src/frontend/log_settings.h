// The settings record the tool starts its diagnostic log with.
#pragma once

#include "common/toolbox/toolboxdebug.h"

namespace wexal::frontend {

// Information level, call tracer and progress lines on, at most 5 MB a
// file, the executable's version in the banner.
TbdSettings WexalLogSettings();

}  // namespace wexal::frontend
