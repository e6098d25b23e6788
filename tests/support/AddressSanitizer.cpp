/*
 * Detects AddressSanitizer from GCC's predefined macro or, failing that, Clang's __has_feature
 * check.
 */
#include "tests/support/AddressSanitizer.h"

bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
