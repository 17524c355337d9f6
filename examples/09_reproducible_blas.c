// SPDX-License-Identifier: MIT
/* A C program written for CBLAS (and one call in the Fortran convention), linked with
 * -ltarvex_blas instead of OpenBLAS: the same calls, now with results defined to the bit. It
 * checks each product against the sum that defines it, formed here one term at a time (compiled
 * with -ffp-contract=off, so never fused):
 *   cc -std=c11 -ffp-contract=off 09_reproducible_blas.c $(pkg-config --cflags --libs tarvex_blas)
 * An existing binary gets the same with LD_PRELOAD=<libdir>/libtarvex_blas.so, no rebuild. */
#include <stdio.h>
#include <string.h>

#include "tarvex/blas.h"

enum { M = 3, N = 4, K = 5 };

static int same_bits(double x, double y) { return memcmp(&x, &y, sizeof x) == 0; }

int main(void) {
  /* A is stored transposed (K x M, column-major), as a Fortran-ordered caller might hold it. */
  double at[K * M], b[K * N], c[M * N], c_fortran[M * N], x[N], y[M];
  for (int i = 0; i < K * M; ++i) at[i] = 1.0 / (i + 3);
  for (int i = 0; i < K * N; ++i) b[i] = (i % 7) - 2.5 + 1.0 / (i + 1);
  for (int i = 0; i < N; ++i) x[i] = 0.1 * (i + 1);

  /* C := A B, column-major (ld M); then y := 2 C x + 0 y. */
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, M, N, K, 1.0, at, K, b, K, 0.0, c, M);
  cblas_dgemv(CblasColMajor, CblasNoTrans, M, N, 2.0, c, M, x, 1, 0.0, y, 1);
  const double d = cblas_ddot(N, x, 1, x, 1);
  /* The same product through the Fortran symbol, as a Fortran program calls it: every argument
   * by address, column-major. */
  const int m = M, n = N, k = K;
  const double one = 1.0, zero = 0.0;
  dgemm_("T", "N", &m, &n, &k, &one, at, &k, b, &k, &zero, c_fortran, &m);

  int failures = 0;
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < N; ++j) {
      double s = 0.0; /* from +0.0, k increasing, each product and sum rounded on its own */
      for (int k = 0; k < K; ++k) s = s + at[k + i * K] * b[k + j * K];
      failures += !same_bits(c[i + j * M], s) + !same_bits(c_fortran[i + j * M], s);
    }
    double t = 0.0;
    for (int j = 0; j < N; ++j) t = t + c[i + j * M] * x[j];
    failures += !same_bits(y[i], 2.0 * t);
  }
  double s = 0.0;
  for (int j = 0; j < N; ++j) s = s + x[j] * x[j];
  failures += !same_bits(d, s);

  printf("C = A B:\n");
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < N; ++j) printf(" %22.17g", c[i + j * M]);
    printf("\n");
  }
  printf("y = 2 C x: %.17g %.17g %.17g; x.x = %.17g\n", y[0], y[1], y[2], d);
  printf("%s\n", failures == 0 ? "every element is its defined sum, bit for bit"
                               : "an element differs from its defined sum");
  return failures == 0 ? 0 : 1;
}
