// SPDX-License-Identifier: MIT
// Text output for the printing operations: a writer receives each bracket, separator and element
// text through one call of PutText, in output order.
#ifndef TARVEX_WRITER_H_
#define TARVEX_WRITER_H_

#include "tarvex/language.h"
#if TARVEX_CXX20

#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tarvex/export.h"

namespace tarvex {

// The writer could not write (Wr.Failure). Print passes it to its caller unchanged.
class TARVEX_API WriterFailure : public std::runtime_error {
 public:
  // `what` says what failed, for what().
  explicit WriterFailure(const std::string& what);
  ~WriterFailure() override;
};

// The calling thread was alerted while writing (Thread.Alerted): for writers that support
// cancellation. The library's own writers never raise it; Print passes it on unchanged.
class TARVEX_API ThreadAlerted : public std::exception {
 public:
  ~ThreadAlerted() override;
  // "tarvex: thread alerted while writing".
  const char* what() const noexcept override;
};

// A text sink. PutText raises WriterFailure or ThreadAlerted and nothing else; whatever it
// raises, Print passes on unchanged. Printing never flushes or closes a writer.
class TARVEX_API Writer {
 public:
  virtual ~Writer();
  // Writes all of `text`, or raises.
  virtual void PutText(std::string_view text) = 0;
};

// Collects everything written to it, in memory (TextWr).
class TARVEX_API TextWriter final : public Writer {
 public:
  // Appends; std::bad_alloc when memory runs out.
  void PutText(std::string_view text) override;
  // Everything written since construction or the last TakeText; the writer is left empty.
  std::string TakeText();

 private:
  std::string text_;
};

// Writes to a std::ostream, which it does not own. Raises WriterFailure when the stream is or
// becomes failed (failbit or badbit), also when the stream itself is set to throw.
class TARVEX_API StreamWriter final : public Writer {
 public:
  // Writes to `stream`, which must outlive the writer.
  explicit StreamWriter(std::ostream& stream);
  // Writes `text` to the stream; WriterFailure as above.
  void PutText(std::string_view text) override;

 private:
  std::ostream* stream_;
};

}  // namespace tarvex

#endif  // TARVEX_CXX20
#endif  // TARVEX_WRITER_H_
