#pragma once
// Whether this build runs under the address sanitizer: the long whole-game
// runs then shrink or skip, the sanitizer build being many times slower.

namespace fixtures {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace fixtures
