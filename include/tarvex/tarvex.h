/* The C interface of libtarvex: every operation of the six instances, for C and for any language
 * that calls C (ctypes, cffi, Rust, Julia, ...). It computes exactly what the C++ interface
 * computes, bit for bit: each function forwards to the C++ operation of the same name, whose
 * contract (include/tarvex/vector_n.h, matrix_n.h, gauss_elim.h) it keeps.
 *
 * Arguments:
 *  - A vector is a pointer and a length: `float* a, uint32_t a_len`.
 *  - A matrix is a pointer to M x N elements stored row after row, its row count and its column
 *    count: `float* m, uint32_t m_rows, uint32_t m_cols`. A row of a matrix is a vector.
 *  - A text is a tarvex_text: a pointer and a length, not necessarily NUL-terminated.
 *  - Writers, element formatters and random sources are C callbacks with a void* context, passed
 *    by pointer; a formatter pointer may be NULL (the default formatter), the others may not.
 *  - A value the operation computes is stored through its last argument, `result`, unless that
 *    is NULL. Nothing is stored there when the call fails.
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

#ifdef __cplusplus
#define TARVEX_NOEXCEPT noexcept
extern "C" {
#else
#define TARVEX_NOEXCEPT
#endif

typedef enum tarvex_status {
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
  TARVEX_ASSERTION_FAULT = 0,
  TARVEX_RANGE_FAULT = 1,
  TARVEX_SUBSCRIPT_FAULT = 2
} tarvex_fault_kind;

typedef enum tarvex_instance {
  TARVEX_RN = 0,
  TARVEX_LRN = 1,
  TARVEX_RMXN = 2,
  TARVEX_LRMXN = 3,
  TARVEX_GAUSS_ELIM_REAL = 4,
  TARVEX_GAUSS_ELIM_LONG_REAL = 5
} tarvex_instance;

/* A text: `length` bytes from `data`. */
typedef struct tarvex_text {
  const char* data;
  size_t length;
} tarvex_text;

/* The fault of the calling thread's last call of an operation. The texts live as long as the
 * library; `message` ("tarvex: AssertionFault in LRN.Add: ...", NUL-terminated, at most 511
 * characters) until that thread's next call of an operation. */
typedef struct tarvex_fault {
  tarvex_instance instance;
  tarvex_fault_kind kind;
  uint32_t code; /* line * 16 + kind */
  uint32_t line; /* of the failed check in the generic source */
  tarvex_text instance_name;
  tarvex_text source;
  tarvex_text generic_source;
  const char* message;
} tarvex_fault;

/* A text sink. put_text returns 0 when it wrote the text, TARVEX_THREAD_ALERTED when the thread
 * was alerted, and any other value when it failed (TARVEX_WRITER_FAILURE). */
typedef struct tarvex_writer {
  void* context;
  int (*put_text)(void* context, const char* text, size_t length);
} tarvex_writer;

/* Element formatters, one per precision, called with the element exactly as stored. `format`
 * sets *text to the element's text, which must stay valid until the formatter is called again
 * or the printing call returns, and returns 0; any other value is a failure, which the printing
 * call reports as an AssertionFault. A NULL formatter argument means the default one (the
 * shortest text that reads back to the same value, as tarvex::FormatElement). */
typedef struct tarvex_format_real {
  void* context;
  int (*format)(void* context, float element, tarvex_text* text);
} tarvex_format_real;

typedef struct tarvex_format_long_real {
  void* context;
  int (*format)(void* context, double element, tarvex_text* text);
} tarvex_format_long_real;

/* A random source: one draw per distribution and precision, each storing its value and
 * returning 0; any other value is a failure, which the fill reports as an AssertionFault. */
