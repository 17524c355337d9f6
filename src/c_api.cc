// The C interface: each function runs the C++ operation of the same name as a C call (faults and
// the writer's failures come back as a status) over spans and views of the caller's arrays, with
// the caller's callbacks adapted to the C++ writer, formatter and random source. The functions
// of the two instances of a family are generated from one definition.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "c_api_fault.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/tarvex.h"

// The handle behind the C random API. C code holds it by pointer between
// tarvex_seeded_random_create and tarvex_seeded_random_destroy, and tarvex_seeded_random_source
// passes that same pointer on as the context of its draw callbacks. SeededDraw casts the context
// back to this type, so a source made from the handle is usable just as long as the handle exists.
struct tarvex_seeded_random {
  tarvex::SeededRandom random;
};

namespace tarvex::c_api {
namespace {

// Indexed by tarvex_instance.
const ModuleId* const kModules[] = {
    &RN::kModule,    &LRN::kModule,           &RMxN::kModule,
    &LRMxN::kModule, &GaussElimReal::kModule, &GaussElimLongReal::kModule};

// What one thread remembers about its latest fault. Once filled, `fault.message` points into the
// `message` array of the same record, so the record has to stay in place while anyone reads a copy
// of `fault`.
struct FaultRecord {
  // Decides whether `fault` means anything. Record sets it and Run clears it; clearing leaves the
  // old details in the other two fields, so they must not be read without testing this first.
  bool present = false;
  tarvex_fault fault{};
  // Fixed storage, so that keeping a message needs no allocation. One byte is for the terminator,
  // which leaves 511 for the text.
  char message[512] = {};
};

// Being per thread, it needs no lock, but a fault can be asked about just on the thread whose call
// returned TARVEX_FAULT. Message pointers given to callers lead into this storage: the next fault
// on the thread overwrites the text, and the end of the thread ends its lifetime.
thread_local FaultRecord last_fault;

// Borrows the characters and copies nothing, so the viewed text must outlive the result. The
// length travels along, so no terminator is promised.
tarvex_text TextOf(std::string_view text) { return {text.data(), text.size()}; }

// Turns a caught Fault into the plain C record. The instance is the position of the fault's module
// in kModules: a fault from RMxN is found at index 2 and becomes the tarvex_instance with value 2.
// The table order and the enum must therefore change together, and the same holds for the numeric
// values of the two fault kind enums, since the kind is merely cast.
void Record(const Fault& fault) noexcept {
  const ModuleId& module = fault.module();
  // Compares addresses, not contents, so it relies on a fault referring to the very kModule object
  // listed in the table. A module that is not listed would come out as 6, one past the last index,
  // which is why a new instance needs its entry there.
  const auto* found = std::find(std::begin(kModules), std::end(kModules), &module);
  last_fault.present = true;
  // The three module texts are borrowed from the ModuleId, not from the exception, which is gone
  // soon after. The message is different: it points at the record's own buffer, whose contents are
  // filled in below.
  last_fault.fault = {
      .instance = static_cast<tarvex_instance>(found - std::begin(kModules)),
      .kind = static_cast<tarvex_fault_kind>(fault.kind()),
      .code = fault.code(),
      .line = fault.line(),
      .instance_name = TextOf(module.instance),
      .source = TextOf(module.source),
      .generic_source = TextOf(module.generic_source),
      .message = last_fault.message,
  };
  // Truncated, never allocated: recording cannot fail.
  const std::string_view message = fault.what();
  // For example, a message of 600 characters gives min(600, 511) = 511, so the terminator lands on
  // index 511, the last byte of the array. A message of 20 characters is copied whole and ended at
  // index 20.
  const std::size_t length = std::min(message.size(), sizeof last_fault.message - 1);
  // The text has to be copied because what() belongs to the exception object, which is destroyed
  // once the handler in Run has finished.
  std::memcpy(last_fault.message, message.data(), length);
  last_fault.message[length] = '\0';
}

// Runs `operation` as a C call of this thread and gives its outcome; the thread's fault record
// then tells about this call, whatever nested calls its callbacks made.
template <class Operation>
tarvex_status Run(Operation&& operation) noexcept {
  // The status is worked out in an inner function so that the mark and the exception are both gone
  // before the record is settled below.
  const tarvex_status status = [&] {
    // Declared outside the try block, so it is still in force while the handlers run and ends when
    // the inner function returns.
    CallMark call(true);
    // The handlers below are the full list of exceptions an operation may let out. Run is
    // noexcept, so an exception of another type would end the process through std::terminate; a
    // new kind of failure needs both a handler and a status here.
    try {
      operation();
      return TARVEX_OK;
    } catch (const Fault& fault) {
      // Done inside the handler, while the exception still exists to be read. It also runs after
      // any nested calls made by callbacks, so this fault replaces whatever they recorded.
      Record(fault);
      return TARVEX_FAULT;
    } catch (const WriterFailure&) {
      // Reached when CWriter::PutText gives up on the caller's writer. No record is made, because
      // the caller's own callback already knows why it failed.
      return TARVEX_WRITER_FAILURE;
    } catch (const ThreadAlerted&) {
      // Kept apart from a writer failure so that a caller whose put_text returned
      // TARVEX_THREAD_ALERTED gets that same status back from the outer call.
      return TARVEX_THREAD_ALERTED;
    } catch (const std::bad_alloc&) {
      // Covers allocations made inside the C++ operation as well as the failed malloc that
      // ReturnText reports by throwing the same type.
      return TARVEX_NO_MEMORY;
    }
  }();
  // A callback may itself make C calls on this thread, and those use the same record. Suppose
  // put_text makes a call that faults, ignores it and returns 0: the nested call left `present`
  // true, but the outer print succeeded, so it is cleared here and tarvex_last_fault answers
  // false.
  if (status != TARVEX_FAULT) last_fault.present = false;
  return status;
}

// Run for an operation with a value: stored through `result`, unless NULL, when it succeeds.
template <class R, class Operation>
tarvex_status Compute(R* result, Operation&& operation) noexcept {
  // The store is part of the operation given to Run, so it is skipped when an exception is thrown
  // and the caller's variable keeps its former value.
  return Run([&] {
    // Runs even when no result is wanted. Functions such as prefix_modify and prefix_dir take a
    // writable array, so passing NULL drops the returned number but not the work on the array, and
    // faults are still reported.
    const R value = operation();
    if (result != nullptr) *result = value;
  });
}

// Run for ToText: the text goes to the caller in memory of its own, for tarvex_free_text.
template <class Operation>
tarvex_status ReturnText(char** text, std::size_t* length, Operation&& operation) noexcept {
  // The steps are ordered so that nothing leaks: the C++ text is complete before memory is taken,
  // and nothing after the malloc check can throw. On a failure `*text` and `*length` are left
  // untouched, so the caller must look at the status before using or freeing them.
  return Run([&] {
    const std::string value = operation();
    // Uses malloc because tarvex_free_text releases with free; new[] would not match it. The extra
    // byte is for the terminator, so the text "abc" takes 4 bytes while the reported length is 3.
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    // Thrown rather than returned so that Run turns it into TARVEX_NO_MEMORY like any other
    // shortage.
    if (copy == nullptr) throw std::bad_alloc();
    // Copies by size, not up to the first zero byte, so a zero inside the text survives. The one
    // byte more is the terminator that c_str() guarantees.
    std::memcpy(copy, value.c_str(), value.size() + 1);
    *text = copy;
    // The length is optional, unlike `text`, and leaves out the terminator.
    if (length != nullptr) *length = value.size();
  });
}

// Lends the caller's array to the C++ side without copying, so operations write straight into it.
// E is deduced together with its const, which makes a `const float*` a read-only span. The length
// counts elements, not bytes, and a length of 0 gives an empty span even with a NULL pointer.
template <class E>
std::span<E> Span(E* data, std::uint32_t length) {
  return std::span<E>(data, length);
}

// The matrix counterpart of Span: again nothing is copied and const carries over from the pointer.
// The shape is taken on the caller's word, since a bare pointer cannot be checked against rows and
// columns.
template <class E>
MatrixView<E> View(E* data, std::uint32_t rows, std::uint32_t cols) {
  return MatrixView<E>(data, rows, cols);
}

// The inverse of TextOf. It too only borrows, so the caller's characters must stay valid until the
// operation that uses them returns; they need no terminator, as the length is given.
std::string_view Text(tarvex_text text) { return {text.data, text.length}; }

// Caller code, run with the thread unmarked so that it may use the C++ interface as usual.
template <class Callback>
int CallOut(Callback&& callback) {
  // A local object, so the unmarked stretch covers exactly the callback: the callback's status is
  // taken before the object is destroyed on return.
  CallMark outside_call(false);
  return callback();
}

// A formatter or a random draw said it failed; the operation reports that as a fault.
class CallbackFailure final : public std::exception {
 public:
  const char* what() const noexcept override { return "tarvex: a C callback failed"; }
};

// Lets the C++ print operations write through a C put_text function. Each print call builds one on
// its stack and drops it when the operation ends, so the adapter keeps no state beyond its
// reference to the caller's struct.
class CWriter final : public Writer {
 public:
  explicit CWriter(const tarvex_writer& writer) : writer_(writer) {}

