// The room viewer's user-visible texts, shared by the code and its tests.
#pragma once

namespace rain::messages {

// Water (Water.cpp).
inline constexpr const char* waterWindowPastColumns = "index out of bounds in waterlevel buffer.";

} // namespace rain::messages
