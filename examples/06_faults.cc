// SPDX-License-Identifier: MIT
// Faults: a call whose shapes do not fit is refused before it writes anything. The default hook
// prints one line and aborts; the throwing hook lets you catch a tarvex::Fault instead.
#include <cstdio>
#include <vector>

#include "tarvex/fault.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"

int main() {
  const tarvex::FaultHook previous = tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);

  std::vector<double> a = {1, 2, 3};
  const std::vector<double> b = {1, 2};
  bool caught = false;
  try {
    tarvex::LRN::Add(a, b);  // lengths 3 and 2
  } catch (const tarvex::Fault& fault) {
    // what() is the line the default hook would print.
    std::printf("caught: %s\n", fault.what());
    caught = fault.kind() == tarvex::FaultKind::AssertionFault && fault.module().instance == "LRN";
  }
  const bool unchanged = a == std::vector<double>{1, 2, 3};

  // A matrix without rows has no column count: SubscriptFault.
  bool no_rows = false;
  try {
    tarvex::LRMxN::NCols(tarvex::MatrixView<const double>(nullptr, 0, 3));
  } catch (const tarvex::Fault& fault) {
    std::printf("caught: %s (%s, line %u)\n", fault.what(), tarvex::ToString(fault.kind()).data(),
                fault.line());
    no_rows = fault.kind() == tarvex::FaultKind::SubscriptFault;
  }

  tarvex::SetFaultHook(previous);
  return caught && unchanged && no_rows ? 0 : 1;
}
