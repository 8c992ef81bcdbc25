#include "answer.h"

namespace wexal::qmiemu {

void Answer::AddText(uint8_t type, const std::optional<std::string>& text) {
    if (text) Add(type, std::vector<uint8_t>(text->begin(), text->end()));
}

}  // namespace wexal::qmiemu