  // Hands over one piece of text and translates the int that comes back: 0 goes on,
  // TARVEX_THREAD_ALERTED and other nonzero values become exceptions that leave the print
  // operation and are turned into a status by Run. The piece is passed as pointer and size and
  // need not be terminated, so put_text has to respect the size.
  void PutText(std::string_view text) override {
    // The status is brought out of CallOut before it is judged, so the exceptions below are thrown
    // by C++ code after the callback has returned and never pass through C frames from here.
    const int status =
        CallOut([&] { return writer_.put_text(writer_.context, text.data(), text.size()); });
    // Must come before the general test, which would otherwise take this nonzero status for an
    // ordinary writer failure.
    if (status == TARVEX_THREAD_ALERTED) throw ThreadAlerted();
    if (status != 0) throw WriterFailure("tarvex: the C writer's put_text failed");
  }

 private:
  // A reference, not a copy: the caller's struct has to stay valid, with its context, until the
  // print call returns.
  const tarvex_writer& writer_;
};

// Chooses the C formatter struct for an element type: float takes tarvex_format_real and anything
// else falls to tarvex_format_long_real. The macros below use it for the `fmt` parameter as well,
// so the public signature and CFormatter agree on the type.
template <class E>
using CFormat =
    std::conditional_t<std::is_same_v<E, float>, tarvex_format_real, tarvex_format_long_real>;

// The caller's formatter, or FormatElement when there is none.
template <class E>
class CFormatter {
 public:
  explicit CFormatter(const CFormat<E>* format) : format_(format) {}

