// libqmi hands values of the modem out through enum-typed pointers, and a
// modem may send a number no enumerator names. Loading such a number as
// the enum is undefined behaviour, so the value is stored, and read, as the
// enum's underlying integer; only libqmi writes it through the enum type.
#pragma once

#include <type_traits>

namespace wexal::qmi {

template <class Enum>
using EnumStorage = std::underlying_type_t<Enum>;

template <class Enum>
Enum* AsEnum(EnumStorage<Enum>* storage) {
    return reinterpret_cast<Enum*>(storage);
}

}  // namespace wexal::qmi
