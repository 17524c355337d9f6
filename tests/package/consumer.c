/* A C program outside the tarvex tree: both precisions, a fault returned as a status with its
 * record, printing through a C writer. Also compiled as C++, to show the header is both. */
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

  puts(ok ? "c consumer: ok" : "c consumer: wrong results");
  return ok ? 0 : 1;
}
