// SPDX-License-Identifier: MIT
/* The C interface of libtarvex: every operation of the eight instances, the settings of threads
 * and kernel targets, and the floating-point scope, for C and for any language that calls C
 * (ctypes, cffi, Rust, Julia, ...). It computes exactly what the C++ interface computes, bit for
 * bit: each function forwards to the C++ operation of the same name, whose contract
 * (include/tarvex/vector_n.h, matrix_n.h, gauss_elim.h, solver.h, threads.h, kernel_target.h,
 * fp_scope.h) it keeps.
 *
 * Arguments:
 *  - A vector is a pointer and a length: `float* a, uint32_t a_len`.
 *  - A matrix is a pointer to M x N elements stored row after row, its row count and its column
 *    count: `float* m, uint32_t m_rows, uint32_t m_cols`. A row of a matrix is a vector. Each
 *    function of matrices has a twin, its name ending in `_strided`, that takes after each
 *    matrix's column count its row stride, `size_t m_stride`: the distance in elements from a
 *    row to the next (the leading dimension of BLAS), so that a block of a larger matrix or a
 *    numpy array whose rows are contiguous passes without a copy. A stride below the column
 *    count is an AssertionFault of the operation's instance; the plain function is its twin
 *    with each stride the column count.
 *  - A text is a tarvex_text: a pointer and a length, not necessarily NUL-terminated.
 *  - Writers, element formatters and random sources are C callbacks with a void* context, passed
 *    by pointer; a formatter pointer may be NULL (the default formatter), the others may not.
 *  - A value the operation computes is stored through its last argument, `result`, unless that
 *    is NULL. Nothing is stored there when the call fails.
 *  - NULL stands for an array or a text of no elements only. NULL data with a non-zero length, a
 *    NULL writer or random source, a NULL put_text, a NULL draw that a fill would call, a
 *    formatter whose `format` is NULL, or a NULL `text` of a to_text function is an
 *    AssertionFault of the operation's instance, before anything is read or written; its line
 *    is that of the check in src/c_api.cc, which all these faults share.
 *
 * Outcome: every function returns a tarvex_status. A violated precondition is a fault: the
 * operation stops at the check (as the C++ operation does: elements written before it keep their
 * values) and returns TARVEX_FAULT; tarvex_last_fault() then tells the calling thread which
 * instance, kind and code. Faults of C calls never unwind, never abort (unless the thread asked
 * for it with tarvex_set_abort_on_fault) and never reach the C++ fault hook (tarvex/fault.h),
 * which C++ code in the same process keeps as it installed it.
 *
 * Threads: the fault record and the abort setting belong to the calling thread. Calls on
 * different threads are independent, as long as no array is written by one while another reads
 * or writes it; a writer, formatter or random source shared between threads is serialised by its
 * users.
 */
#ifndef TARVEX_TARVEX_H_
#define TARVEX_TARVEX_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "tarvex/export.h"