typedef struct tarvex_random_source {
  void* context;
  int (*uniform_real)(void* context, float* value);
  int (*uniform_long_real)(void* context, double* value);
  int (*gaussian_real)(void* context, float* value);
  int (*gaussian_long_real)(void* context, double* value);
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
typedef struct tarvex_seeded_random tarvex_seeded_random;

/* NULL when there is no memory. */
TARVEX_API tarvex_seeded_random* tarvex_seeded_random_create(uint64_t seed) TARVEX_NOEXCEPT;
TARVEX_API void tarvex_seeded_random_destroy(tarvex_seeded_random* random) TARVEX_NOEXCEPT;
/* A source that draws from `random`, valid while `random` is. */
TARVEX_API tarvex_random_source tarvex_seeded_random_source(tarvex_seeded_random* random)
    TARVEX_NOEXCEPT;

/* RN: vectors of float. */
TARVEX_API tarvex_status tarvex_rn_dim(const float* a, uint32_t a_len,
                                       uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_fill(float* a, uint32_t a_len, double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_axis(float* a, uint32_t a_len, uint32_t i) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_get(const float* a, uint32_t a_len, uint32_t i,
                                       double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_set(float* a, uint32_t a_len, uint32_t i,
                                       double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_add(float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_sub(float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_neg(float* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_scale(double s, float* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_weigh(const double* w, uint32_t w_len, float* a,
                                         uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_mix(double s, float* a, uint32_t a_len, double t, const float* b,
                                       uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_modify(float* a, uint32_t a_len, double s, const float* b,
                                          uint32_t b_len, bool* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_norm(const float* a, uint32_t a_len,
                                        double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_norm_sqr(const float* a, uint32_t a_len,
                                            double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_dir(float* a, uint32_t a_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_dist(const float* a, uint32_t a_len, const float* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_dist_sqr(const float* a, uint32_t a_len, const float* b,
                                            uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_linf_norm(const float* a, uint32_t a_len,
                                             double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_linf_dist(const float* a, uint32_t a_len, const float* b,
                                             uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_linf_dir(float* s, uint32_t s_len,
                                            double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_dot(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_cos(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_sin(const float* a, uint32_t a_len, const float* b,
                                       uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_decompose(float* a, uint32_t a_len, float* b,
                                             uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_triangularize(float* m, uint32_t m_rows, uint32_t m_cols,
                                                 bool total) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_to_real(const float* a, uint32_t a_len, float* c,
                                           uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_to_long_real(const float* a, uint32_t a_len, double* c,
                                                uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_from_real(float* a, uint32_t a_len, const float* c,
                                             uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_from_long_real(float* a, uint32_t a_len, const double* c,
                                                  uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_urandom(float* a, uint32_t a_len,
                                           const tarvex_random_source* rnd, double min,
                                           double max) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_nrandom(float* a, uint32_t a_len,
                                           const tarvex_random_source* rnd, double avg,
                                           double dev) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rn_print(const tarvex_writer* wr, const float* a, uint32_t a_len,
                                         tarvex_text lp, tarvex_text sep, tarvex_text rp,
                                         const tarvex_format_real* fmt) TARVEX_NOEXCEPT;
/* *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL) its length. */
TARVEX_API tarvex_status tarvex_rn_to_text(const float* m, uint32_t m_len, char** text,
                                           size_t* length) TARVEX_NOEXCEPT;

/* LRN: vectors of double. */
TARVEX_API tarvex_status tarvex_lrn_dim(const double* a, uint32_t a_len,
                                        uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_fill(double* a, uint32_t a_len, double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_axis(double* a, uint32_t a_len, uint32_t i) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_get(const double* a, uint32_t a_len, uint32_t i,
                                        double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_set(double* a, uint32_t a_len, uint32_t i,
                                        double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_add(double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_sub(double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_neg(double* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_scale(double s, double* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_weigh(const double* w, uint32_t w_len, double* a,
                                          uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_mix(double s, double* a, uint32_t a_len, double t,
                                        const double* b, uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_modify(double* a, uint32_t a_len, double s, const double* b,
                                           uint32_t b_len, bool* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_norm(const double* a, uint32_t a_len,
                                         double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_norm_sqr(const double* a, uint32_t a_len,
                                             double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_dir(double* a, uint32_t a_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_dist(const double* a, uint32_t a_len, const double* b,
                                         uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_dist_sqr(const double* a, uint32_t a_len, const double* b,
                                             uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_linf_norm(const double* a, uint32_t a_len,
                                              double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_linf_dist(const double* a, uint32_t a_len, const double* b,
                                              uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_linf_dir(double* s, uint32_t s_len,
                                             double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_dot(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_cos(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_sin(const double* a, uint32_t a_len, const double* b,
                                        uint32_t b_len, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_decompose(double* a, uint32_t a_len, double* b,
                                              uint32_t b_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_triangularize(double* m, uint32_t m_rows, uint32_t m_cols,
                                                  bool total) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_to_real(const double* a, uint32_t a_len, float* c,
                                            uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_to_long_real(const double* a, uint32_t a_len, double* c,
                                                 uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_from_real(double* a, uint32_t a_len, const float* c,
                                              uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_from_long_real(double* a, uint32_t a_len, const double* c,
                                                   uint32_t c_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_urandom(double* a, uint32_t a_len,
                                            const tarvex_random_source* rnd, double min,
                                            double max) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_nrandom(double* a, uint32_t a_len,
                                            const tarvex_random_source* rnd, double avg,
                                            double dev) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrn_print(const tarvex_writer* wr, const double* a, uint32_t a_len,
                                          tarvex_text lp, tarvex_text sep, tarvex_text rp,
                                          const tarvex_format_long_real* fmt) TARVEX_NOEXCEPT;
/* *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL) its length. */
TARVEX_API tarvex_status tarvex_lrn_to_text(const double* m, uint32_t m_len, char** text,
                                            size_t* length) TARVEX_NOEXCEPT;

/* RMxN: matrices of float. */
TARVEX_API tarvex_status tarvex_rmxn_nrows(const float* m, uint32_t m_rows, uint32_t m_cols,
                                           uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_ncols(const float* m, uint32_t m_rows, uint32_t m_cols,
                                           uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_fill(float* m, uint32_t m_rows, uint32_t m_cols,
                                          double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_identity(float* m, uint32_t m_rows,
                                              uint32_t m_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_diagonal(float* m, uint32_t m_rows, uint32_t m_cols,
                                              const double* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_get(const float* m, uint32_t m_rows, uint32_t m_cols,
                                         uint32_t i, uint32_t j, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_set(float* a, uint32_t a_rows, uint32_t a_cols, uint32_t i,
                                         uint32_t j, double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_map_row(const float* a, uint32_t a_len, const float* m,
                                             uint32_t m_rows, uint32_t m_cols, float* r,
                                             uint32_t r_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_map_col(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             const float* a, uint32_t a_len, float* r,
                                             uint32_t r_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_mul(const float* m, uint32_t m_rows, uint32_t m_cols,
                                         const float* n, uint32_t n_rows, uint32_t n_cols, float* r,
                                         uint32_t r_rows, uint32_t r_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_triangularize(float* m, uint32_t m_rows, uint32_t m_cols,
                                                   bool total) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_to_real(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             float* c, uint32_t c_rows,
                                             uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_to_long_real(const float* m, uint32_t m_rows, uint32_t m_cols,
                                                  double* c, uint32_t c_rows,
                                                  uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_from_real(float* a, uint32_t a_rows, uint32_t a_cols,
                                               const float* c, uint32_t c_rows,
                                               uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_from_long_real(float* a, uint32_t a_rows, uint32_t a_cols,
                                                    const double* c, uint32_t c_rows,
                                                    uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_rmxn_print(const tarvex_writer* wr, const float* m, uint32_t m_rows,
                                           uint32_t m_cols, tarvex_text olp, tarvex_text osep,
                                           tarvex_text orp, tarvex_text ilp, tarvex_text isep,
                                           tarvex_text irp, const tarvex_format_real* fmt,
                                           bool align) TARVEX_NOEXCEPT;
/* *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL) its length. */
TARVEX_API tarvex_status tarvex_rmxn_to_text(const float* m, uint32_t m_rows, uint32_t m_cols,
                                             char** text, size_t* length) TARVEX_NOEXCEPT;

/* LRMxN: matrices of double. */
TARVEX_API tarvex_status tarvex_lrmxn_nrows(const double* m, uint32_t m_rows, uint32_t m_cols,
                                            uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_ncols(const double* m, uint32_t m_rows, uint32_t m_cols,
                                            uint32_t* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_fill(double* m, uint32_t m_rows, uint32_t m_cols,
                                           double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_identity(double* m, uint32_t m_rows,
                                               uint32_t m_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_diagonal(double* m, uint32_t m_rows, uint32_t m_cols,
                                               const double* a, uint32_t a_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_get(const double* m, uint32_t m_rows, uint32_t m_cols,
                                          uint32_t i, uint32_t j, double* result) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_set(double* a, uint32_t a_rows, uint32_t a_cols, uint32_t i,
                                          uint32_t j, double x) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_map_row(const double* a, uint32_t a_len, const double* m,
                                              uint32_t m_rows, uint32_t m_cols, double* r,
                                              uint32_t r_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_map_col(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              const double* a, uint32_t a_len, double* r,
                                              uint32_t r_len) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_mul(const double* m, uint32_t m_rows, uint32_t m_cols,
                                          const double* n, uint32_t n_rows, uint32_t n_cols,
                                          double* r, uint32_t r_rows,
                                          uint32_t r_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_triangularize(double* m, uint32_t m_rows, uint32_t m_cols,
                                                    bool total) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_to_real(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              float* c, uint32_t c_rows,
                                              uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_to_long_real(const double* m, uint32_t m_rows,
                                                   uint32_t m_cols, double* c, uint32_t c_rows,
                                                   uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_from_real(double* a, uint32_t a_rows, uint32_t a_cols,
                                                const float* c, uint32_t c_rows,
                                                uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_from_long_real(double* a, uint32_t a_rows, uint32_t a_cols,
                                                     const double* c, uint32_t c_rows,
                                                     uint32_t c_cols) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_lrmxn_print(const tarvex_writer* wr, const double* m,
                                            uint32_t m_rows, uint32_t m_cols, tarvex_text olp,
                                            tarvex_text osep, tarvex_text orp, tarvex_text ilp,
                                            tarvex_text isep, tarvex_text irp,
                                            const tarvex_format_long_real* fmt,
                                            bool align) TARVEX_NOEXCEPT;
/* *text := a new NUL-terminated text, for tarvex_free_text; *length (unless NULL) its length. */
TARVEX_API tarvex_status tarvex_lrmxn_to_text(const double* m, uint32_t m_rows, uint32_t m_cols,
                                              char** text, size_t* length) TARVEX_NOEXCEPT;

/* GaussElimReal and GaussElimLongReal: elimination in place of a matrix of float, of double. */
TARVEX_API tarvex_status tarvex_gauss_elim_real_triangularize(float* m, uint32_t m_rows,
                                                              uint32_t m_cols,
                                                              bool total) TARVEX_NOEXCEPT;
TARVEX_API tarvex_status tarvex_gauss_elim_long_real_triangularize(double* m, uint32_t m_rows,
                                                                   uint32_t m_cols,
                                                                   bool total) TARVEX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* TARVEX_TARVEX_H_ */
