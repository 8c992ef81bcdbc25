// Files the run writes for its user alone, the crash dumps and the report
// file: never opened through a symbolic link at the name, nor one another
// user may have planted in a folder on the way; a FIFO or device at the
// name is refused at once; in a folder others may write, no file another
// user owns or links to is replaced.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/posix/descriptor_output_file.h"

namespace wexal::platform {

// Creates the file, or empties the plain file at the name, by those rules.
// Null when it cannot be made so; *identity (when given) is the open file's.
std::unique_ptr<DescriptorOutputFile> CreateOwnOutputFile(const std::string& nativePath,
                                                          struct stat* identity = nullptr);

}  // namespace wexal::platform