/* Marks every function as throwing nothing when the header is read as C++. */
#ifdef __cplusplus
#define TARVEX_NOEXCEPT noexcept
extern "C" {
#else
#define TARVEX_NOEXCEPT
#endif

/* The outcome of a call. */
typedef enum tarvex_status {
  /* The operation ran to its end. */
  TARVEX_OK = 0,
  /* A precondition failed; tarvex_last_fault() describes it. */
  TARVEX_FAULT = 1,
  /* Printing only: the writer's put_text reported a failure; nothing was written after it. */
  TARVEX_WRITER_FAILURE = 2,
  /* Printing only: the writer's put_text reported that the thread was alerted. */
  TARVEX_THREAD_ALERTED = 3,
  /* No memory for the text a to_text function returns, or to describe a fault. */
  TARVEX_NO_MEMORY = 4
} tarvex_status;

/* The values of the C++ tarvex::FaultKind: the low 4 bits of a fault code. */
typedef enum tarvex_fault_kind {
  TARVEX_ASSERTION_FAULT = 0, /* an asserted precondition is false */
  TARVEX_RANGE_FAULT = 1,     /* a value lies outside the range of its type */
  TARVEX_SUBSCRIPT_FAULT = 2  /* an index lies outside an array, or a matrix has no rows */
} tarvex_fault_kind;

/* The instance a fault is reported for. */
typedef enum tarvex_instance {
  TARVEX_RN = 0,                   /* vectors of float */
  TARVEX_LRN = 1,                  /* vectors of double */
  TARVEX_RMXN = 2,                 /* matrices of float */
  TARVEX_LRMXN = 3,                /* matrices of double */
  TARVEX_GAUSS_ELIM_REAL = 4,      /* elimination over float */
  TARVEX_GAUSS_ELIM_LONG_REAL = 5, /* elimination over double */
  TARVEX_SOLVER_REAL = 6,          /* linear systems over float */
  TARVEX_SOLVER_LONG_REAL = 7      /* linear systems over double */
} tarvex_instance;

/* What became of a system, as the C++ tarvex::SolveStatus (tarvex/solver.h). */
typedef enum tarvex_solve_status {
  /* Every pivot is non-zero and every element of the solution is finite. */
  TARVEX_SOLVED = 0,
  /* The system holds an infinity or a NaN; nothing was written. */
  TARVEX_NOT_FINITE = 1,
  /* A pivot is zero; the storage holds the eliminated system. */
  TARVEX_SINGULAR = 2,
  /* An element of the triangular form or of the solution left the range of the element type. */
  TARVEX_OVERFLOW = 3
} tarvex_solve_status;

/* A text: `length` bytes from `data`. */
typedef struct tarvex_text {
  const char* data; /* the first byte; NULL only when length is 0 */
  size_t length;    /* the number of bytes */
} tarvex_text;

/* The fault of the calling thread's last call of an operation. The texts live as long as the
 * library; `message` ("tarvex: AssertionFault in LRN.Add: ...", NUL-terminated, at most 511
 * characters) until that thread's next call of an operation. */
typedef struct tarvex_fault {
  tarvex_instance instance;   /* the instance the fault is reported for */
  tarvex_fault_kind kind;     /* what the failed check found */
  uint32_t code;              /* line * 16 + kind */
  uint32_t line;              /* of the failed check in the generic source, or in src/c_api.cc */
  tarvex_text instance_name;  /* "RN", "LRMxN", "SolverReal", ... */
  tarvex_text source;         /* the source that instantiates it: "src/rn.cc", ... */
  tarvex_text generic_source; /* the generic source of the line: "src/vector_n-inl.h", ... */
  const char* message;        /* the C++ Fault::what() */
} tarvex_fault;

/* A text sink. put_text returns 0 when it wrote the text, TARVEX_THREAD_ALERTED when the thread
 * was alerted, and any other value when it failed (TARVEX_WRITER_FAILURE). */
typedef struct tarvex_writer {
  void* context;                                                   /* passed to put_text */
  int (*put_text)(void* context, const char* text, size_t length); /* writes one text */
} tarvex_writer;

/* Element formatters, one per precision, called with the element exactly as stored. `format`
 * sets *text to the element's text, which must stay valid until the formatter is called again
 * or the printing call returns, and returns 0; any other value is a failure, which the printing
 * call reports as an AssertionFault. A NULL formatter argument means the default one (the
 * shortest text that reads back to the same value, as tarvex::FormatElement). */
typedef struct tarvex_format_real {
  void* context;                                                  /* passed to format */
  int (*format)(void* context, float element, tarvex_text* text); /* formats one element */
} tarvex_format_real;

/* The formatter of double elements, as tarvex_format_real. */
typedef struct tarvex_format_long_real {
  void* context;                                                   /* passed to format */
  int (*format)(void* context, double element, tarvex_text* text); /* formats one element */
} tarvex_format_long_real;

/* A random source: one draw per distribution and precision, each storing its value and
 * returning 0; any other value is a failure, which the fill reports as an AssertionFault. */
typedef struct tarvex_random_source {
  void* context;                                           /* passed to each draw */
  int (*uniform_real)(void* context, float* value);        /* in [0, 1), for RN.URandom */
  int (*uniform_long_real)(void* context, double* value);  /* in [0, 1), for LRN.URandom */
  int (*gaussian_real)(void* context, float* value);       /* mean 0, deviation 1: RN.NRandom */
  int (*gaussian_long_real)(void* context, double* value); /* the same, for LRN.NRandom */
} tarvex_random_source;

/* The fault of the calling thread's last call of an operation: true and *fault filled in (unless
 * NULL) if that call returned TARVEX_FAULT, false otherwise. */
TARVEX_API bool tarvex_last_fault(tarvex_fault* fault) TARVEX_NOEXCEPT;

/* On the calling thread, a fault of a C call prints the fault's line on standard error and
 * aborts the process when `enabled` is true, and is returned as TARVEX_FAULT when it is false
 * (the default). Returns the previous setting. */
TARVEX_API bool tarvex_set_abort_on_fault(bool enabled) TARVEX_NOEXCEPT;

/* Releases a text returned by a to_text function; NULL is ignored. */
TARVEX_API void tarvex_free_text(char* text) TARVEX_NOEXCEPT;

/* tarvex::SeededRandom: the same sequence for a seed on every platform (tarvex/random.h). */

/* A seeded source of random draws, opaque. */
typedef struct tarvex_seeded_random tarvex_seeded_random;

/* A new tarvex::SeededRandom(seed), for tarvex_seeded_random_destroy; NULL when there is no
 * memory. */
TARVEX_API tarvex_seeded_random* tarvex_seeded_random_create(uint64_t seed) TARVEX_NOEXCEPT;
/* Releases a source tarvex_seeded_random_create made; NULL is ignored. */
TARVEX_API void tarvex_seeded_random_destroy(tarvex_seeded_random* random) TARVEX_NOEXCEPT;
/* A source that draws from `random`, valid while `random` is. */
TARVEX_API tarvex_random_source tarvex_seeded_random_source(tarvex_seeded_random* random)
    TARVEX_NOEXCEPT;

/* RN: vectors of float. */

/* RN.Dim: *result := N, the length of a. */
TARVEX_API tarvex_status tarvex_rn_dim(const float* a, uint32_t a_len,
                                       uint32_t* result) TARVEX_NOEXCEPT;
/* RN.Fill: a[k] := x rounded, for every k. */
TARVEX_API tarvex_status tarvex_rn_fill(float* a, uint32_t a_len, double x) TARVEX_NOEXCEPT;
/* RN.Axis: zeroes a, then a[i] := 1; SubscriptFault if i >= N, after the zeroing. */
TARVEX_API tarvex_status tarvex_rn_axis(float* a, uint32_t a_len, uint32_t i) TARVEX_NOEXCEPT;
/* RN.Get: *result := a[i] widened to double; SubscriptFault if i >= N. */
TARVEX_API tarvex_status tarvex_rn_get(const float* a, uint32_t a_len, uint32_t i,
                                       double* result) TARVEX_NOEXCEPT;
/* RN.Set: a[i] := x rounded; SubscriptFault if i >= N. */
TARVEX_API tarvex_status tarvex_rn_set(float* a, uint32_t a_len, uint32_t i,
                                       double x) TARVEX_NOEXCEPT;
/* RN.Add: a[k] := a[k] + b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_rn_add(float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
/* RN.Sub: a[k] := a[k] - b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_rn_sub(float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
/* RN.Neg: inverts the sign bit of every element. */
TARVEX_API tarvex_status tarvex_rn_neg(float* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* RN.Scale: a[k] := s * a[k]. */
TARVEX_API tarvex_status tarvex_rn_scale(double s, float* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* RN.Weigh: a[k] := w[k] * a[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_rn_weigh(const double* w, uint32_t w_len, float* a,
                                         uint32_t a_len) TARVEX_NOEXCEPT;
/* RN.Mix: a[k] := s * a[k] + t * b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_rn_mix(double s, float* a, uint32_t a_len, double t, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
/* RN.Modify: a[k] := a[k] + s * b[k]; *result := whether any element changed. */
TARVEX_API tarvex_status tarvex_rn_modify(float* a, uint32_t a_len, double s, const float* b,
                                          uint32_t b_len, bool* result) TARVEX_NOEXCEPT;
/* RN.Norm: *result := the Euclidean norm of a. */
TARVEX_API tarvex_status tarvex_rn_norm(const float* a, uint32_t a_len,
                                        double* result) TARVEX_NOEXCEPT;
/* RN.NormSqr: *result := the sum of the squares of a. */
TARVEX_API tarvex_status tarvex_rn_norm_sqr(const float* a, uint32_t a_len,
                                            double* result) TARVEX_NOEXCEPT;
/* RN.Dir: a := a / its norm; *result := the norm. */
TARVEX_API tarvex_status tarvex_rn_dir(float* a, uint32_t a_len, double* result) TARVEX_NOEXCEPT;
/* RN.Dist: *result := the Euclidean distance of a and b. */
TARVEX_API tarvex_status tarvex_rn_dist(const float* a, uint32_t a_len, const float* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.DistSqr: *result := the sum of (a[k] - b[k])^2. */
TARVEX_API tarvex_status tarvex_rn_dist_sqr(const float* a, uint32_t a_len, const float* b,
                                            uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.LInfNorm: *result := the largest |a[k]|. */
TARVEX_API tarvex_status tarvex_rn_linf_norm(const float* a, uint32_t a_len,
                                             double* result) TARVEX_NOEXCEPT;
/* RN.LInfDist: *result := the largest |a[k] - b[k]|. */
TARVEX_API tarvex_status tarvex_rn_linf_dist(const float* a, uint32_t a_len, const float* b,
                                             uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.LInfDir: s := s / its largest |s[k]|; *result := that norm. */
TARVEX_API tarvex_status tarvex_rn_linf_dir(float* s, uint32_t s_len,
                                            double* result) TARVEX_NOEXCEPT;
/* RN.Dot: *result := the sum of a[k] * b[k]. */
TARVEX_API tarvex_status tarvex_rn_dot(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.Cos: *result := the cosine of the angle between a and b. */
TARVEX_API tarvex_status tarvex_rn_cos(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.Sin: *result := the sine of the angle between a and b. */
TARVEX_API tarvex_status tarvex_rn_sin(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* RN.Decompose: b := the projection of a onto b; a := what is left of a. */
TARVEX_API tarvex_status tarvex_rn_decompose(float* a, uint32_t a_len, float* b,
                                             uint32_t b_len) TARVEX_NOEXCEPT;
/* RN.Triangularize: elimination of m in place by GaussElimReal, which reports. */
TARVEX_API tarvex_status tarvex_rn_triangularize(float* m, uint32_t m_rows, uint32_t m_cols,
                                                 bool total) TARVEX_NOEXCEPT;
/* tarvex_rn_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_rn_triangularize_strided(float* m, uint32_t m_rows, uint32_t m_cols,
                                                         size_t m_stride,
                                                         bool total) TARVEX_NOEXCEPT;
/* RN.ToReal: c := a as float. */
TARVEX_API tarvex_status tarvex_rn_to_real(const float* a, uint32_t a_len, float* c,
                                           uint32_t c_len) TARVEX_NOEXCEPT;
/* RN.ToLongReal: c := a as double. */
TARVEX_API tarvex_status tarvex_rn_to_long_real(const float* a, uint32_t a_len, double* c,
                                                uint32_t c_len) TARVEX_NOEXCEPT;
/* RN.FromReal: a := c, a vector of float. */
TARVEX_API tarvex_status tarvex_rn_from_real(float* a, uint32_t a_len, const float* c,
                                             uint32_t c_len) TARVEX_NOEXCEPT;
/* RN.FromLongReal: a := c, a vector of double. */
TARVEX_API tarvex_status tarvex_rn_from_long_real(float* a, uint32_t a_len, const double* c,
                                                  uint32_t c_len) TARVEX_NOEXCEPT;
/* RN.URandom: a[k] := (max - min) * u + min, u one uniform draw from rnd per element. */
TARVEX_API tarvex_status tarvex_rn_urandom(float* a, uint32_t a_len,
                                           const tarvex_random_source* rnd, double min,
                                           double max) TARVEX_NOEXCEPT;
/* RN.NRandom: a[k] := g * dev + avg, g one Gaussian draw from rnd per element. */
TARVEX_API tarvex_status tarvex_rn_nrandom(float* a, uint32_t a_len,
                                           const tarvex_random_source* rnd, double avg,
                                           double dev) TARVEX_NOEXCEPT;
/* RN.Print: writes lp, the elements formatted by fmt and separated by sep, then rp, to wr. */
TARVEX_API tarvex_status tarvex_rn_print(const tarvex_writer* wr, const float* a, uint32_t a_len,
                                         tarvex_text lp, tarvex_text sep, tarvex_text rp,
                                         const tarvex_format_real* fmt) TARVEX_NOEXCEPT;
/* RN.ToText: *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL)
 * its length. */
TARVEX_API tarvex_status tarvex_rn_to_text(const float* m, uint32_t m_len, char** text,
                                           size_t* length) TARVEX_NOEXCEPT;

/* LRN: vectors of double. */

/* LRN.Dim: *result := N, the length of a. */
TARVEX_API tarvex_status tarvex_lrn_dim(const double* a, uint32_t a_len,
                                        uint32_t* result) TARVEX_NOEXCEPT;
/* LRN.Fill: a[k] := x rounded, for every k. */
TARVEX_API tarvex_status tarvex_lrn_fill(double* a, uint32_t a_len, double x) TARVEX_NOEXCEPT;
/* LRN.Axis: zeroes a, then a[i] := 1; SubscriptFault if i >= N, after the zeroing. */
TARVEX_API tarvex_status tarvex_lrn_axis(double* a, uint32_t a_len, uint32_t i) TARVEX_NOEXCEPT;
/* LRN.Get: *result := a[i] widened to double; SubscriptFault if i >= N. */
TARVEX_API tarvex_status tarvex_lrn_get(const double* a, uint32_t a_len, uint32_t i,
                                        double* result) TARVEX_NOEXCEPT;
/* LRN.Set: a[i] := x rounded; SubscriptFault if i >= N. */
TARVEX_API tarvex_status tarvex_lrn_set(double* a, uint32_t a_len, uint32_t i,
                                        double x) TARVEX_NOEXCEPT;
/* LRN.Add: a[k] := a[k] + b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_lrn_add(double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len) TARVEX_NOEXCEPT;
/* LRN.Sub: a[k] := a[k] - b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_lrn_sub(double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len) TARVEX_NOEXCEPT;
/* LRN.Neg: inverts the sign bit of every element. */
TARVEX_API tarvex_status tarvex_lrn_neg(double* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* LRN.Scale: a[k] := s * a[k]. */
TARVEX_API tarvex_status tarvex_lrn_scale(double s, double* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* LRN.Weigh: a[k] := w[k] * a[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_lrn_weigh(const double* w, uint32_t w_len, double* a,
                                          uint32_t a_len) TARVEX_NOEXCEPT;
/* LRN.Mix: a[k] := s * a[k] + t * b[k]; AssertionFault on unequal lengths. */
TARVEX_API tarvex_status tarvex_lrn_mix(double s, double* a, uint32_t a_len, double t,
                                        const double* b, uint32_t b_len) TARVEX_NOEXCEPT;
/* LRN.Modify: a[k] := a[k] + s * b[k]; *result := whether any element changed. */
TARVEX_API tarvex_status tarvex_lrn_modify(double* a, uint32_t a_len, double s, const double* b,
                                           uint32_t b_len, bool* result) TARVEX_NOEXCEPT;
/* LRN.Norm: *result := the Euclidean norm of a. */
TARVEX_API tarvex_status tarvex_lrn_norm(const double* a, uint32_t a_len,
                                         double* result) TARVEX_NOEXCEPT;
/* LRN.NormSqr: *result := the sum of the squares of a. */
TARVEX_API tarvex_status tarvex_lrn_norm_sqr(const double* a, uint32_t a_len,
                                             double* result) TARVEX_NOEXCEPT;
/* LRN.Dir: a := a / its norm; *result := the norm. */
TARVEX_API tarvex_status tarvex_lrn_dir(double* a, uint32_t a_len, double* result) TARVEX_NOEXCEPT;
/* LRN.Dist: *result := the Euclidean distance of a and b. */
TARVEX_API tarvex_status tarvex_lrn_dist(const double* a, uint32_t a_len, const double* b,
                                         uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.DistSqr: *result := the sum of (a[k] - b[k])^2. */
TARVEX_API tarvex_status tarvex_lrn_dist_sqr(const double* a, uint32_t a_len, const double* b,
                                             uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.LInfNorm: *result := the largest |a[k]|. */
TARVEX_API tarvex_status tarvex_lrn_linf_norm(const double* a, uint32_t a_len,
                                              double* result) TARVEX_NOEXCEPT;
/* LRN.LInfDist: *result := the largest |a[k] - b[k]|. */
TARVEX_API tarvex_status tarvex_lrn_linf_dist(const double* a, uint32_t a_len, const double* b,
                                              uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.LInfDir: s := s / its largest |s[k]|; *result := that norm. */
TARVEX_API tarvex_status tarvex_lrn_linf_dir(double* s, uint32_t s_len,
                                             double* result) TARVEX_NOEXCEPT;
/* LRN.Dot: *result := the sum of a[k] * b[k]. */
TARVEX_API tarvex_status tarvex_lrn_dot(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.Cos: *result := the cosine of the angle between a and b. */
TARVEX_API tarvex_status tarvex_lrn_cos(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.Sin: *result := the sine of the angle between a and b. */
TARVEX_API tarvex_status tarvex_lrn_sin(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
/* LRN.Decompose: b := the projection of a onto b; a := what is left of a. */
TARVEX_API tarvex_status tarvex_lrn_decompose(double* a, uint32_t a_len, double* b,
                                              uint32_t b_len) TARVEX_NOEXCEPT;
/* LRN.Triangularize: elimination of m in place by GaussElimLongReal, which reports. */
TARVEX_API tarvex_status tarvex_lrn_triangularize(double* m, uint32_t m_rows, uint32_t m_cols,
                                                  bool total) TARVEX_NOEXCEPT;
/* tarvex_lrn_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_lrn_triangularize_strided(double* m, uint32_t m_rows,
                                                          uint32_t m_cols, size_t m_stride,
                                                          bool total) TARVEX_NOEXCEPT;
/* LRN.ToReal: c := a as float. */
TARVEX_API tarvex_status tarvex_lrn_to_real(const double* a, uint32_t a_len, float* c,
                                            uint32_t c_len) TARVEX_NOEXCEPT;
/* LRN.ToLongReal: c := a as double. */
TARVEX_API tarvex_status tarvex_lrn_to_long_real(const double* a, uint32_t a_len, double* c,
                                                 uint32_t c_len) TARVEX_NOEXCEPT;
/* LRN.FromReal: a := c, a vector of float. */
TARVEX_API tarvex_status tarvex_lrn_from_real(double* a, uint32_t a_len, const float* c,
                                              uint32_t c_len) TARVEX_NOEXCEPT;
/* LRN.FromLongReal: a := c, a vector of double. */
TARVEX_API tarvex_status tarvex_lrn_from_long_real(double* a, uint32_t a_len, const double* c,
                                                   uint32_t c_len) TARVEX_NOEXCEPT;
/* LRN.URandom: a[k] := (max - min) * u + min, u one uniform draw from rnd per element. */
TARVEX_API tarvex_status tarvex_lrn_urandom(double* a, uint32_t a_len,
                                            const tarvex_random_source* rnd, double min,
                                            double max) TARVEX_NOEXCEPT;
/* LRN.NRandom: a[k] := g * dev + avg, g one Gaussian draw from rnd per element. */
TARVEX_API tarvex_status tarvex_lrn_nrandom(double* a, uint32_t a_len,
                                            const tarvex_random_source* rnd, double avg,
                                            double dev) TARVEX_NOEXCEPT;
/* LRN.Print: writes lp, the elements formatted by fmt and separated by sep, then rp, to wr. */
TARVEX_API tarvex_status tarvex_lrn_print(const tarvex_writer* wr, const double* a, uint32_t a_len,
                                          tarvex_text lp, tarvex_text sep, tarvex_text rp,
                                          const tarvex_format_long_real* fmt) TARVEX_NOEXCEPT;
/* LRN.ToText: *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL)
 * its length. */
TARVEX_API tarvex_status tarvex_lrn_to_text(const double* m, uint32_t m_len, char** text,
                                            size_t* length) TARVEX_NOEXCEPT;

/* RMxN: matrices of float. */

/* RMxN.NRows: *result := M, the number of rows (0 for none). */
TARVEX_API tarvex_status tarvex_rmxn_nrows(const float* m, uint32_t m_rows, uint32_t m_cols,
                                           uint32_t* result) TARVEX_NOEXCEPT;
/* tarvex_rmxn_nrows with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_nrows_strided(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                   size_t m_stride,
                                                   uint32_t* result) TARVEX_NOEXCEPT;
/* RMxN.NCols: *result := N, the length of row 0. */
TARVEX_API tarvex_status tarvex_rmxn_ncols(const float* m, uint32_t m_rows, uint32_t m_cols,
                                           uint32_t* result) TARVEX_NOEXCEPT;
/* tarvex_rmxn_ncols with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_ncols_strided(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                   size_t m_stride,
                                                   uint32_t* result) TARVEX_NOEXCEPT;
/* RMxN.Fill: every element := x rounded. */
TARVEX_API tarvex_status tarvex_rmxn_fill(float* m, uint32_t m_rows, uint32_t m_cols,
                                          double x) TARVEX_NOEXCEPT;
/* tarvex_rmxn_fill with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_fill_strided(float* m, uint32_t m_rows, uint32_t m_cols,
                                                  size_t m_stride, double x) TARVEX_NOEXCEPT;
/* RMxN.Identity: m := the identity, row by row; SubscriptFault at row N when M > N. */
TARVEX_API tarvex_status tarvex_rmxn_identity(float* m, uint32_t m_rows,
                                              uint32_t m_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_identity with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_identity_strided(float* m, uint32_t m_rows, uint32_t m_cols,
                                                      size_t m_stride) TARVEX_NOEXCEPT;
/* RMxN.Diagonal: m := 0, then m[i][i] := a[i]; AssertionFault unless a has min(M, N) elements. */
TARVEX_API tarvex_status tarvex_rmxn_diagonal(float* m, uint32_t m_rows, uint32_t m_cols,
                                              const double* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* tarvex_rmxn_diagonal with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_diagonal_strided(float* m, uint32_t m_rows, uint32_t m_cols,
                                                      size_t m_stride, const double* a,
                                                      uint32_t a_len) TARVEX_NOEXCEPT;
/* RMxN.Get: *result := m[i][j] widened to double; SubscriptFault unless i < M and j < N. */
TARVEX_API tarvex_status tarvex_rmxn_get(const float* m, uint32_t m_rows, uint32_t m_cols,
                                         uint32_t i, uint32_t j, double* result) TARVEX_NOEXCEPT;
/* tarvex_rmxn_get with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_get_strided(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                 size_t m_stride, uint32_t i, uint32_t j,
                                                 double* result) TARVEX_NOEXCEPT;
/* RMxN.Set: a[i][j] := x rounded; SubscriptFault unless i < M and j < N. */
TARVEX_API tarvex_status tarvex_rmxn_set(float* a, uint32_t a_rows, uint32_t a_cols, uint32_t i,
                                         uint32_t j, double x) TARVEX_NOEXCEPT;
/* tarvex_rmxn_set with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_set_strided(float* a, uint32_t a_rows, uint32_t a_cols,
                                                 size_t a_stride, uint32_t i, uint32_t j,
                                                 double x) TARVEX_NOEXCEPT;
/* RMxN.MapRow: r := a m, the vector a times the matrix. */
TARVEX_API tarvex_status tarvex_rmxn_map_row(const float* a, uint32_t a_len, const float* m,
                                             uint32_t m_rows, uint32_t m_cols, float* r,
                                             uint32_t r_len) TARVEX_NOEXCEPT;
/* tarvex_rmxn_map_row with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_map_row_strided(const float* a, uint32_t a_len, const float* m,
                                                     uint32_t m_rows, uint32_t m_cols,
                                                     size_t m_stride, float* r,
                                                     uint32_t r_len) TARVEX_NOEXCEPT;
/* RMxN.MapCol: r := m a, the matrix times the vector a. */
TARVEX_API tarvex_status tarvex_rmxn_map_col(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             const float* a, uint32_t a_len, float* r,
                                             uint32_t r_len) TARVEX_NOEXCEPT;
/* tarvex_rmxn_map_col with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_map_col_strided(const float* m, uint32_t m_rows,
                                                     uint32_t m_cols, size_t m_stride,
                                                     const float* a, uint32_t a_len, float* r,
                                                     uint32_t r_len) TARVEX_NOEXCEPT;
/* RMxN.Mul: r := m n, the matrix product. */
TARVEX_API tarvex_status tarvex_rmxn_mul(const float* m, uint32_t m_rows, uint32_t m_cols,
                                         const float* n, uint32_t n_rows, uint32_t n_cols, float* r,
                                         uint32_t r_rows, uint32_t r_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_mul with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_mul_strided(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                 size_t m_stride, const float* n, uint32_t n_rows,
                                                 uint32_t n_cols, size_t n_stride, float* r,
                                                 uint32_t r_rows, uint32_t r_cols,
                                                 size_t r_stride) TARVEX_NOEXCEPT;
/* RMxN.Triangularize: elimination of m in place by GaussElimReal, which reports. */
TARVEX_API tarvex_status tarvex_rmxn_triangularize(float* m, uint32_t m_rows, uint32_t m_cols,
                                                   bool total) TARVEX_NOEXCEPT;
/* tarvex_rmxn_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_triangularize_strided(float* m, uint32_t m_rows,
                                                           uint32_t m_cols, size_t m_stride,
                                                           bool total) TARVEX_NOEXCEPT;
/* RMxN.ToReal: c := m as float; AssertionFault unless c has the shape of m. */
TARVEX_API tarvex_status tarvex_rmxn_to_real(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             float* c, uint32_t c_rows,
                                             uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_to_real with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_to_real_strided(const float* m, uint32_t m_rows,
                                                     uint32_t m_cols, size_t m_stride, float* c,
                                                     uint32_t c_rows, uint32_t c_cols,
                                                     size_t c_stride) TARVEX_NOEXCEPT;
/* RMxN.ToLongReal: c := m as double; AssertionFault unless c has the shape of m. */
TARVEX_API tarvex_status tarvex_rmxn_to_long_real(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                  double* c, uint32_t c_rows,
                                                  uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_to_long_real with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_to_long_real_strided(const float* m, uint32_t m_rows,
                                                          uint32_t m_cols, size_t m_stride,
                                                          double* c, uint32_t c_rows,
                                                          uint32_t c_cols,
                                                          size_t c_stride) TARVEX_NOEXCEPT;
/* RMxN.FromReal: a := c, a matrix of float; AssertionFault unless c has the shape of a. */
TARVEX_API tarvex_status tarvex_rmxn_from_real(float* a, uint32_t a_rows, uint32_t a_cols,
                                               const float* c, uint32_t c_rows,
                                               uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_from_real with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_from_real_strided(float* a, uint32_t a_rows, uint32_t a_cols,
                                                       size_t a_stride, const float* c,
                                                       uint32_t c_rows, uint32_t c_cols,
                                                       size_t c_stride) TARVEX_NOEXCEPT;
/* RMxN.FromLongReal: a := c, a matrix of double; AssertionFault unless c has the shape of a. */
TARVEX_API tarvex_status tarvex_rmxn_from_long_real(float* a, uint32_t a_rows, uint32_t a_cols,
                                                    const double* c, uint32_t c_rows,
                                                    uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_rmxn_from_long_real with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_from_long_real_strided(float* a, uint32_t a_rows,
                                                            uint32_t a_cols, size_t a_stride,
                                                            const double* c, uint32_t c_rows,
                                                            uint32_t c_cols,
                                                            size_t c_stride) TARVEX_NOEXCEPT;
/* RMxN.Print: writes m to wr: olp, the rows (ilp, isep, irp) split by osep, orp. */
TARVEX_API tarvex_status tarvex_rmxn_print(const tarvex_writer* wr, const float* m, uint32_t m_rows,
                                           uint32_t m_cols, tarvex_text olp, tarvex_text osep,
                                           tarvex_text orp, tarvex_text ilp, tarvex_text isep,
                                           tarvex_text irp, const tarvex_format_real* fmt,
                                           bool align) TARVEX_NOEXCEPT;
/* tarvex_rmxn_print with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_print_strided(
    const tarvex_writer* wr, const float* m, uint32_t m_rows, uint32_t m_cols, size_t m_stride,
    tarvex_text olp, tarvex_text osep, tarvex_text orp, tarvex_text ilp, tarvex_text isep,
    tarvex_text irp, const tarvex_format_real* fmt, bool align) TARVEX_NOEXCEPT;
/* RMxN.ToText: *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL)
 * its length. */
TARVEX_API tarvex_status tarvex_rmxn_to_text(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             char** text, size_t* length) TARVEX_NOEXCEPT;
/* tarvex_rmxn_to_text with row strides. */
TARVEX_API tarvex_status tarvex_rmxn_to_text_strided(const float* m, uint32_t m_rows,
                                                     uint32_t m_cols, size_t m_stride, char** text,
                                                     size_t* length) TARVEX_NOEXCEPT;

/* LRMxN: matrices of double. */

/* LRMxN.NRows: *result := M, the number of rows (0 for none). */
TARVEX_API tarvex_status tarvex_lrmxn_nrows(const double* m, uint32_t m_rows, uint32_t m_cols,
                                            uint32_t* result) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_nrows with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_nrows_strided(const double* m, uint32_t m_rows,
                                                    uint32_t m_cols, size_t m_stride,
                                                    uint32_t* result) TARVEX_NOEXCEPT;
/* LRMxN.NCols: *result := N, the length of row 0. */
TARVEX_API tarvex_status tarvex_lrmxn_ncols(const double* m, uint32_t m_rows, uint32_t m_cols,
                                            uint32_t* result) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_ncols with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_ncols_strided(const double* m, uint32_t m_rows,
                                                    uint32_t m_cols, size_t m_stride,
                                                    uint32_t* result) TARVEX_NOEXCEPT;
/* LRMxN.Fill: every element := x rounded. */
TARVEX_API tarvex_status tarvex_lrmxn_fill(double* m, uint32_t m_rows, uint32_t m_cols,
                                           double x) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_fill with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_fill_strided(double* m, uint32_t m_rows, uint32_t m_cols,
                                                   size_t m_stride, double x) TARVEX_NOEXCEPT;
/* LRMxN.Identity: m := the identity, row by row; SubscriptFault at row N when M > N. */
TARVEX_API tarvex_status tarvex_lrmxn_identity(double* m, uint32_t m_rows,
                                               uint32_t m_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_identity with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_identity_strided(double* m, uint32_t m_rows, uint32_t m_cols,
                                                       size_t m_stride) TARVEX_NOEXCEPT;
/* LRMxN.Diagonal: m := 0, then m[i][i] := a[i]; AssertionFault unless a has min(M, N) elements. */
TARVEX_API tarvex_status tarvex_lrmxn_diagonal(double* m, uint32_t m_rows, uint32_t m_cols,
                                               const double* a, uint32_t a_len) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_diagonal with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_diagonal_strided(double* m, uint32_t m_rows, uint32_t m_cols,
                                                       size_t m_stride, const double* a,
                                                       uint32_t a_len) TARVEX_NOEXCEPT;
/* LRMxN.Get: *result := m[i][j] widened to double; SubscriptFault unless i < M and j < N. */
TARVEX_API tarvex_status tarvex_lrmxn_get(const double* m, uint32_t m_rows, uint32_t m_cols,
                                          uint32_t i, uint32_t j, double* result) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_get with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_get_strided(const double* m, uint32_t m_rows, uint32_t m_cols,
                                                  size_t m_stride, uint32_t i, uint32_t j,
                                                  double* result) TARVEX_NOEXCEPT;
/* LRMxN.Set: a[i][j] := x rounded; SubscriptFault unless i < M and j < N. */
TARVEX_API tarvex_status tarvex_lrmxn_set(double* a, uint32_t a_rows, uint32_t a_cols, uint32_t i,
                                          uint32_t j, double x) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_set with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_set_strided(double* a, uint32_t a_rows, uint32_t a_cols,
                                                  size_t a_stride, uint32_t i, uint32_t j,
                                                  double x) TARVEX_NOEXCEPT;
/* LRMxN.MapRow: r := a m, the vector a times the matrix. */
TARVEX_API tarvex_status tarvex_lrmxn_map_row(const double* a, uint32_t a_len, const double* m,
                                              uint32_t m_rows, uint32_t m_cols, double* r,
                                              uint32_t r_len) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_map_row with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_map_row_strided(const double* a, uint32_t a_len,
                                                      const double* m, uint32_t m_rows,
                                                      uint32_t m_cols, size_t m_stride, double* r,
                                                      uint32_t r_len) TARVEX_NOEXCEPT;
/* LRMxN.MapCol: r := m a, the matrix times the vector a. */
TARVEX_API tarvex_status tarvex_lrmxn_map_col(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              const double* a, uint32_t a_len, double* r,
                                              uint32_t r_len) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_map_col with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_map_col_strided(const double* m, uint32_t m_rows,
                                                      uint32_t m_cols, size_t m_stride,
                                                      const double* a, uint32_t a_len, double* r,
                                                      uint32_t r_len) TARVEX_NOEXCEPT;
/* LRMxN.Mul: r := m n, the matrix product. */
TARVEX_API tarvex_status tarvex_lrmxn_mul(const double* m, uint32_t m_rows, uint32_t m_cols,
                                          const double* n, uint32_t n_rows, uint32_t n_cols,
                                          double* r, uint32_t r_rows,
                                          uint32_t r_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_mul with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_mul_strided(const double* m, uint32_t m_rows, uint32_t m_cols,
                                                  size_t m_stride, const double* n, uint32_t n_rows,
                                                  uint32_t n_cols, size_t n_stride, double* r,
                                                  uint32_t r_rows, uint32_t r_cols,
                                                  size_t r_stride) TARVEX_NOEXCEPT;
/* LRMxN.Triangularize: elimination of m in place by GaussElimLongReal, which reports. */
TARVEX_API tarvex_status tarvex_lrmxn_triangularize(double* m, uint32_t m_rows, uint32_t m_cols,
                                                    bool total) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_triangularize_strided(double* m, uint32_t m_rows,
                                                            uint32_t m_cols, size_t m_stride,
                                                            bool total) TARVEX_NOEXCEPT;
/* LRMxN.ToReal: c := m as float; AssertionFault unless c has the shape of m. */
TARVEX_API tarvex_status tarvex_lrmxn_to_real(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              float* c, uint32_t c_rows,
                                              uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_to_real with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_to_real_strided(const double* m, uint32_t m_rows,
                                                      uint32_t m_cols, size_t m_stride, float* c,
                                                      uint32_t c_rows, uint32_t c_cols,
                                                      size_t c_stride) TARVEX_NOEXCEPT;
/* LRMxN.ToLongReal: c := m as double; AssertionFault unless c has the shape of m. */
TARVEX_API tarvex_status tarvex_lrmxn_to_long_real(const double* m, uint32_t m_rows,
                                                   uint32_t m_cols, double* c, uint32_t c_rows,
                                                   uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_to_long_real with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_to_long_real_strided(const double* m, uint32_t m_rows,
                                                           uint32_t m_cols, size_t m_stride,
                                                           double* c, uint32_t c_rows,
                                                           uint32_t c_cols,
                                                           size_t c_stride) TARVEX_NOEXCEPT;
/* LRMxN.FromReal: a := c, a matrix of float; AssertionFault unless c has the shape of a. */
TARVEX_API tarvex_status tarvex_lrmxn_from_real(double* a, uint32_t a_rows, uint32_t a_cols,
                                                const float* c, uint32_t c_rows,
                                                uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_from_real with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_from_real_strided(double* a, uint32_t a_rows, uint32_t a_cols,
                                                        size_t a_stride, const float* c,
                                                        uint32_t c_rows, uint32_t c_cols,
                                                        size_t c_stride) TARVEX_NOEXCEPT;
/* LRMxN.FromLongReal: a := c, a matrix of double; AssertionFault unless c has the shape of a. */
TARVEX_API tarvex_status tarvex_lrmxn_from_long_real(double* a, uint32_t a_rows, uint32_t a_cols,
                                                     const double* c, uint32_t c_rows,
                                                     uint32_t c_cols) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_from_long_real with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_from_long_real_strided(double* a, uint32_t a_rows,
                                                             uint32_t a_cols, size_t a_stride,
                                                             const double* c, uint32_t c_rows,
                                                             uint32_t c_cols,
                                                             size_t c_stride) TARVEX_NOEXCEPT;
/* LRMxN.Print: writes m to wr: olp, the rows (ilp, isep, irp) split by osep, orp. */
TARVEX_API tarvex_status tarvex_lrmxn_print(const tarvex_writer* wr, const double* m,
                                            uint32_t m_rows, uint32_t m_cols, tarvex_text olp,
                                            tarvex_text osep, tarvex_text orp, tarvex_text ilp,
                                            tarvex_text isep, tarvex_text irp,
                                            const tarvex_format_long_real* fmt,
                                            bool align) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_print with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_print_strided(
    const tarvex_writer* wr, const double* m, uint32_t m_rows, uint32_t m_cols, size_t m_stride,
    tarvex_text olp, tarvex_text osep, tarvex_text orp, tarvex_text ilp, tarvex_text isep,
    tarvex_text irp, const tarvex_format_long_real* fmt, bool align) TARVEX_NOEXCEPT;
/* LRMxN.ToText: *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL)
 * its length. */
TARVEX_API tarvex_status tarvex_lrmxn_to_text(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              char** text, size_t* length) TARVEX_NOEXCEPT;
/* tarvex_lrmxn_to_text with row strides. */
TARVEX_API tarvex_status tarvex_lrmxn_to_text_strided(const double* m, uint32_t m_rows,
                                                      uint32_t m_cols, size_t m_stride, char** text,
                                                      size_t* length) TARVEX_NOEXCEPT;

/* GaussElimReal and GaussElimLongReal: elimination in place of a matrix of float, of double. */

/* GaussElimReal.Triangularize: Gaussian elimination of m in place, total or to row echelon form. */
TARVEX_API tarvex_status tarvex_gauss_elim_real_triangularize(float* m, uint32_t m_rows,
                                                              uint32_t m_cols,
                                                              bool total) TARVEX_NOEXCEPT;
/* tarvex_gauss_elim_real_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_gauss_elim_real_triangularize_strided(float* m, uint32_t m_rows,
                                                                      uint32_t m_cols,
                                                                      size_t m_stride,
                                                                      bool total) TARVEX_NOEXCEPT;
/* GaussElimLongReal.Triangularize: as GaussElimReal's, over double. */
TARVEX_API tarvex_status tarvex_gauss_elim_long_real_triangularize(double* m, uint32_t m_rows,
                                                                   uint32_t m_cols,
                                                                   bool total) TARVEX_NOEXCEPT;
/* tarvex_gauss_elim_long_real_triangularize with row strides. */
TARVEX_API tarvex_status tarvex_gauss_elim_long_real_triangularize_strided(
    double* m, uint32_t m_rows, uint32_t m_cols, size_t m_stride, bool total) TARVEX_NOEXCEPT;

/* SolverReal and SolverLongReal: linear systems, determinants and inverses in place, of float, of
 * double (tarvex/solver.h). A shape that does not fit is a fault reported for the solver. */

/* SolverReal.Solve: the augmented n x (n + k) system ab = [A | B] in place; X over B when
 * *result is TARVEX_SOLVED. */
TARVEX_API tarvex_status tarvex_solver_real_solve(float* ab, uint32_t ab_rows, uint32_t ab_cols,
                                                  tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* tarvex_solver_real_solve with row strides. */
TARVEX_API tarvex_status
tarvex_solver_real_solve_strided(float* ab, uint32_t ab_rows, uint32_t ab_cols, size_t ab_stride,
                                 tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* SolverReal.Determinant: *result := the determinant of the square a, which becomes U. */
TARVEX_API tarvex_status tarvex_solver_real_determinant(float* a, uint32_t a_rows, uint32_t a_cols,
                                                        double* result) TARVEX_NOEXCEPT;
/* tarvex_solver_real_determinant with row strides. */
TARVEX_API tarvex_status tarvex_solver_real_determinant_strided(float* a, uint32_t a_rows,
                                                                uint32_t a_cols, size_t a_stride,
                                                                double* result) TARVEX_NOEXCEPT;
/* SolverReal.Inverse: the n x 2n ai = [A | anything] becomes [U | A^-1] when *result is
 * TARVEX_SOLVED. */
TARVEX_API tarvex_status tarvex_solver_real_inverse(float* ai, uint32_t ai_rows, uint32_t ai_cols,
                                                    tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* tarvex_solver_real_inverse with row strides. */
TARVEX_API tarvex_status
tarvex_solver_real_inverse_strided(float* ai, uint32_t ai_rows, uint32_t ai_cols, size_t ai_stride,
                                   tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* SolverLongReal.Solve: as tarvex_solver_real_solve, over double. */
TARVEX_API tarvex_status tarvex_solver_long_real_solve(double* ab, uint32_t ab_rows,
                                                       uint32_t ab_cols,
                                                       tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* tarvex_solver_long_real_solve with row strides. */
TARVEX_API tarvex_status tarvex_solver_long_real_solve_strided(
    double* ab, uint32_t ab_rows, uint32_t ab_cols, size_t ab_stride,
    tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* SolverLongReal.Determinant: as tarvex_solver_real_determinant, over double. */
TARVEX_API tarvex_status tarvex_solver_long_real_determinant(double* a, uint32_t a_rows,
                                                             uint32_t a_cols,
                                                             double* result) TARVEX_NOEXCEPT;
/* tarvex_solver_long_real_determinant with row strides. */
TARVEX_API tarvex_status tarvex_solver_long_real_determinant_strided(
    double* a, uint32_t a_rows, uint32_t a_cols, size_t a_stride, double* result) TARVEX_NOEXCEPT;
/* SolverLongReal.Inverse: as tarvex_solver_real_inverse, over double. */
TARVEX_API tarvex_status tarvex_solver_long_real_inverse(
    double* ai, uint32_t ai_rows, uint32_t ai_cols, tarvex_solve_status* result) TARVEX_NOEXCEPT;
/* tarvex_solver_long_real_inverse with row strides. */
TARVEX_API tarvex_status tarvex_solver_long_real_inverse_strided(
    double* ai, uint32_t ai_rows, uint32_t ai_cols, size_t ai_stride,
    tarvex_solve_status* result) TARVEX_NOEXCEPT;

/* Threads and kernel targets: settings of the whole process, which change speed, never a result
 * (tarvex/threads.h, tarvex/kernel_target.h). */

/* tarvex::ThreadCount: how many threads a large product or elimination may use. */
TARVEX_API unsigned tarvex_thread_count(void) TARVEX_NOEXCEPT;
/* tarvex::SetThreadCount: sets that count for every later call (0: the default) and returns the
 * previous one. */
TARVEX_API unsigned tarvex_set_thread_count(unsigned count) TARVEX_NOEXCEPT;
/* tarvex::KernelTarget: the name of the target in use ("avx2", "scalar", ...), a text that lives
 * as long as the library. */
TARVEX_API tarvex_text tarvex_kernel_target(void) TARVEX_NOEXCEPT;
/* tarvex::KernelTargets: fills targets[0 .. capacity - 1] (none when targets is NULL) with the
 * targets this CPU supports, best first, texts that live as long as the library; returns how
 * many there are, which may exceed capacity. */
TARVEX_API size_t tarvex_kernel_targets(tarvex_text* targets, size_t capacity) TARVEX_NOEXCEPT;
/* tarvex::SetKernelTarget: switches every later call to the named target; false, and nothing
 * changed, if the name is not one of tarvex_kernel_targets. */
TARVEX_API bool tarvex_set_kernel_target(tarvex_text name) TARVEX_NOEXCEPT;

/* The floating-point environment of a run of calls, as tarvex::DefaultFpEnvironment
 * (tarvex/fp_scope.h): tarvex_fp_scope_enter sets the IEEE default environment on the calling
 * thread and returns what it found; tarvex_fp_scope_leave, on the same thread, gives that back.
 * Between the two, calls on this thread do not read the floating-point control register, so
 * nothing between them may change the environment. Pairs nest, each leave closing the latest
 * scope still open; scopes a thread leaves open end with it. */
typedef struct tarvex_fp_scope {
  uint64_t caller_control; /* the control bits found on entry */
  bool switched;           /* whether they were not the default's */
} tarvex_fp_scope;
/* Opens a scope on the calling thread: the IEEE default environment from now on. */
TARVEX_API tarvex_fp_scope tarvex_fp_scope_enter(void) TARVEX_NOEXCEPT;
/* Closes the latest scope open on the calling thread, `scope` being what its enter returned:
 * the caller's control bits back, its status flags kept. */
TARVEX_API void tarvex_fp_scope_leave(tarvex_fp_scope scope) TARVEX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_TARVEX_H_ */
