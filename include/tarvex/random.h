// SPDX-License-Identifier: MIT
// Random sources for URandom and NRandom: an interface with one draw per distribution and
// precision, and a ready, seedable generator.
#ifndef TARVEX_RANDOM_H_
#define TARVEX_RANDOM_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <cstdint>
#include <random>

#include "tarvex/export.h"

namespace tarvex {

// The caller's random source. The library only calls the draw of the fill's distribution and
// precision, once per element, and keeps no reference after the call; the source is the
// caller's to share or serialise. A draw may throw: the fill reports that as an AssertionFault
// instead of propagating it.
class TARVEX_API RandomSource {
 public:
  virtual ~RandomSource();
  // Uniform on [0, 1), at float precision: the draw of RN.URandom, which maps it to
  // [min, max) as (max - min) * u + min. Used as returned: a value outside [0, 1) gives an element
  // outside [min, max).
  virtual float UniformReal() = 0;
  // Uniform on [0, 1), at double precision: the draw of LRN.URandom, used as UniformReal's.
  virtual double UniformLongReal() = 0;
  // Normal with mean 0 and standard deviation 1, rounded to float: the draw of RN.NRandom,
  // which maps it to g * dev + avg. Used as returned.
  virtual float GaussianReal() = 0;
  // Normal with mean 0 and standard deviation 1, at double precision: the draw of LRN.NRandom.
  virtual double GaussianLongReal() = 0;
};

// A seedable generator whose sequence for a seed is the same on every platform, standard
// library and compiler:
//  - The engine is std::mt19937_64 seeded with `seed`; the standard fixes its output.
//  - UniformLongReal: the top 53 bits of one engine output times 2^-53, in [0, 1), exact.
//    UniformReal: the top 24 bits times 2^-24, in [0, 1), exact.
//  - GaussianLongReal: Marsaglia's polar method. u and v are 2 x - 1 for two uniform doubles x
//    (so exact multiples of 2^-52 in [-1, 1)); pairs with s = u^2 + v^2 >= 1 or s = 0 are
//    drawn again; then f = sqrt(-2 ln(s) / s), u f is returned and v f is kept for the next
//    Gaussian draw. GaussianReal is the next Gaussian double rounded to float, so both share
//    that kept value. Mean 0, standard deviation 1.
//  - ln is the library's own, written with IEEE additions, multiplications and divisions only
//    and compiled without contraction, so it is not the system's log: with sqrt, which IEEE
//    rounds correctly, every step is one correctly rounded operation.
// Limits: the values are reproducible on IEEE 754 binary64 hardware; the Gaussian draws compute
// in the default environment (round to nearest, no flush-to-zero) whatever the caller set. The
// ln is accurate to a few units in the last place, so the Gaussian values, while reproducible,
// are not those of any other polar implementation. Not for cryptography.
class TARVEX_API SeededRandom final : public RandomSource {
 public:
  // The sequence of `seed`: two sources with one seed give the same draws in the same order.
  explicit SeededRandom(std::uint64_t seed);

  // The four draws as listed above; each advances the one shared engine.
  float UniformReal() override;
  double UniformLongReal() override;
  float GaussianReal() override;
  double GaussianLongReal() override;

 private:
  std::mt19937_64 engine_;
  double kept_gaussian_ = 0.0;
  bool has_kept_gaussian_ = false;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_RANDOM_H_
