// The clients VelWWANConnect grants, as the bits of its mask: the same
// bits over QMI (the clients the session allocates) and native MBIM (the
// services its operations stand for).
#pragma once

#include <cstdint>

namespace wexal::qmi {

constexpr uint32_t kClientDms = 1u << 0;
constexpr uint32_t kClientNas = 1u << 1;
constexpr uint32_t kClientUim = 1u << 2;

}  // namespace wexal::qmi
