// SPDX-License-Identifier: MIT
// Seeded random fill: the same seed gives the same elements, bit for bit, on every compiler,
// standard library and machine.
#include <cstdio>
#include <vector>

#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rn.h"

int main() {
  std::vector<double> uniform(4);
  tarvex::SeededRandom random(42);
  tarvex::LRN::URandom(uniform, random, -1.0, 1.0);  // one uniform draw per element
  std::vector<float> gaussian(4);
  tarvex::RN::NRandom(gaussian, random, 10.0, 2.0);  // mean 10, standard deviation 2

  std::printf("uniform in [-1, 1): %s\n", tarvex::LRN::ToText(uniform).c_str());
  std::printf("gaussian, mean 10, deviation 2: %s\n", tarvex::RN::ToText(gaussian).c_str());

  // A new source with the same seed repeats the sequence.
  std::vector<double> again(4);
  tarvex::SeededRandom same_seed(42);
  tarvex::LRN::URandom(again, same_seed, -1.0, 1.0);
  const bool repeated = again == uniform;
  std::printf("same seed, same elements: %s\n", repeated ? "yes" : "no");
  return repeated ? 0 : 1;
}
