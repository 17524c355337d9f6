// SPDX-License-Identifier: MIT
/* libtarvex_blas: the BLAS routines behind most matrix products (dgemm, sgemm, dgemv, sgemv,
 * ddot, sdot, dsyrk, ssyrk) in CBLAS's and Fortran's conventions, with results defined to the
 * bit. Link a C program with -ltarvex_blas instead of another BLAS, or preload the library
 * (LD_PRELOAD=.../libtarvex_blas.so) under a program that already uses one: these sixteen
 * functions are replaced and every other routine stays the program's BLAS.
 *
 * The signatures, argument meanings, layouts, transpose flags, leading dimensions and increments
 * (negative ones included) are BLAS's. Results:
 *  - Each element s of op(A) op(B) is the library's product sum (LRMxN::Mul, tarvex/matrix_n.h):
 *    from +0.0, k increasing, every element widened to double, each product and each sum a
 *    separate IEEE double operation (never fused). Then t := alpha * s, then t := t + beta * c,
 *    both in double, and t is rounded once to the element type when stored. So alpha = 1,
 *    beta = 0 gives exactly the bits of LRMxN::Mul (RMxN::Mul for float) on contiguous copies.
 *  - float routines compute in double the same way (a double product of two widened floats is
 *    exact) and round once, on store.
 *  - beta = 0: C (y) is not read; a NaN or infinity there does not reach the result.
 *  - alpha = 0, or an empty inner dimension (K = 0 for gemm and syrk): the product is not formed
 *    and C := beta * C, each element rounded once; beta = 0 stores +0.0, beta = 1 leaves C
 *    as it is (not even read). gemv with M = 0 or N = 0 leaves y as it is, as BLAS does.
 *  - gemv is LRMxN::MapCol (op(A) = A, row-major terms) or MapRow, dot is LRN::Dot, both with
 *    the same alpha/beta step; sdot is the double sum of the widened floats, rounded once.
 *  - syrk computes for the referenced triangle of C the sums gemm computes for A times its
 *    transpose (element (i, j): the sum over k of op(A)[i][k] * op(A)[j][k]); the other
 *    triangle is neither read nor written.
 *  - Every NaN the arithmetic produces is the positive quiet NaN without payload.
 *  - The bits are the same for every thread count and kernel target (TARVEX_NUM_THREADS,
 *    TARVEX_TARGET) and on every CPU; the work runs on libtarvex's threads.
 * Illegal arguments are reported on standard error as BLAS's xerbla does,
 * " ** On entry to cblas_dgemm parameter number 9 had an illegal value" (CBLAS numbering,
 * Order being 1) or "... DGEMM parameter number 8 ..." (Fortran numbering), and the call
 * returns without writing anything. No memory for the packed operands is reported the same way,
 * as "... could not allocate ...".
 *
 * Operands that are not a dense row-major block of doubles (transposed, padded, float) are copied
 * into one; the copies' memory is kept per calling thread for the next call (beyond 32 MiB a
 * buffer, only while calls keep using a quarter of it or more) and freed when the thread ends.
 *
 * This header is an alternative to <cblas.h>: include one of the two.
 */
#ifndef TARVEX_BLAS_H_
#define TARVEX_BLAS_H_

#if defined(__GNUC__) || defined(__clang__)
#define TARVEX_BLAS_API __attribute__((visibility("default")))
#else
#define TARVEX_BLAS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* CBLAS's enumerations, with CBLAS's values. The storage order of a matrix. */
typedef enum CBLAS_ORDER { CblasRowMajor = 101, CblasColMajor = 102 } CBLAS_ORDER;
/* Whether an operand is used as it is or transposed. */
typedef enum CBLAS_TRANSPOSE {
  CblasNoTrans = 111,
  CblasTrans = 112,
  CblasConjTrans = 113 /* the same as CblasTrans for real matrices */
} CBLAS_TRANSPOSE;
/* Which triangle of C syrk refers to. */
typedef enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 } CBLAS_UPLO;
/* CBLAS's newer name for CBLAS_ORDER. */
typedef CBLAS_ORDER CBLAS_LAYOUT;

