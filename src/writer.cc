// SPDX-License-Identifier: MIT
#include "tarvex/writer.h"

#include <ostream>

namespace tarvex {

WriterFailure::WriterFailure(const std::string& what) : std::runtime_error(what) {}
WriterFailure::~WriterFailure() = default;

ThreadAlerted::~ThreadAlerted() = default;
const char* ThreadAlerted::what() const noexcept { return "tarvex: thread alerted"; }

Writer::~Writer() = default;

void TextWriter::PutText(std::string_view text) { text_.append(text); }

std::string TextWriter::TakeText() {
  std::string taken;
  taken.swap(text_);
  return taken;
}

StreamWriter::StreamWriter(std::ostream& stream) : stream_(&stream) {}

void StreamWriter::PutText(std::string_view text) {
  try {
    stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  } catch (const std::exception&) {
    // A stream set to throw rethrows ios_base::failure or its buffer's own exception: either
    // way the stream failed.
    throw WriterFailure("tarvex: stream write failed");
  }
  if (stream_->fail()) throw WriterFailure("tarvex: stream write failed");
}

}  // namespace tarvex
