// SPDX-License-Identifier: MIT
#include "thread_blocks.h"

#include <mutex>
#include <new>

namespace tarvex::detail {
namespace {

constexpr std::align_val_t kBlockAlignment{ThreadBlocks::kAlignment};

// Every block lies after a header that lists it among all the blocks of the process: a child
// of fork has only the thread that forked, and releases the blocks of the others, which it
// would otherwise keep unreachable until it ends.
struct Header {
  Header* next;
  Header* previous;
  pthread_t owner;
};
constexpr std::size_t kHeaderBytes =
    (sizeof(Header) + ThreadBlocks::kAlignment - 1) / ThreadBlocks::kAlignment *
    ThreadBlocks::kAlignment;

std::mutex blocks_mutex;
Header* first_block = nullptr;  // under blocks_mutex

Header* HeaderOf(void* block) {
  return reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - kHeaderBytes);
}

void Unlink(Header* header) {
  if (header->previous != nullptr) {
    header->previous->next = header->next;
  } else {
    first_block = header->next;
  }
  if (header->next != nullptr) header->next->previous = header->previous;
}

void Release(void* block) {
  if (block == nullptr) return;
  Header* header = HeaderOf(block);
  {
    const std::lock_guard lock(blocks_mutex);
    Unlink(header);
  }
  ::operator delete[](header, kBlockAlignment);
}

void* Allocate(std::size_t bytes) {
  void* memory = ::operator new[](kHeaderBytes + bytes, kBlockAlignment, std::nothrow);
  if (memory == nullptr) return nullptr;
  Header* header = static_cast<Header*>(memory);
  const std::lock_guard lock(blocks_mutex);
  *header = {first_block, nullptr, pthread_self()};
  if (first_block != nullptr) first_block->previous = header;
  first_block = header;
  return static_cast<unsigned char*>(memory) + kHeaderBytes;
}

// The list is held across fork, so that the child finds it whole.
void BeforeFork() { blocks_mutex.lock(); }
void AfterForkInParent() { blocks_mutex.unlock(); }
void AfterForkInChild() {
  for (Header* header = first_block; header != nullptr;) {
    Header* const next = header->next;
    if (!pthread_equal(header->owner, pthread_self())) {
      Unlink(header);
      ::operator delete[](header, kBlockAlignment);
    }
    header = next;
  }
  blocks_mutex.unlock();
}

// Without these a child keeps its parent's blocks: memory, not a fault.
[[maybe_unused]] const bool forks_handled =
    pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild) == 0;

}  // namespace

ThreadBlocks::ThreadBlocks(std::size_t bytes) noexcept : bytes_(bytes) {
  has_key_.store(pthread_key_create(&key_, &Release) == 0);
}

ThreadBlocks::~ThreadBlocks() {
  if (!has_key_.exchange(false)) return;
  Release(pthread_getspecific(key_));
  pthread_key_delete(key_);
}

void* ThreadBlocks::OfThisThread() const noexcept {
  if (!has_key_.load(std::memory_order_relaxed)) return nullptr;
  if (void* block = pthread_getspecific(key_)) return block;
  void* block = Allocate(bytes_);
  if (block != nullptr && pthread_setspecific(key_, block) != 0) {
    Release(block);
    return nullptr;
  }
  return block;
}

}  // namespace tarvex::detail
