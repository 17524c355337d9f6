// SPDX-License-Identifier: MIT
// A program outside the tarvex tree: both instances, and a fault thrown inside the library and
// caught here, which needs the exception's type information to cross the library boundary.
#include <cstdio>
#include <vector>

#include "tarvex/fault.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"

int main() {
  tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);
  std::vector<float> a = {3.0f, 4.0f};
  std::vector<double> b = {1.0, 2.0};
  const std::vector<double> c = {3.0, 4.0};
  bool ok = tarvex::RN::Norm(a) == 5.0 && tarvex::LRN::Dot(b, c) == 11.0;
  try {
    tarvex::LRN::Add(b, std::vector<double>{1.0});
    ok = false;
  } catch (const tarvex::Fault& fault) {
    ok = ok && fault.kind() == tarvex::FaultKind::AssertionFault &&
         fault.module().instance == "LRN" && b[0] == 1.0;
  }
  std::puts(ok ? "consumer: ok" : "consumer: wrong results");
  return ok ? 0 : 1;
}
