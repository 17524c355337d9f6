#include <gtest/gtest.h>

#include "tarvex/fault.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);
  return RUN_ALL_TESTS();
}