  // Called with one element, gives its text as a string of its own. A nonzero status from the
  // callback discards whatever it put in `text` and throws CallbackFailure.
  std::string operator()(E element) const {
    // Without a caller's formatter no foreign code runs, so there is no CallOut and no status to
    // check.
    if (format_ == nullptr) return FormatElement(element);
    // Starts as a null pointer with length 0, so a callback that returns 0 without setting it
    // yields an empty string and not a read of stray memory.
    tarvex_text text{};
    if (CallOut([&] { return format_->format(format_->context, element, &text); }) != 0) {
      throw CallbackFailure();
    }
    // Copied at once because the characters still belong to the callback, which may reuse one
    // buffer for the next element.
    return std::string(Text(text));
  }

 private:
  const CFormat<E>* format_;
};

// Presents four C draw functions and their shared context as a C++ random source. The urandom and
// nrandom functions build one per call around the caller's struct, so any generator state lives
// behind the context and carries on from one call to the next.
class CRandom final : public RandomSource {
 public:
  explicit CRandom(const tarvex_random_source& source) : source_(source) {}

  // These four overrides differ just in the function pointer they pass. Draw deduces its value
  // type from that pointer, so a float draw goes through a float variable and is not narrowed from
  // double.
  float UniformReal() override { return Draw(source_.uniform_real); }
  double UniformLongReal() override { return Draw(source_.uniform_long_real); }
  float GaussianReal() override { return Draw(source_.gaussian_real); }
  double GaussianLongReal() override { return Draw(source_.gaussian_long_real); }

