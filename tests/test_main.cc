// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tarvex/fault.h"
#include "tarvex/kernel_target.h"

// The exit status that tells ctest a run was skipped.
constexpr int kSkipped = 77;

// --gtest_list_tests without the "# TypeParam = ..." and "# GetParam() = ..." comments: the
// typed and parameterized suites name their instances and values ("VectorArithmetic/RN"), and
// gtest_discover_tests, which reads the comments only after numbered names, would append the
// whole type or value (for a struct, its bytes) to every ctest name. With a filter, GoogleTest
// lists the tests itself.
bool ListTests() {
  if (!GTEST_FLAG_GET(list_tests) || GTEST_FLAG_GET(filter) != "*") return false;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    std::printf("%s.\n", suite.name());
    for (int j = 0; j < suite.total_test_count(); ++j) {
      std::printf("  %s\n", suite.GetTestInfo(j)->name());
    }
  }
  return true;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (ListTests()) return 0;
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
