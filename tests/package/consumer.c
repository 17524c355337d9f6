// SPDX-License-Identifier: MIT
/* A C program outside the tarvex tree: both precisions, a fault returned as a status with its
 * record, printing through a C writer, a linear system, the thread count and the kernel target.
 * Also compiled as C++, to show the header is both. */
#include <stdio.h>
#include <string.h>

#include "tarvex/tarvex.h"

typedef struct buffer {
  char text[64];
  size_t length;
} buffer;

static int append(void* context, const char* text, size_t length) {
  buffer* out = (buffer*)context;
  if (out->length + length >= sizeof out->text) return TARVEX_WRITER_FAILURE;
  memcpy(out->text + out->length, text, length);
  out->length += length;
  out->text[out->length] = '\0';
  return 0;
}

static tarvex_text text_of(const char* text) {
  tarvex_text result;
  result.data = text;
  result.length = strlen(text);
  return result;
}

int main(void) {
  float a[2] = {3.0f, 4.0f};
  double b[2] = {1.0, 2.0};
  const double c[2] = {3.0, 4.0};
  double norm = 0.0;
  double dot = 0.0;
  int ok = tarvex_rn_norm(a, 2, &norm) == TARVEX_OK && norm == 5.0 &&
           tarvex_lrn_dot(b, 2, c, 2, &dot) == TARVEX_OK && dot == 11.0;

  tarvex_fault fault;
  ok = ok && tarvex_lrn_add(b, 2, c, 1) == TARVEX_FAULT && tarvex_last_fault(&fault) &&
       fault.instance == TARVEX_LRN && fault.kind == TARVEX_ASSERTION_FAULT && b[0] == 1.0 &&
       strncmp(fault.message, "tarvex: AssertionFault in LRN", 29) == 0;

  buffer out;
  tarvex_writer writer;
  out.length = 0;
  writer.context = &out;
  writer.put_text = &append;
  ok = ok &&
       tarvex_lrn_print(&writer, b, 2, text_of("["), text_of(", "), text_of("]"), NULL) ==
           TARVEX_OK &&
       strcmp(out.text, "[1, 2]") == 0;

  /* 2x + y = 5, 4x + 3y = 13: x = 1, y = 3. */
  double ab[6] = {2.0, 1.0, 5.0, 4.0, 3.0, 13.0};
  tarvex_solve_status solved = TARVEX_SINGULAR;
  ok = ok && tarvex_solver_long_real_solve(ab, 2, 3, &solved) == TARVEX_OK &&
       solved == TARVEX_SOLVED && ab[2] == 1.0 && ab[5] == 3.0;

  tarvex_text best;
  const unsigned threads = tarvex_thread_count();
  ok = ok && threads >= 1 && tarvex_set_thread_count(1) == threads &&
       tarvex_set_thread_count(0) == 1 && tarvex_kernel_targets(&best, 1) >= 1 &&
       tarvex_set_kernel_target(best) && tarvex_kernel_target().length == best.length;

  puts(ok ? "c consumer: ok" : "c consumer: wrong results");
  return ok ? 0 : 1;
}
