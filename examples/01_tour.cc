// SPDX-License-Identifier: MIT
// A short tour: vectors live in your own containers; tarvex computes on them in place.
#include <cstdio>
#include <iostream>
#include <vector>

#include "tarvex/fault.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rn.h"

int main() {
  // A violated precondition aborts by default, as an assertion would; this hook throws instead.
  tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);

  // Single-precision elements, double-precision arithmetic.
  std::vector<float> a = {3.0f, 4.0f};
  std::vector<float> b = {1.0f, -2.0f};
  std::printf("Norm(a) = %g, Dot(a, b) = %g\n", tarvex::RN::Norm(a), tarvex::RN::Dot(a, b));

  tarvex::RN::Mix(0.5, a, 2.0, b);  // a := 0.5 a + 2 b
  std::printf("after Mix: (%g, %g)\n", static_cast<double>(a[0]), static_cast<double>(a[1]));

  // Modify tells whether any stored element actually changed.
  std::vector<double> x = {1.0, 1.0};
  const std::vector<double> step = {1.0e-20, 0.0};
  std::printf("Modify changed x: %s\n", tarvex::LRN::Modify(x, 1.0, step) ? "yes" : "no");

  // Normalise, and split a vector into its parts along and across another.
  std::vector<double> d = {3.0, 4.0};
  const double norm = tarvex::LRN::Dir(d);
  std::printf("Dir: norm %g, direction (%.17g, %.17g)\n", norm, d[0], d[1]);

  std::vector<double> u = {3.0, 4.0};
  std::vector<double> v = {2.0, 0.0};
  std::printf("Sin(u, v) = %.17g\n", tarvex::LRN::Sin(u, v));
  tarvex::LRN::Decompose(u, v);
  std::printf("Decompose: across (%g, %g), along (%g, %g)\n", u[0], u[1], v[0], v[1]);

  // Printing: to any writer with your own brackets and formatter, or straight into a string.
  tarvex::StreamWriter out(std::cout);
  tarvex::RN::Print(out, a, "[", ", ", "]\n", tarvex::FormatElement);
  std::printf("ToText: %s\n", tarvex::LRN::ToText(u).c_str());

  // Matrices are row-major views of your own storage: here 2 x 2 over a std::vector.
  std::vector<double> m_storage = {1.0, 2.0, 3.0, 4.0};
  std::vector<double> r_storage(4);
  const tarvex::MatrixView m(m_storage, 2, 2);
  const tarvex::MatrixView r(r_storage, 2, 2);
  tarvex::LRMxN::Mul(m, m, r);  // r := m m
  std::printf("m m =\n%s\n", tarvex::LRMxN::ToText(r).c_str());
  // In place: upper triangular, and the product of the diagonal is det(m m) = 4.
  tarvex::LRMxN::Triangularize(r, false);
  std::printf("triangularized, det %.17g:\n", r_storage[0] * r_storage[3]);
  tarvex::LRMxN::Print(out, r, "", "\n", "\n", "", "  ", "", tarvex::FormatElement, true);

  // A mistake is a tarvex::Fault to catch, and nothing was written.
  const std::vector<float> before = a;
  bool caught = false;
  try {
    tarvex::RN::Add(a, std::vector<float>{1.0f, 2.0f, 3.0f});
  } catch (const tarvex::Fault& fault) {
    std::printf("caught: %s\n", fault.what());
    caught = a == before;
  }
  return caught ? 0 : 1;
}
