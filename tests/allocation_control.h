// SPDX-License-Identifier: MIT
// Replacement operator new and delete, every form, for the one test source of a binary that
// includes this header: they count allocations, and fail the next one, every one a thread
// makes while it refuses them, or every one of the other threads, on demand. The replacements
// allocate with malloc and free with free, which GCC cannot see pair up.
#ifndef TARVEX_TESTS_ALLOCATION_CONTROL_H_
#define TARVEX_TESTS_ALLOCATION_CONTROL_H_

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace tarvex::testing {

inline std::atomic<long> operator_new_calls{0};
inline std::atomic<bool> fail_next_allocation{false};
// While true, the thread's allocations fail; each one counted.
inline thread_local bool refuse_this_threads_allocations = false;
inline std::atomic<long> refused_allocations{0};

// While true, the allocations of every thread but those that set exempt_from_refusal fail,
// each one counted: threads started from then on find no memory for anything they keep.
inline std::atomic<bool> refuse_other_threads_allocations{false};
inline thread_local bool exempt_from_refusal = false;

// Whether this thread's allocations fail now, counting the one it asks for.
inline bool Refused() {
  if (!refuse_this_threads_allocations &&
      !(refuse_other_threads_allocations && !exempt_from_refusal)) {
    return false;
  }
  ++refused_allocations;
  return true;
}

inline void* CountedAllocation(std::size_t size, std::size_t alignment) {
  ++operator_new_calls;
  if (fail_next_allocation.exchange(false) || Refused()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

inline void* CountedOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = CountedAllocation(size, alignment)) return p;
  throw std::bad_alloc();
}

}  // namespace tarvex::testing

// clang-format off
void* operator new(std::size_t n) { return tarvex::testing::CountedOrThrow(n, 0); }
void* operator new[](std::size_t n) { return tarvex::testing::CountedOrThrow(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  return tarvex::testing::CountedOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return tarvex::testing::CountedOrThrow(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tarvex::testing::CountedAllocation(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return tarvex::testing::CountedAllocation(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return tarvex::testing::CountedAllocation(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return tarvex::testing::CountedAllocation(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
// clang-format on

#endif  // TARVEX_TESTS_ALLOCATION_CONTROL_H_