/* C := alpha op(A) op(B) + beta C; op(A) is M x K, op(B) K x N, C M x N. */
TARVEX_BLAS_API void cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans_a,
                                 CBLAS_TRANSPOSE trans_b, int m, int n, int k, double alpha,
                                 const double* a, int lda, const double* b, int ldb, double beta,
                                 double* c, int ldc);
/* cblas_dgemm over float, computed in double and rounded once. */
TARVEX_BLAS_API void cblas_sgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans_a,
                                 CBLAS_TRANSPOSE trans_b, int m, int n, int k, float alpha,
                                 const float* a, int lda, const float* b, int ldb, float beta,
                                 float* c, int ldc);
/* y := alpha op(A) x + beta y; A is M x N. */
TARVEX_BLAS_API void cblas_dgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans, int m, int n,
                                 double alpha, const double* a, int lda, const double* x,
                                 int incx, double beta, double* y, int incy);
/* cblas_dgemv over float, computed in double and rounded once. */
TARVEX_BLAS_API void cblas_sgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE trans, int m, int n,
                                 float alpha, const float* a, int lda, const float* x, int incx,
                                 float beta, float* y, int incy);
/* The sum of x[i] y[i] over n elements; 0 for n <= 0. */
TARVEX_BLAS_API double cblas_ddot(int n, const double* x, int incx, const double* y, int incy);
/* cblas_ddot over float: the double sum, rounded once. */
TARVEX_BLAS_API float cblas_sdot(int n, const float* x, int incx, const float* y, int incy);
/* One triangle of C := alpha op(A) op(A)^T + beta C; op(A) is N x K (A itself for NoTrans). */
TARVEX_BLAS_API void cblas_dsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans,
                                 int n, int k, double alpha, const double* a, int lda,
                                 double beta, double* c, int ldc);
/* cblas_dsyrk over float, computed in double and rounded once. */
TARVEX_BLAS_API void cblas_ssyrk(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans,
                                 int n, int k, float alpha, const float* a, int lda, float beta,
                                 float* c, int ldc);

/* The Fortran routines: column-major, every argument by address, flags as characters ('N',
 * 'T', 'C'; 'U', 'L'; either case). Only the first character of a flag is read, so the hidden
 * lengths a Fortran caller passes after the last argument are harmless.
 * DGEMM: C := alpha op(A) op(B) + beta C. */
TARVEX_BLAS_API void dgemm_(const char* trans_a, const char* trans_b, const int* m, const int* n,
                            const int* k, const double* alpha, const double* a, const int* lda,
                            const double* b, const int* ldb, const double* beta, double* c,
                            const int* ldc);
/* SGEMM: dgemm_ over float. */
TARVEX_BLAS_API void sgemm_(const char* trans_a, const char* trans_b, const int* m, const int* n,
                            const int* k, const float* alpha, const float* a, const int* lda,
                            const float* b, const int* ldb, const float* beta, float* c,
                            const int* ldc);
/* DGEMV: y := alpha op(A) x + beta y, column-major. */
TARVEX_BLAS_API void dgemv_(const char* trans, const int* m, const int* n, const double* alpha,
                            const double* a, const int* lda, const double* x, const int* incx,
                            const double* beta, double* y, const int* incy);
/* SGEMV: dgemv_ over float. */
TARVEX_BLAS_API void sgemv_(const char* trans, const int* m, const int* n, const float* alpha,
                            const float* a, const int* lda, const float* x, const int* incx,
                            const float* beta, float* y, const int* incy);
/* DDOT: the sum of x[i] y[i]. */
TARVEX_BLAS_API double ddot_(const int* n, const double* x, const int* incx, const double* y,
                             const int* incy);
/* SDOT: ddot_ over float, rounded once. */
TARVEX_BLAS_API float sdot_(const int* n, const float* x, const int* incx, const float* y,
                            const int* incy);
/* DSYRK: one triangle of C := alpha op(A) op(A)^T + beta C, column-major. */
TARVEX_BLAS_API void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k,
                            const double* alpha, const double* a, const int* lda,
                            const double* beta, double* c, const int* ldc);
/* SSYRK: dsyrk_ over float. */
TARVEX_BLAS_API void ssyrk_(const char* uplo, const char* trans, const int* n, const int* k,
                            const float* alpha, const float* a, const int* lda,
                            const float* beta, float* c, const int* ldc);

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_BLAS_H_ */