 private:
  // Makes one draw through an out parameter. A nonzero status throws, and the value, even if
  // written, is dropped, so an operation never computes with a number whose draw was reported as
  // failed.
  template <class V>
  V Draw(int (*draw)(void*, V*)) {
    // Set to zero first, so a callback that reports success without storing a number gives 0 and
    // not an indeterminate value.
    V value{};
    if (CallOut([&] { return draw(source_.context, &value); }) != 0) throw CallbackFailure();
    return value;
  }

  // Held by reference, so the struct must stay valid until the operation that draws from it has
  // returned.
  const tarvex_random_source& source_;
};

// Builds a plain function with the C callback signature around one member function of
// SeededRandom. The member is a template argument, not a run-time value, so each instantiation has
// its own address and the context is free to carry the tarvex_seeded_random itself.
template <auto draw, class V>
int SeededDraw(void* context, V* value) {
  *value = (static_cast<tarvex_seeded_random*>(context)->random.*draw)();
  // Zero is what CRandom::Draw takes for success.
  return 0;
}

}  // namespace
}  // namespace tarvex::c_api

using tarvex::c_api::CFormat;
using tarvex::c_api::CFormatter;
using tarvex::c_api::Compute;
using tarvex::c_api::CRandom;
using tarvex::c_api::CWriter;
using tarvex::c_api::ReturnText;
using tarvex::c_api::Run;
using tarvex::c_api::Span;
using tarvex::c_api::Text;
using tarvex::c_api::View;

