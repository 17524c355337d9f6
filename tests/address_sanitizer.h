// SPDX-License-Identifier: MIT
// TARVEX_TEST_SANITIZED is defined where AddressSanitizer builds the test, whose allocator
// stands in for malloc's.
#ifndef TARVEX_TESTS_ADDRESS_SANITIZER_H_
#define TARVEX_TESTS_ADDRESS_SANITIZER_H_

#if defined(__SANITIZE_ADDRESS__)
#define TARVEX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_TEST_SANITIZED 1
#endif
#endif

#endif  // TARVEX_TESTS_ADDRESS_SANITIZER_H_
