// SPDX-License-Identifier: MIT
// Writers and formatters that record what printing does, in one log, so that tests see the
// order of writes and formatter calls.
#ifndef TARVEX_TESTS_PRINT_SUPPORT_H_
#define TARVEX_TESTS_PRINT_SUPPORT_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tarvex/writer.h"
#include "test_support.h"

namespace tarvex::testing {

// Writes appear as "w:<text>", formatter calls as "f:<bits in hex>".
using Log = std::vector<std::string>;

enum class Raise { kFailure, kAlert };

// Logs every write; the write numbered `fail_at` (from 1) raises instead, once.
class RecordingWriter final : public Writer {
 public:
  explicit RecordingWriter(Log& log, int fail_at = 0, Raise raise = Raise::kFailure)
      : log_(log), fail_at_(fail_at), raise_(raise) {}

  void PutText(std::string_view text) override {
    if (++writes_ == fail_at_) {
      if (raise_ == Raise::kAlert) throw ThreadAlerted();
      throw WriterFailure("scripted failure");
    }
    log_.push_back("w:" + std::string(text));
  }

  int writes() const { return writes_; }

 private:
  Log& log_;
  int fail_at_;
  Raise raise_;
  int writes_ = 0;
};

template <class E>
std::string FormatterEvent(E e) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "f:%llx", static_cast<unsigned long long>(Bits(e)));
  return hex;
}

// The writes of `texts`, in order.
inline Log Writes(std::initializer_list<std::string_view> texts) {
  Log log;
  for (std::string_view t : texts) log.push_back("w:" + std::string(t));
  return log;
}

// Only the written texts of a log, joined.
inline std::string Written(const Log& log) {
  std::string text;
  for (const std::string& event : log) {
    if (event.starts_with("w:")) text += event.substr(2);
  }
  return text;
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_PRINT_SUPPORT_H_