// clang-format off
#define TARVEX_C_VECTOR_INSTANCE(prefix, Vec, E)                                                  \
  tarvex_status prefix##_dim(const E* a, uint32_t a_len, uint32_t* result) noexcept {            \
    return Compute(result, [&] { return Vec::Dim(Span(a, a_len)); });                            \
  }                                                                                               \
  tarvex_status prefix##_fill(E* a, uint32_t a_len, double x) noexcept {                         \
    return Run([&] { Vec::Fill(Span(a, a_len), x); });                                           \
  }                                                                                               \
  tarvex_status prefix##_axis(E* a, uint32_t a_len, uint32_t i) noexcept {                       \
    return Run([&] { Vec::Axis(Span(a, a_len), i); });                                           \
  }                                                                                               \
  tarvex_status prefix##_get(const E* a, uint32_t a_len, uint32_t i, double* result) noexcept {  \
    return Compute(result, [&] { return Vec::Get(Span(a, a_len), i); });                         \
  }                                                                                               \
  tarvex_status prefix##_set(E* a, uint32_t a_len, uint32_t i, double x) noexcept {              \
    return Run([&] { Vec::Set(Span(a, a_len), i, x); });                                         \
  }                                                                                               \
  tarvex_status prefix##_add(E* a, uint32_t a_len, const E* b, uint32_t b_len) noexcept {        \
    return Run([&] { Vec::Add(Span(a, a_len), Span(b, b_len)); });                               \
  }                                                                                               \
  tarvex_status prefix##_sub(E* a, uint32_t a_len, const E* b, uint32_t b_len) noexcept {        \
    return Run([&] { Vec::Sub(Span(a, a_len), Span(b, b_len)); });                               \
  }                                                                                               \
  tarvex_status prefix##_neg(E* a, uint32_t a_len) noexcept {                                    \
    return Run([&] { Vec::Neg(Span(a, a_len)); });                                               \
  }                                                                                               \
  tarvex_status prefix##_scale(double s, E* a, uint32_t a_len) noexcept {                        \
    return Run([&] { Vec::Scale(s, Span(a, a_len)); });                                          \
  }                                                                                               \
  tarvex_status prefix##_weigh(const double* w, uint32_t w_len, E* a, uint32_t a_len) noexcept { \
    return Run([&] { Vec::Weigh(Span(w, w_len), Span(a, a_len)); });                             \
  }                                                                                               \
  tarvex_status prefix##_mix(double s, E* a, uint32_t a_len, double t, const E* b,               \
                             uint32_t b_len) noexcept {                                           \
    return Run([&] { Vec::Mix(s, Span(a, a_len), t, Span(b, b_len)); });                         \
  }                                                                                               \
  tarvex_status prefix##_modify(E* a, uint32_t a_len, double s, const E* b, uint32_t b_len,      \
                                bool* result) noexcept {                                          \
    return Compute(result, [&] { return Vec::Modify(Span(a, a_len), s, Span(b, b_len)); });      \
  }                                                                                               \
  tarvex_status prefix##_norm(const E* a, uint32_t a_len, double* result) noexcept {             \
    return Compute(result, [&] { return Vec::Norm(Span(a, a_len)); });                           \
  }                                                                                               \
  tarvex_status prefix##_norm_sqr(const E* a, uint32_t a_len, double* result) noexcept {         \
    return Compute(result, [&] { return Vec::NormSqr(Span(a, a_len)); });                        \
  }                                                                                               \
  tarvex_status prefix##_dir(E* a, uint32_t a_len, double* result) noexcept {                    \
    return Compute(result, [&] { return Vec::Dir(Span(a, a_len)); });                            \
  }                                                                                               \
  tarvex_status prefix##_dist(const E* a, uint32_t a_len, const E* b, uint32_t b_len,            \
                              double* result) noexcept {                                          \
    return Compute(result, [&] { return Vec::Dist(Span(a, a_len), Span(b, b_len)); });          \
  }                                                                                               \
  tarvex_status prefix##_dist_sqr(const E* a, uint32_t a_len, const E* b, uint32_t b_len,        \
                                  double* result) noexcept {                                      \
    return Compute(result, [&] { return Vec::DistSqr(Span(a, a_len), Span(b, b_len)); });       \
  }                                                                                               \
  tarvex_status prefix##_linf_norm(const E* a, uint32_t a_len, double* result) noexcept {        \
    return Compute(result, [&] { return Vec::LInfNorm(Span(a, a_len)); });                       \
  }                                                                                               \
  tarvex_status prefix##_linf_dist(const E* a, uint32_t a_len, const E* b, uint32_t b_len,       \
                                   double* result) noexcept {                                     \
    return Compute(result, [&] { return Vec::LInfDist(Span(a, a_len), Span(b, b_len)); });      \
  }                                                                                               \
  tarvex_status prefix##_linf_dir(E* s, uint32_t s_len, double* result) noexcept {               \
    return Compute(result, [&] { return Vec::LInfDir(Span(s, s_len)); });                        \
  }                                                                                               \
  tarvex_status prefix##_dot(const E* a, uint32_t a_len, const E* b, uint32_t b_len,             \
                             double* result) noexcept {                                           \
    return Compute(result, [&] { return Vec::Dot(Span(a, a_len), Span(b, b_len)); });           \
  }                                                                                               \
  tarvex_status prefix##_cos(const E* a, uint32_t a_len, const E* b, uint32_t b_len,             \
                             double* result) noexcept {                                           \
    return Compute(result, [&] { return Vec::Cos(Span(a, a_len), Span(b, b_len)); });           \
  }                                                                                               \
  tarvex_status prefix##_sin(const E* a, uint32_t a_len, const E* b, uint32_t b_len,             \
                             double* result) noexcept {                                           \
    return Compute(result, [&] { return Vec::Sin(Span(a, a_len), Span(b, b_len)); });           \
  }                                                                                               \
  tarvex_status prefix##_decompose(E* a, uint32_t a_len, E* b, uint32_t b_len) noexcept {        \
    return Run([&] { Vec::Decompose(Span(a, a_len), Span(b, b_len)); });                         \
  }                                                                                               \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                   \
                                       bool total) noexcept {                                     \
    return Run([&] { Vec::Triangularize(View(m, m_rows, m_cols), total); });                     \
  }                                                                                               \
  tarvex_status prefix##_to_real(const E* a, uint32_t a_len, float* c, uint32_t c_len) noexcept {\
    return Run([&] { Vec::ToReal(Span(a, a_len), Span(c, c_len)); });                            \
  }                                                                                               \
  tarvex_status prefix##_to_long_real(const E* a, uint32_t a_len, double* c,                     \
                                      uint32_t c_len) noexcept {                                  \
    return Run([&] { Vec::ToLongReal(Span(a, a_len), Span(c, c_len)); });                        \
  }                                                                                               \
  tarvex_status prefix##_from_real(E* a, uint32_t a_len, const float* c,                         \
                                   uint32_t c_len) noexcept {                                     \
    return Run([&] { Vec::FromReal(Span(a, a_len), Span(c, c_len)); });                          \
  }                                                                                               \
  tarvex_status prefix##_from_long_real(E* a, uint32_t a_len, const double* c,                   \
                                        uint32_t c_len) noexcept {                                \
    return Run([&] { Vec::FromLongReal(Span(a, a_len), Span(c, c_len)); });                      \
  }                                                                                               \
  tarvex_status prefix##_urandom(E* a, uint32_t a_len, const tarvex_random_source* rnd,          \
                                 double min, double max) noexcept {                               \
    return Run([&] {                                                                              \
      CRandom source(*rnd);                                                                       \
      Vec::URandom(Span(a, a_len), source, min, max);                                            \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_nrandom(E* a, uint32_t a_len, const tarvex_random_source* rnd,          \
                                 double avg, double dev) noexcept {                               \
    return Run([&] {                                                                              \
      CRandom source(*rnd);                                                                       \
      Vec::NRandom(Span(a, a_len), source, avg, dev);                                            \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_print(const tarvex_writer* wr, const E* a, uint32_t a_len,              \
                               tarvex_text lp, tarvex_text sep, tarvex_text rp,                   \
                               const CFormat<E>* fmt) noexcept {                                  \
    return Run([&] {                                                                              \
      CWriter writer(*wr);                                                                        \
      CFormatter<E> formatter(fmt);                                                               \
      Vec::Print(writer, Span(a, a_len), Text(lp), Text(sep), Text(rp), formatter);              \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_to_text(const E* m, uint32_t m_len, char** text,                        \
                                 size_t* length) noexcept {                                       \
    return ReturnText(text, length, [&] { return Vec::ToText(Span(m, m_len)); });               \
  }

// Defines the C functions of one matrix instance: with prefix tarvex_rmxn, Mat RMxN and E float,
// tarvex_rmxn_mul wraps three arrays in views and runs RMxN::Mul. Shapes are passed on as given,
// with no comparison of dimensions here. Functions without a value go through Run, those with one
// through Compute, and to_text through ReturnText. Inside the body, `//` comments cannot be used:
// the backslash joins lines before comments are removed, so the rest of the macro would vanish.
#define TARVEX_C_MATRIX_INSTANCE(prefix, Mat, E)                                                  \
  tarvex_status prefix##_nrows(const E* m, uint32_t m_rows, uint32_t m_cols,                     \
                               uint32_t* result) noexcept {                                       \
    return Compute(result, [&] { return Mat::NRows(View(m, m_rows, m_cols)); });                 \
  }                                                                                               \
  tarvex_status prefix##_ncols(const E* m, uint32_t m_rows, uint32_t m_cols,                     \
                               uint32_t* result) noexcept {                                       \
    return Compute(result, [&] { return Mat::NCols(View(m, m_rows, m_cols)); });                 \
  }                                                                                               \
  tarvex_status prefix##_fill(E* m, uint32_t m_rows, uint32_t m_cols, double x) noexcept {       \
    return Run([&] { Mat::Fill(View(m, m_rows, m_cols), x); });                                  \
  }                                                                                               \
  tarvex_status prefix##_identity(E* m, uint32_t m_rows, uint32_t m_cols) noexcept {             \
    return Run([&] { Mat::Identity(View(m, m_rows, m_cols)); });                                 \
  }                                                                                               \
  tarvex_status prefix##_diagonal(E* m, uint32_t m_rows, uint32_t m_cols, const double* a,       \
                                  uint32_t a_len) noexcept {                                      \
    return Run([&] { Mat::Diagonal(View(m, m_rows, m_cols), Span(a, a_len)); });                 \
  }                                                                                               \
  tarvex_status prefix##_get(const E* m, uint32_t m_rows, uint32_t m_cols, uint32_t i,           \
                             uint32_t j, double* result) noexcept {                               \
    return Compute(result, [&] { return Mat::Get(View(m, m_rows, m_cols), i, j); });             \
  }                                                                                               \
  tarvex_status prefix##_set(E* a, uint32_t a_rows, uint32_t a_cols, uint32_t i, uint32_t j,     \
                             double x) noexcept {                                                 \
    return Run([&] { Mat::Set(View(a, a_rows, a_cols), i, j, x); });                             \
  }                                                                                               \
  tarvex_status prefix##_map_row(const E* a, uint32_t a_len, const E* m, uint32_t m_rows,        \
                                 uint32_t m_cols, E* r, uint32_t r_len) noexcept {                \
    return Run([&] { Mat::MapRow(Span(a, a_len), View(m, m_rows, m_cols), Span(r, r_len)); });  \
  }                                                                                               \
  tarvex_status prefix##_map_col(const E* m, uint32_t m_rows, uint32_t m_cols, const E* a,       \
                                 uint32_t a_len, E* r, uint32_t r_len) noexcept {                 \
    return Run([&] { Mat::MapCol(View(m, m_rows, m_cols), Span(a, a_len), Span(r, r_len)); });  \
  }                                                                                               \
  tarvex_status prefix##_mul(const E* m, uint32_t m_rows, uint32_t m_cols, const E* n,           \
                             uint32_t n_rows, uint32_t n_cols, E* r, uint32_t r_rows,            \
                             uint32_t r_cols) noexcept {                                          \
    return Run([&] {                                                                              \
      Mat::Mul(View(m, m_rows, m_cols), View(n, n_rows, n_cols), View(r, r_rows, r_cols));       \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                   \
                                       bool total) noexcept {                                     \
    return Run([&] { Mat::Triangularize(View(m, m_rows, m_cols), total); });                     \
  }                                                                                               \
  tarvex_status prefix##_to_real(const E* m, uint32_t m_rows, uint32_t m_cols, float* c,         \
                                 uint32_t c_rows, uint32_t c_cols) noexcept {                     \
    return Run([&] { Mat::ToReal(View(m, m_rows, m_cols), View(c, c_rows, c_cols)); });          \
  }                                                                                               \
  tarvex_status prefix##_to_long_real(const E* m, uint32_t m_rows, uint32_t m_cols, double* c,   \
                                      uint32_t c_rows, uint32_t c_cols) noexcept {                \
    return Run([&] { Mat::ToLongReal(View(m, m_rows, m_cols), View(c, c_rows, c_cols)); });      \
  }                                                                                               \
  tarvex_status prefix##_from_real(E* a, uint32_t a_rows, uint32_t a_cols, const float* c,       \
                                   uint32_t c_rows, uint32_t c_cols) noexcept {                   \
    return Run([&] { Mat::FromReal(View(a, a_rows, a_cols), View(c, c_rows, c_cols)); });        \
  }                                                                                               \
  tarvex_status prefix##_from_long_real(E* a, uint32_t a_rows, uint32_t a_cols, const double* c, \
                                        uint32_t c_rows, uint32_t c_cols) noexcept {              \
    return Run([&] { Mat::FromLongReal(View(a, a_rows, a_cols), View(c, c_rows, c_cols)); });    \
  }                                                                                               \
  tarvex_status prefix##_print(const tarvex_writer* wr, const E* m, uint32_t m_rows,             \
                               uint32_t m_cols, tarvex_text olp, tarvex_text osep,                \
                               tarvex_text orp, tarvex_text ilp, tarvex_text isep,                \
                               tarvex_text irp, const CFormat<E>* fmt, bool align) noexcept {     \
    return Run([&] {                                                                              \
      CWriter writer(*wr);                                                                        \
      CFormatter<E> formatter(fmt);                                                               \
      Mat::Print(writer, View(m, m_rows, m_cols), Text(olp), Text(osep), Text(orp), Text(ilp),   \
                 Text(isep), Text(irp), formatter, align);                                        \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_to_text(const E* m, uint32_t m_rows, uint32_t m_cols, char** text,      \
                                 size_t* length) noexcept {                                       \
    return ReturnText(text, length, [&] { return Mat::ToText(View(m, m_rows, m_cols)); });      \
  }

// Generates a single function per instance. Its prefix keeps the symbol apart from the vector and
// matrix functions of the same ending: tarvex_gauss_elim_real_triangularize runs
// GaussElimReal::Triangularize, while tarvex_rmxn_triangularize runs the one in RMxN.
#define TARVEX_C_GAUSS_ELIM_INSTANCE(prefix, Elim, E)                                             \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                   \
                                       bool total) noexcept {                                     \
    return Run([&] { Elim::Triangularize(View(m, m_rows, m_cols), total); });                    \
  }
// clang-format on

extern "C" {

// Does not go through Run, so asking leaves the record as it is and may be repeated. The result
// tells whether this thread's latest call that went through Run ended in a fault.
bool tarvex_last_fault(tarvex_fault* fault) noexcept {
  const auto& record = tarvex::c_api::last_fault;
  // A shallow copy: its message still points into the thread's record, so a caller who wants to
  // keep the text past the next fault must copy the characters. With nothing recorded `*fault` is
  // not written, and NULL may be passed to get just the yes or no.
  if (record.present && fault != nullptr) *fault = record.fault;
  return record.present;
}

// Calls the C++ setting directly, outside Run, so it yields no status and does not disturb the
// thread's fault record.
bool tarvex_set_abort_on_fault(bool enabled) noexcept {
  return tarvex::c_api::SetAbortOnFault(enabled);
}

// The counterpart of the malloc in ReturnText. NULL is accepted, since free ignores it.
void tarvex_free_text(char* text) noexcept { std::free(text); }

// Creates the generator on the heap and gives ownership to the caller, who ends it with
// tarvex_seeded_random_destroy. There is no status to return, so lack of memory shows as NULL.
tarvex_seeded_random* tarvex_seeded_random_create(uint64_t seed) noexcept {
  // The nothrow form is what makes a failed allocation come back as NULL; the ordinary form would
  // throw out of a noexcept function and end the process.
  return new (std::nothrow) tarvex_seeded_random{tarvex::SeededRandom(seed)};
}

// NULL does nothing, as with any delete. Sources made from this handle keep the bare pointer, so
// they must not be drawn from afterwards.
void tarvex_seeded_random_destroy(tarvex_seeded_random* random) noexcept { delete random; }

// Returns a small struct by value that refers to the generator but does not own it. Two sources
// made from one handle share its state, so a draw through one changes what the other gives next.
tarvex_random_source tarvex_seeded_random_source(tarvex_seeded_random* random) noexcept {
  using tarvex::SeededRandom;
  using tarvex::c_api::SeededDraw;
  // Filled by position, so the order must follow the fields of tarvex_random_source. Mixing up
  // float and double draws would not compile, but swapping a uniform and a Gaussian draw of the
  // same type would go unnoticed.
  return {random, &SeededDraw<&SeededRandom::UniformReal, float>,
          &SeededDraw<&SeededRandom::UniformLongReal, double>,
          &SeededDraw<&SeededRandom::GaussianReal, float>,
          &SeededDraw<&SeededRandom::GaussianLongReal, double>};
}

// The six instances, matching the six entries of kModules; `tarvex_rn` with float and `tarvex_lrn`
// with double come from the same definition. They are expanded inside the extern "C" block so that
// the generated names can be linked from C, while the templates they rely on stay outside it, as
// templates cannot have C linkage.
TARVEX_C_VECTOR_INSTANCE(tarvex_rn, tarvex::RN, float)
TARVEX_C_VECTOR_INSTANCE(tarvex_lrn, tarvex::LRN, double)
TARVEX_C_MATRIX_INSTANCE(tarvex_rmxn, tarvex::RMxN, float)
TARVEX_C_MATRIX_INSTANCE(tarvex_lrmxn, tarvex::LRMxN, double)
TARVEX_C_GAUSS_ELIM_INSTANCE(tarvex_gauss_elim_real, tarvex::GaussElimReal, float)
TARVEX_C_GAUSS_ELIM_INSTANCE(tarvex_gauss_elim_long_real, tarvex::GaussElimLongReal, double)

}  // extern "C"
