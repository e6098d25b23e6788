#pragma once
// Whether this build runs under AddressSanitizer, whose allocator and shadow memory stand in for
// the C library's: a limit on the address space cannot be applied, and resident memory does not
// fall when lists are freed.
bool UnderAddressSanitizer();
