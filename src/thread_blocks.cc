#include "thread_blocks.h"

#include <new>

namespace tarvex::detail {
namespace {

constexpr std::align_val_t kBlockAlignment{ThreadBlocks::kAlignment};

void Release(void* block) { ::operator delete[](block, kBlockAlignment); }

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
  void* block = ::operator new[](bytes_, kBlockAlignment, std::nothrow);
  if (block != nullptr && pthread_setspecific(key_, block) != 0) {
    Release(block);
    return nullptr;
  }
  return block;
}

}  // namespace tarvex::detail
