// The file of the loaded object that holds an address, as the dynamic
// loader named it when it mapped the object.
#pragma once

#include <string>

namespace wexal::qmi {

// Empty when no loaded object holds the address. Found by the segment that
// holds it, not with dladdr, which also searches the object's whole symbol
// table for a name.
std::string LoadedObjectFile(const void* address);

}  // namespace wexal::qmi
