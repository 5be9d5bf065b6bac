#pragma once

#include <optional>
#include <string>

namespace tessmora::drop {

// 128 bits from the system's random generator as 32 lower-case hex digits: a name that no page can guess.
// Nothing when the generator fails, so no weaker name is ever handed out.
std::optional<std::string> randomToken();

}  // namespace tessmora::drop
