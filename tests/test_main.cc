#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tarvex/fault.h"
#include "tarvex/kernel_target.h"

// The exit status that tells ctest a run was skipped.
constexpr int kSkipped = 77;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A run on a forced target is worth something only if that target is the one in use.
  if (const char* forced = std::getenv("TARVEX_TARGET")) {
    const auto targets = tarvex::KernelTargets();
    if (std::find(targets.begin(), targets.end(), std::string_view(forced)) == targets.end()) {
      std::printf("target %s is not available on this CPU\n", forced);
      return kSkipped;
    }
    // The runs on targets below the best: the best one is the default run's.
    if (std::getenv("TARVEX_TEST_BELOW_BEST") != nullptr && targets.front() == forced) {
      std::printf("target %s is this CPU's best, which the default run tests\n", forced);
      return kSkipped;
    }
    if (tarvex::KernelTarget() != forced) {
      std::printf("TARVEX_TARGET=%s was not honoured: running on %.*s\n", forced,
                  static_cast<int>(tarvex::KernelTarget().size()), tarvex::KernelTarget().data());
      return 1;
    }
  }
  tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);
  return RUN_ALL_TESTS();
}
