// SPDX-License-Identifier: MIT
// Export control: the library is built with hidden visibility; only declarations marked
// TARVEX_API are part of its binary interface; TARVEX_HIDDEN keeps private members of exported
// classes out of it.
#ifndef TARVEX_EXPORT_H_
#define TARVEX_EXPORT_H_

#if defined(TARVEX_BUILDING) && (defined(__GNUC__) || defined(__clang__))
#define TARVEX_API __attribute__((visibility("default")))
#define TARVEX_HIDDEN __attribute__((visibility("hidden")))
#else
#define TARVEX_API
#define TARVEX_HIDDEN
#endif

#endif  // TARVEX_EXPORT_H_
