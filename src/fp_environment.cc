#include "fp_environment.h"

namespace tarvex::detail {
namespace {

// The innermost guard on this thread that switched the environment; touched only when one does.
thread_local const DefaultEnvironment* innermost_switched = nullptr;

// `control` with the status flags the register holds now.
void WriteControl(FpRegister control) { WriteRegister((ReadRegister() & ~kControlBits) | control); }

}  // namespace

void DefaultEnvironment::Enter(FpRegister caller) {
  caller_ = caller & kControlBits;
  switched_ = true;
  enclosing_ = innermost_switched;
  innermost_switched = this;
  WriteRegister((caller & ~kControlBits) | kDefaultControl);
}

void DefaultEnvironment::Leave() {
  innermost_switched = enclosing_;
  WriteControl(caller_);
}

CallerEnvironment::CallerEnvironment() : switched_(innermost_switched) {
  if (switched_ == nullptr) return;
  innermost_switched = nullptr;
  WriteControl(switched_->caller_);
}

CallerEnvironment::~CallerEnvironment() {
  // The switching guard, still on the stack below, gives the caller its environment for good.
  innermost_switched = switched_;
}

}  // namespace tarvex::detail
