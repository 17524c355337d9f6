// SPDX-License-Identifier: MIT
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
#include <vector>

#include "c_api_fault.h"
#include "fp_environment.h"
#include "report_fault.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/kernel_target.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "tarvex/tarvex.h"
#include "tarvex/threads.h"

// Carries C calls into the C++ library and its outcomes back. Each generated function enters Run,
// which marks the thread, hands the operation a Call that turns pointers and counts into checked
// spans and views, and turns exceptions into a status; Compute and ReturnText add a result that is
// stored only on success. Control also flows the other way: CWriter, CFormatter and CRandom call
// the caller's function pointers with the mark lifted and turn a nonzero return into an exception.
// The thread's fault record is the state that calls share, and tarvex_last_fault reads it after a
// call has returned TARVEX_FAULT.
struct tarvex_seeded_random {
  // Held by value, so one handle is one allocation. The callbacks of tarvex_seeded_random_source
  // reach this member through their context pointer, which is the handle itself.
  tarvex::SeededRandom random;
};

namespace tarvex::c_api {
namespace {

// Indexed by tarvex_instance.
const ModuleId* const kModules[] = {
    &RN::kModule,         &LRN::kModule,           &RMxN::kModule,
    &LRMxN::kModule,      &GaussElimReal::kModule, &GaussElimLongReal::kModule,
    &SolverReal::kModule, &SolverLongReal::kModule};

// The details of a fault, kept after the exception that brought them is gone. `present` says
// whether the rest counts: a later call without a fault only clears it and leaves the old details
// in place. `fault.message` points into `message` of the same record, so the text is not a
// separate allocation and nobody frees it.
struct FaultRecord {
  bool present = false;
  tarvex_fault fault{};
  char message[512] = {};
};

// One record for each thread, so a fault in one thread neither hides nor overwrites that of
// another, and no lock is needed. It follows that a fault has to be asked for on the thread that
// made the call, and that pointers into the record end with that thread.
thread_local FaultRecord last_fault;

// Borrows the characters without copying them, so the result is good only as long as what `text`
// views. The length travels with the pointer and no terminator is promised, so C code must go by
// the length.
tarvex_text TextOf(std::string_view text) { return {text.data(), text.size()}; }

// A value as the C interface stores it: a SolveStatus as its tarvex_solve_status, any other as it
// is.
template <class V>
V ForC(V value) {
  // Overload resolution leads here for each V other than SolveStatus. For a SolveStatus the plain
  // function below matches equally well, and a non-template wins over a template. A double from
  // Norm or a bool from Modify thus passes through unchanged.
  return value;
}

// Called by Compute for Solve and Inverse, whose C++ result is a scoped enumeration that does not
// convert to the C one by itself.
tarvex_solve_status ForC(SolveStatus status) {
  // The cast below keeps the number and changes only the type, so it is right only while both
  // enumerations give the four outcomes equal values. Reordering one of them stops the build here
  // instead of giving C callers a wrong outcome. A fifth outcome would need its own comparison.
  static_assert(TARVEX_SOLVED == static_cast<int>(SolveStatus::Solved) &&
                TARVEX_NOT_FINITE == static_cast<int>(SolveStatus::NotFinite) &&
                TARVEX_SINGULAR == static_cast<int>(SolveStatus::Singular) &&
                TARVEX_OVERFLOW == static_cast<int>(SolveStatus::Overflow));
  // Relies on the equalities asserted above.
  return static_cast<tarvex_solve_status>(status);
}

// Called from Run's handler while the exception is still alive. The message is copied because its
// text belongs to the exception, which goes away when the handler ends; the names and sources are
// only pointed to, since they belong to the module.
void Record(const Fault& fault) noexcept {
  const ModuleId& module = fault.module();
  // Modules are told apart by address, not by name, so the fault must refer to the very kModule
  // object listed in the table. A fault of RMxN is found at position 2 and gives the
  // tarvex_instance with value 2. With eight entries, a module that is not listed would give 8,
  // which is why a new instance has to be entered in the table and in the enumeration at the same
  // position.
  const auto* found = std::find(std::begin(kModules), std::end(kModules), &module);
  // Set here and cleared only at the end of Run.
  last_fault.present = true;
  // Replaces the earlier fault as a whole. The message field receives the address of this thread's
  // buffer, which does not change, so it may be set before the new text is copied in below.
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
  // The array has 512 bytes and one is kept for the terminator. A message of 600 characters gives
  // min(600, 511) = 511, with the terminator in the last byte, index 511; one of 20 characters is
  // copied whole, with the terminator at index 20.
  const std::size_t length = std::min(message.size(), sizeof last_fault.message - 1);
  std::memcpy(last_fault.message, message.data(), length);
  // memcpy copies no terminator, and the buffer may still hold a longer message from an earlier
  // fault, whose tail would otherwise show after the new one.
  last_fault.message[length] = '\0';
}

// The operation a C function runs, for which its own checks of the caller's pointers report,
// before the operation reads or writes anything.
class Call {
 public:
  // Keeps a reference and a view, not copies, so both arguments must outlive the Call. Run meets
  // this with modules that are static members and names that are string literals, and its Call
  // lives only while the operation runs.
  Call(const ModuleId& module, std::string_view operation)
      : module_(module), operation_(operation) {}

  // An AssertionFault for this operation unless `condition` holds; `parts` say what is wrong.
  template <class... Parts>
  void Require(bool condition, const Parts&... parts) const {
    // The reporter the check's out-of-line report calls, which copies it.
    const auto Fail = [&module = module_](const detail::FaultSite& site) {
      // Gives the report the module of the function the caller used, so that a bad pointer is
      // recorded under the same instance as a fault raised by the operation itself.
      detail::ReportFault(module, site);
    };
    // The lambda above is not passed on: the check finds it by the name Fail, so renaming it would
    // break this line.
    TARVEX_CHECK_FOR(operation_, condition, AssertionFault, parts...);
  }

  // The argument `name`, a vector: NULL only when it has no elements.
  template <class E>
  std::span<E> Vector(std::string_view name, E* data, std::uint32_t length) const {
    // The check comes before the span is made. For argument `a`, NULL with length 0 passes as an
    // empty vector, while NULL with length 3 is refused with the words "a is NULL with length 3".
    // That a pointer other than NULL really has `length` elements behind it cannot be checked and
    // is the caller's duty.
    Require(data != nullptr || length == 0, name, " is NULL with length ", length);
    // The span refers to the caller's own array, so whatever an operation writes through it lands
    // there directly.
    return std::span<E>(data, length);
  }

  // The argument `name`, a matrix of rows `stride` elements apart: NULL only when it has no
  // elements. The operation checks the stride.
  template <class E>
  MatrixView<E> Matrix(std::string_view name, E* data, std::uint32_t rows, std::uint32_t cols,
                       std::size_t stride) const {
    // Either count being zero makes the matrix empty, so NULL is accepted for 0 x 5 and for 5 x 0
    // alike, but refused for 2 x 3. Both counts go into the message, since one alone would not
    // show why the pointer was needed.
    Require(data != nullptr || rows == 0 || cols == 0, name, " is NULL with ", rows, " x ", cols,
            " elements");
    // The stride counts elements, not bytes, and may exceed the column count. With 3 rows, 4
    // columns and a stride of 6, row 1 starts at element 6 and its column 2 is element 8; elements
    // 4 and 5 lie between the rows and are not part of the matrix.
    return MatrixView<E>(data, rows, cols, stride);
  }

  // The argument `name`, a text: NULL only when it is empty.
  std::string_view Text(std::string_view name, tarvex_text text) const {
    // The length is widened to a fixed type for the message, because size_t is a different type
    // from one platform to another.
    Require(text.data != nullptr || text.length == 0, name, " is NULL with length ",
            std::uint64_t{text.length});
    return {text.data, text.length};
  }

 private:
  const ModuleId& module_;
  std::string_view operation_;
};

// Runs `operation` (given the Call of `module`'s operation `name`) as a C call of this thread and
// gives its outcome; the thread's fault record then tells about this call, whatever nested
// calls its callbacks made.
template <class Operation>
tarvex_status Run(const ModuleId& module, std::string_view name, Operation&& operation) noexcept {
  // An inner function gives the status so that the mark is gone before the record is settled
  // below, and so that every handler can simply return its outcome.
  const tarvex_status status = [&] {
    // Declared outside the try block, so it stays in force while the handlers run and ends when
    // the inner function returns, whichever way the operation went.
    CallMark mark(true);
    try {
      // The argument checks run inside this call as well, because the generated lambdas build
      // their views from the Call. A refused pointer therefore takes the same path to TARVEX_FAULT
      // as a fault of the operation.
      operation(Call(module, name));
      return TARVEX_OK;
    } catch (const Fault& fault) {
      // Must happen inside the handler, since the module, text and line are read from the
      // exception.
      Record(fault);
      return TARVEX_FAULT;
    } catch (const WriterFailure&) {
      // Raised by CWriter when the caller's put_text fails. No details are recorded: the caller's
      // own function failed and knows why.
      return TARVEX_WRITER_FAILURE;
    } catch (const ThreadAlerted&) {
      // Kept apart from a writer failure, so that a caller can tell an alerted thread from output
      // that could not be written.
      return TARVEX_THREAD_ALERTED;
    } catch (const std::bad_alloc&) {
      // Covers memory needed by the operation as well as the copy made in ReturnText. This is the
      // last handler, and the function is noexcept: an exception of any other type ends the
      // program here instead of unwinding into C code, so a new kind of failure needs a handler of
      // its own.
      return TARVEX_NO_MEMORY;
    }
  }();
  // A nested call shares this thread's record. Suppose put_text makes a C call that faults, deals
  // with it and returns 0: `present` is then still true when the outer call succeeds, and without
  // this line tarvex_last_fault would report the inner fault as the outer one's. When the outer
  // call faults, Record has already replaced the inner details.
  if (status != TARVEX_FAULT) last_fault.present = false;
  return status;
}

// Run for an operation with a value: stored through `result`, unless NULL, when it succeeds.
template <class R, class Operation>
tarvex_status Compute(R* result, const ModuleId& module, std::string_view name,
                      Operation&& operation) noexcept {
  // Everything, including the store, happens inside Run, so a failure at any point before the
  // store leaves *result as the caller had it.
  return Run(module, name, [&](const Call& call) {
    // R comes from the type of the caller's pointer, not from the operation. For Solve it is
    // tarvex_solve_status, which ForC supplies; for Dim it is uint32_t.
    const R value = ForC(operation(call));
    // NULL drops only the value, and the operation has run by then. That suits operations such as
    // Dir and Inverse, which also take a writable array.
    if (result != nullptr) *result = value;
  });
}

// Run for ToText: the text goes to the caller in memory of its own, for tarvex_free_text.
template <class Operation>
tarvex_status ReturnText(char** text, std::size_t* length, const ModuleId& module,
                         Operation&& operation) noexcept {
  // The name is fixed here because ToText is the one operation that returns its result this way.
  return Run(module, "ToText", [&](const Call& call) {
    // Checked before any work is done: without a place for the pointer, the memory would have no
    // owner. `length` may be NULL, since the text is also terminated.
    call.Require(text != nullptr, "text is NULL");
    const std::string value = operation(call);
    // malloc and not new, because tarvex_free_text releases it with free. The extra byte is for
    // the terminator: a text of 5 characters takes 6 bytes.
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    // Caught by Run and reported as TARVEX_NO_MEMORY, with *text and *length untouched.
    if (copy == nullptr) throw std::bad_alloc();
    // c_str() gives the characters followed by a terminator, so copying size() + 1 bytes brings it
    // along. Nothing from here to the store of the pointer can throw, so the memory cannot be lost
    // on the way to the caller.
    std::memcpy(copy, value.c_str(), value.size() + 1);
    *text = copy;
    // Leaves out the terminator: 5 for a text of 5 characters. It is the reliable length if the
    // text itself contains a zero byte.
    if (length != nullptr) *length = value.size();
  });
}

// Caller code, run with the thread unmarked so that it may use the C++ interface as usual.
template <class Callback>
int CallOut(Callback&& callback) {
  // Lives until the callback has returned. If the callback makes a C call of its own, Run marks
  // the thread again inside it, so marks nest as the calls do.
  CallMark outside_call(false);
  return callback();
}

// A formatter or a random draw said it failed; the operation reports that as a fault.
class CallbackFailure final : public std::exception {
 public:
  // A literal, so making and throwing this exception needs no memory for its text.
  const char* what() const noexcept override { return "tarvex: a C callback failed"; }
};

// Made on the stack inside Run for a single Print. It refers to the caller's structure instead of
// copying it, so the structure and its context must stay in place until the C call returns.
class CWriter final : public Writer {
 public:
  // `writer`, refused when it or its put_text is NULL.
  CWriter(const Call& call, const tarvex_writer* writer) : writer_(Checked(call, writer)) {}

  // Hands on each piece as pointer and length, so the callback must not look for a terminator. The
  // exceptions are thrown after CallOut has returned, when the thread counts as being inside the C
  // call again.
  void PutText(std::string_view text) override {
    const int status =
        CallOut([&] { return writer_.put_text(writer_.context, text.data(), text.size()); });
    // Tested ahead of the general case below, which would otherwise report an alert from the
    // callback as an ordinary writer failure.
    if (status == TARVEX_THREAD_ALERTED) throw ThreadAlerted();
    // The number itself is not passed on: 1 and -7 both end as TARVEX_WRITER_FAILURE. A callback
    // that wants its caller to know more has to leave it in its context.
    if (status != 0) throw WriterFailure("tarvex: the C writer's put_text failed");
  }

 private:
  // Static because it runs in the constructor's initializer list, before there is a complete
  // object. It has to run there: writer_ is a reference, so the pointer must be known not to be
  // NULL before it is bound.
  static const tarvex_writer& Checked(const Call& call, const tarvex_writer* writer) {
    call.Require(writer != nullptr, "wr is NULL");
    // Comes second because it reads through the pointer that the line above has just checked.
    call.Require(writer->put_text != nullptr, "wr.put_text is NULL");
    return *writer;
  }

  const tarvex_writer& writer_;
};

// Picks the C structure by element type, so that one template serves both families. Anything that
// is not float gets the double form, which fits as long as the instances are made for float and
// double only.
template <class E>
using CFormat =
    std::conditional_t<std::is_same_v<E, float>, tarvex_format_real, tarvex_format_long_real>;

// The caller's formatter, or FormatElement when there is none.
template <class E>
class CFormatter {
 public:
  // `format`, refused when its function is NULL.
  CFormatter(const Call& call, const CFormat<E>* format) : format_(format) {
    // Two kinds of NULL differ here: no structure at all asks for the default formatting, while a
    // structure without a function is refused. The order of the two tests matters, as the second
    // reads through the pointer. The print functions build the formatter before they start
    // printing, so a refusal comes before any output.
    call.Require(format == nullptr || format->format != nullptr, "fmt.format is NULL");
  }

  // Called by the Print operation for elements. It returns a string of its own, so the callback's
  // characters need to last only until they are copied at the end; a callback may therefore fill
  // one buffer again and again.
  std::string operator()(E element) const {
    if (format_ == nullptr) return FormatElement(element);
    // Starts out empty, so a callback that reports success without setting it produces an empty
    // text and not stray memory contents.
    tarvex_text text{};
    // A nonzero return is judged first, and whatever the callback left in `text` is then ignored.
    if (CallOut([&] { return format_->format(format_->context, element, &text); }) != 0) {
      throw CallbackFailure();
    }
    // A length without characters counts as a failed callback, because the copy below would read
    // through NULL. NULL with length 0 is the untouched initial value and stands for an empty
    // text.
    if (text.data == nullptr && text.length != 0) throw CallbackFailure();
    return std::string(text.data, text.length);
  }

 private:
  // NULL is a valid state here and selects FormatElement. The structure remains the caller's.
  const CFormat<E>* format_;
};

// Tells SourceFor which of the caller's draws a fill depends on. It only steers the check: the
// fill itself is chosen by calling URandom or NRandom.
enum class Distribution { kUniform, kGaussian };

// The caller's source for a fill of E elements from `distribution`, refused when it is NULL or
// lacks the draw that the fill makes.
template <class E>
const tarvex_random_source& SourceFor(const Call& call, const tarvex_random_source* rnd,
                                      Distribution distribution) {
  // Comes first, since the later checks read members through the pointer.
  call.Require(rnd != nullptr, "rnd is NULL");
  const bool gaussian = distribution == Distribution::kGaussian;
  // The choice is made at compile time because E is fixed for an instance, while the distribution
  // is an ordinary argument. Only the draw in question is required: tarvex_rn_nrandom needs
  // gaussian_real and accepts a source whose other three draws are NULL.
  if constexpr (std::is_same_v<E, float>) {
    // The condition and the message choose by the same flag, so the name in the message is that of
    // the missing member, such as "rnd.gaussian_real is NULL". The two must be changed together.
    call.Require((gaussian ? rnd->gaussian_real : rnd->uniform_real) != nullptr, "rnd.",
                 gaussian ? "gaussian_real" : "uniform_real", " is NULL");
  } else {
    // The same check for double elements, which use the long_real draws. tarvex_lrn_urandom thus
    // needs uniform_long_real, even if the source has a uniform_real.
    call.Require((gaussian ? rnd->gaussian_long_real : rnd->uniform_long_real) != nullptr, "rnd.",
                 gaussian ? "gaussian_long_real" : "uniform_long_real", " is NULL");
  }
  return *rnd;
}

// Presents the caller's table of draws as the random source that the fills expect. It has all four
// draws because the base class asks for them, but does not check them itself: SourceFor has
// vouched only for the one the fill makes, and a fill that made another kind of draw would need a
// check there too.
class CRandom final : public RandomSource {
 public:
  explicit CRandom(const tarvex_random_source& source) : source_(source) {}

  // The member's function type settles V in Draw, float here and double in the next, so the
  // callback writes to a variable of exactly the type it expects.
  float UniformReal() override { return Draw(source_.uniform_real); }
  double UniformLongReal() override { return Draw(source_.uniform_long_real); }
  float GaussianReal() override { return Draw(source_.gaussian_real); }
  double GaussianLongReal() override { return Draw(source_.gaussian_long_real); }

 private:
  template <class V>
  V Draw(int (*draw)(void*, V*)) {
    // Zero until the callback stores something, so a draw that reports success without storing a
    // value gives 0.
    V value{};
    // The value is dropped when the callback returns nonzero. The mark is lifted and set again for
    // each single draw, so the fill's own code between draws runs as part of the C call.
    if (CallOut([&] { return draw(source_.context, &value); }) != 0) throw CallbackFailure();
    return value;
  }

  // Refers to the caller's table, which must stay unchanged in place until the fill has finished.
  const tarvex_random_source& source_;
};

// Makes a plain function with the callback signature from a member function of SeededRandom. The
// member is a template argument and not a run-time value, because a C function pointer has no room
// for it. `context` must be the handle itself, as the cast accepts any pointer.
template <auto draw, class V>
int SeededDraw(void* context, V* value) {
  *value = (static_cast<tarvex_seeded_random*>(context)->random.*draw)();
  // These draws do not report failure, so a CRandom over them does not raise CallbackFailure.
  return 0;
}

}  // namespace
}  // namespace tarvex::c_api

using tarvex::c_api::Call;
using tarvex::c_api::CFormat;
using tarvex::c_api::CFormatter;
using tarvex::c_api::Compute;
using tarvex::c_api::CRandom;
using tarvex::c_api::CWriter;
using tarvex::c_api::Distribution;
using tarvex::c_api::ReturnText;
using tarvex::c_api::Run;
using tarvex::c_api::SourceFor;

// The pointer and length of the vector argument x, and of the matrix argument x its pointer, row
// and column counts and row stride, checked by the `call` of the function that takes them; a
// text argument. Each function of a matrix is defined with the strides, its plain twin as that
// function with each stride its matrix's column count.
#define TARVEX_C_VEC(x) call.Vector(#x, x, x##_len)
// Builds the other names by pasting: TARVEX_C_MAT(ab) becomes call.Matrix("ab", ab, ab_rows,
// ab_cols, ab_stride). Parameters of the generated functions must keep these suffixes, and since
// the name also goes into the message, renaming one changes what callers read in a fault.
#define TARVEX_C_MAT(x) call.Matrix(#x, x, x##_rows, x##_cols, x##_stride)
// Takes no suffixed names, as a tarvex_text carries its own length.
#define TARVEX_C_TEXT(x) call.Text(#x, x)
// Runs Instance::Operation(arguments...), with `call` for the arguments; also for a value.
#define TARVEX_C_RUN(Instance, Operation, ...) \
  Run(Instance::kModule, #Operation, [&](const Call& call) { Instance::Operation(__VA_ARGS__); })
// The arguments are evaluated inside the lambda, where `call` exists and where Run catches a
// refusal; evaluated outside, a failed check would escape. C++ does not fix the order in which
// function arguments are evaluated, so when two pointers are wrong, which of them is reported may
// differ between builds.
#define TARVEX_C_COMPUTE(result, Instance, Operation, ...) \
  Compute(result, Instance::kModule, #Operation,           \
          [&](const Call& call) { return Instance::Operation(__VA_ARGS__); })
// Expects the surrounding function to name its output parameters `text` and `length`, since they
// are used without being passed in.
#define TARVEX_C_TO_TEXT(Instance, ...)       \
  ReturnText(text, length, Instance::kModule, \
             [&](const Call& call) { return Instance::ToText(__VA_ARGS__); })

// clang-format off
#define TARVEX_C_VECTOR_INSTANCE(prefix, Vec, E)                                                  \
  tarvex_status prefix##_dim(const E* a, uint32_t a_len, uint32_t* result) noexcept {             \
    return TARVEX_C_COMPUTE(result, Vec, Dim, TARVEX_C_VEC(a));                                   \
  }                                                                                               \
  tarvex_status prefix##_fill(E* a, uint32_t a_len, double x) noexcept {                          \
    return TARVEX_C_RUN(Vec, Fill, TARVEX_C_VEC(a), x);                                           \
  }                                                                                               \
  tarvex_status prefix##_axis(E* a, uint32_t a_len, uint32_t i) noexcept {                        \
    return TARVEX_C_RUN(Vec, Axis, TARVEX_C_VEC(a), i);                                           \
  }                                                                                               \
  tarvex_status prefix##_get(const E* a, uint32_t a_len, uint32_t i, double* result) noexcept {   \
    return TARVEX_C_COMPUTE(result, Vec, Get, TARVEX_C_VEC(a), i);                                \
  }                                                                                               \
  tarvex_status prefix##_set(E* a, uint32_t a_len, uint32_t i, double x) noexcept {               \
    return TARVEX_C_RUN(Vec, Set, TARVEX_C_VEC(a), i, x);                                         \
  }                                                                                               \
  tarvex_status prefix##_add(E* a, uint32_t a_len, const E* b, uint32_t b_len) noexcept {         \
    return TARVEX_C_RUN(Vec, Add, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                              \
  }                                                                                               \
  tarvex_status prefix##_sub(E* a, uint32_t a_len, const E* b, uint32_t b_len) noexcept {         \
    return TARVEX_C_RUN(Vec, Sub, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                              \
  }                                                                                               \
  tarvex_status prefix##_neg(E* a, uint32_t a_len) noexcept {                                     \
    return TARVEX_C_RUN(Vec, Neg, TARVEX_C_VEC(a));                                               \
  }                                                                                               \
  tarvex_status prefix##_scale(double s, E* a, uint32_t a_len) noexcept {                         \
    return TARVEX_C_RUN(Vec, Scale, s, TARVEX_C_VEC(a));                                          \
  }                                                                                               \
  tarvex_status prefix##_weigh(const double* w, uint32_t w_len, E* a, uint32_t a_len) noexcept {  \
    return TARVEX_C_RUN(Vec, Weigh, TARVEX_C_VEC(w), TARVEX_C_VEC(a));                            \
  }                                                                                               \
  tarvex_status prefix##_mix(double s, E* a, uint32_t a_len, double t, const E* b,                \
                             uint32_t b_len) noexcept {                                           \
    return TARVEX_C_RUN(Vec, Mix, s, TARVEX_C_VEC(a), t, TARVEX_C_VEC(b));                        \
  }                                                                                               \
  tarvex_status prefix##_modify(E* a, uint32_t a_len, double s, const E* b, uint32_t b_len,       \
                                bool* result) noexcept {                                          \
    return TARVEX_C_COMPUTE(result, Vec, Modify, TARVEX_C_VEC(a), s, TARVEX_C_VEC(b));            \
  }                                                                                               \
  tarvex_status prefix##_norm(const E* a, uint32_t a_len, double* result) noexcept {              \
    return TARVEX_C_COMPUTE(result, Vec, Norm, TARVEX_C_VEC(a));                                  \
  }                                                                                               \
  tarvex_status prefix##_norm_sqr(const E* a, uint32_t a_len, double* result) noexcept {          \
    return TARVEX_C_COMPUTE(result, Vec, NormSqr, TARVEX_C_VEC(a));                               \
  }                                                                                               \
  tarvex_status prefix##_dir(E* a, uint32_t a_len, double* result) noexcept {                     \
    return TARVEX_C_COMPUTE(result, Vec, Dir, TARVEX_C_VEC(a));                                   \
  }                                                                                               \
  tarvex_status prefix##_dist(const E* a, uint32_t a_len, const E* b, uint32_t b_len,             \
                              double* result) noexcept {                                          \
    return TARVEX_C_COMPUTE(result, Vec, Dist, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                 \
  }                                                                                               \
  tarvex_status prefix##_dist_sqr(const E* a, uint32_t a_len, const E* b, uint32_t b_len,         \
                                  double* result) noexcept {                                      \
    return TARVEX_C_COMPUTE(result, Vec, DistSqr, TARVEX_C_VEC(a), TARVEX_C_VEC(b));              \
  }                                                                                               \
  tarvex_status prefix##_linf_norm(const E* a, uint32_t a_len, double* result) noexcept {         \
    return TARVEX_C_COMPUTE(result, Vec, LInfNorm, TARVEX_C_VEC(a));                              \
  }                                                                                               \
  tarvex_status prefix##_linf_dist(const E* a, uint32_t a_len, const E* b, uint32_t b_len,        \
                                   double* result) noexcept {                                     \
    return TARVEX_C_COMPUTE(result, Vec, LInfDist, TARVEX_C_VEC(a), TARVEX_C_VEC(b));             \
  }                                                                                               \
  tarvex_status prefix##_linf_dir(E* s, uint32_t s_len, double* result) noexcept {                \
    return TARVEX_C_COMPUTE(result, Vec, LInfDir, TARVEX_C_VEC(s));                               \
  }                                                                                               \
  tarvex_status prefix##_dot(const E* a, uint32_t a_len, const E* b, uint32_t b_len,              \
                             double* result) noexcept {                                           \
    return TARVEX_C_COMPUTE(result, Vec, Dot, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                  \
  }                                                                                               \
  tarvex_status prefix##_cos(const E* a, uint32_t a_len, const E* b, uint32_t b_len,              \
                             double* result) noexcept {                                           \
    return TARVEX_C_COMPUTE(result, Vec, Cos, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                  \
  }                                                                                               \
  tarvex_status prefix##_sin(const E* a, uint32_t a_len, const E* b, uint32_t b_len,              \
                             double* result) noexcept {                                           \
    return TARVEX_C_COMPUTE(result, Vec, Sin, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                  \
  }                                                                                               \
  tarvex_status prefix##_decompose(E* a, uint32_t a_len, E* b, uint32_t b_len) noexcept {         \
    return TARVEX_C_RUN(Vec, Decompose, TARVEX_C_VEC(a), TARVEX_C_VEC(b));                        \
  }                                                                                               \
  tarvex_status prefix##_triangularize_strided(E* m, uint32_t m_rows, uint32_t m_cols,            \
                                               size_t m_stride, bool total) noexcept {            \
    return TARVEX_C_RUN(Vec, Triangularize, TARVEX_C_MAT(m), total);                              \
  }                                                                                               \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                    \
                                       bool total) noexcept {                                     \
    return prefix##_triangularize_strided(m, m_rows, m_cols, m_cols, total);                      \
  }                                                                                               \
  tarvex_status prefix##_to_real(const E* a, uint32_t a_len, float* c, uint32_t c_len) noexcept { \
    return TARVEX_C_RUN(Vec, ToReal, TARVEX_C_VEC(a), TARVEX_C_VEC(c));                           \
  }                                                                                               \
  tarvex_status prefix##_to_long_real(const E* a, uint32_t a_len, double* c,                      \
                                      uint32_t c_len) noexcept {                                  \
    return TARVEX_C_RUN(Vec, ToLongReal, TARVEX_C_VEC(a), TARVEX_C_VEC(c));                       \
  }                                                                                               \
  tarvex_status prefix##_from_real(E* a, uint32_t a_len, const float* c,                          \
                                   uint32_t c_len) noexcept {                                     \
    return TARVEX_C_RUN(Vec, FromReal, TARVEX_C_VEC(a), TARVEX_C_VEC(c));                         \
  }                                                                                               \
  tarvex_status prefix##_from_long_real(E* a, uint32_t a_len, const double* c,                    \
                                        uint32_t c_len) noexcept {                                \
    return TARVEX_C_RUN(Vec, FromLongReal, TARVEX_C_VEC(a), TARVEX_C_VEC(c));                     \
  }                                                                                               \
  tarvex_status prefix##_urandom(E* a, uint32_t a_len, const tarvex_random_source* rnd,           \
                                 double min, double max) noexcept {                               \
    return Run(Vec::kModule, "URandom", [&](const Call& call) {                                   \
      CRandom source(SourceFor<E>(call, rnd, Distribution::kUniform));                            \
      Vec::URandom(TARVEX_C_VEC(a), source, min, max);                                            \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_nrandom(E* a, uint32_t a_len, const tarvex_random_source* rnd,           \
                                 double avg, double dev) noexcept {                               \
    return Run(Vec::kModule, "NRandom", [&](const Call& call) {                                   \
      CRandom source(SourceFor<E>(call, rnd, Distribution::kGaussian));                           \
      Vec::NRandom(TARVEX_C_VEC(a), source, avg, dev);                                            \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_print(const tarvex_writer* wr, const E* a, uint32_t a_len,               \
                               tarvex_text lp, tarvex_text sep, tarvex_text rp,                   \
                               const CFormat<E>* fmt) noexcept {                                  \
    return Run(Vec::kModule, "Print", [&](const Call& call) {                                     \
      CWriter writer(call, wr);                                                                   \
      CFormatter<E> formatter(call, fmt);                                                         \
      Vec::Print(writer, TARVEX_C_VEC(a), TARVEX_C_TEXT(lp), TARVEX_C_TEXT(sep),                  \
                 TARVEX_C_TEXT(rp), formatter);                                                   \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_to_text(const E* m, uint32_t m_len, char** text,                         \
                                 size_t* length) noexcept {                                       \
    return TARVEX_C_TO_TEXT(Vec, TARVEX_C_VEC(m));                                                \
  }

// The plain functions only add strides and leave all checks to the strided ones. tarvex_rmxn_get
// on a 3 x 4 matrix passes 4 as the stride, so row 1, column 2 is element 1 * 4 + 2 = 6. Where
// there are several matrices, each gets its own column count: Mul passes m_cols, n_cols and
// r_cols. Print builds its writer and formatter first and checks the texts as arguments, so each
// refusal comes before output starts.
#define TARVEX_C_MATRIX_INSTANCE(prefix, Mat, E)                                                  \
  tarvex_status prefix##_nrows_strided(const E* m, uint32_t m_rows, uint32_t m_cols,              \
                                       size_t m_stride, uint32_t* result) noexcept {              \
    return TARVEX_C_COMPUTE(result, Mat, NRows, TARVEX_C_MAT(m));                                 \
  }                                                                                               \
  tarvex_status prefix##_nrows(const E* m, uint32_t m_rows, uint32_t m_cols,                      \
                               uint32_t* result) noexcept {                                       \
    return prefix##_nrows_strided(m, m_rows, m_cols, m_cols, result);                             \
  }                                                                                               \
  tarvex_status prefix##_ncols_strided(const E* m, uint32_t m_rows, uint32_t m_cols,              \
                                       size_t m_stride, uint32_t* result) noexcept {              \
    return TARVEX_C_COMPUTE(result, Mat, NCols, TARVEX_C_MAT(m));                                 \
  }                                                                                               \
  tarvex_status prefix##_ncols(const E* m, uint32_t m_rows, uint32_t m_cols,                      \
                               uint32_t* result) noexcept {                                       \
    return prefix##_ncols_strided(m, m_rows, m_cols, m_cols, result);                             \
  }                                                                                               \
  tarvex_status prefix##_fill_strided(E* m, uint32_t m_rows, uint32_t m_cols, size_t m_stride,    \
                                      double x) noexcept {                                        \
    return TARVEX_C_RUN(Mat, Fill, TARVEX_C_MAT(m), x);                                           \
  }                                                                                               \
  tarvex_status prefix##_fill(E* m, uint32_t m_rows, uint32_t m_cols, double x) noexcept {        \
    return prefix##_fill_strided(m, m_rows, m_cols, m_cols, x);                                   \
  }                                                                                               \
  tarvex_status prefix##_identity_strided(E* m, uint32_t m_rows, uint32_t m_cols,                 \
                                          size_t m_stride) noexcept {                             \
    return TARVEX_C_RUN(Mat, Identity, TARVEX_C_MAT(m));                                          \
  }                                                                                               \
  tarvex_status prefix##_identity(E* m, uint32_t m_rows, uint32_t m_cols) noexcept {              \
    return prefix##_identity_strided(m, m_rows, m_cols, m_cols);                                  \
  }                                                                                               \
  tarvex_status prefix##_diagonal_strided(E* m, uint32_t m_rows, uint32_t m_cols,                 \
                                          size_t m_stride, const double* a,                       \
                                          uint32_t a_len) noexcept {                              \
    return TARVEX_C_RUN(Mat, Diagonal, TARVEX_C_MAT(m), TARVEX_C_VEC(a));                         \
  }                                                                                               \
  tarvex_status prefix##_diagonal(E* m, uint32_t m_rows, uint32_t m_cols, const double* a,        \
                                  uint32_t a_len) noexcept {                                      \
    return prefix##_diagonal_strided(m, m_rows, m_cols, m_cols, a, a_len);                        \
  }                                                                                               \
  tarvex_status prefix##_get_strided(const E* m, uint32_t m_rows, uint32_t m_cols,                \
                                     size_t m_stride, uint32_t i, uint32_t j,                     \
                                     double* result) noexcept {                                   \
    return TARVEX_C_COMPUTE(result, Mat, Get, TARVEX_C_MAT(m), i, j);                             \
  }                                                                                               \
  tarvex_status prefix##_get(const E* m, uint32_t m_rows, uint32_t m_cols, uint32_t i,            \
                             uint32_t j, double* result) noexcept {                               \
    return prefix##_get_strided(m, m_rows, m_cols, m_cols, i, j, result);                         \
  }                                                                                               \
  tarvex_status prefix##_set_strided(E* a, uint32_t a_rows, uint32_t a_cols, size_t a_stride,     \
                                     uint32_t i, uint32_t j, double x) noexcept {                 \
    return TARVEX_C_RUN(Mat, Set, TARVEX_C_MAT(a), i, j, x);                                      \
  }                                                                                               \
  tarvex_status prefix##_set(E* a, uint32_t a_rows, uint32_t a_cols, uint32_t i, uint32_t j,      \
                             double x) noexcept {                                                 \
    return prefix##_set_strided(a, a_rows, a_cols, a_cols, i, j, x);                              \
  }                                                                                               \
  tarvex_status prefix##_map_row_strided(const E* a, uint32_t a_len, const E* m, uint32_t m_rows, \
                                         uint32_t m_cols, size_t m_stride, E* r,                  \
                                         uint32_t r_len) noexcept {                               \
    return TARVEX_C_RUN(Mat, MapRow, TARVEX_C_VEC(a), TARVEX_C_MAT(m), TARVEX_C_VEC(r));          \
  }                                                                                               \
  tarvex_status prefix##_map_row(const E* a, uint32_t a_len, const E* m, uint32_t m_rows,         \
                                 uint32_t m_cols, E* r, uint32_t r_len) noexcept {                \
    return prefix##_map_row_strided(a, a_len, m, m_rows, m_cols, m_cols, r, r_len);               \
  }                                                                                               \
  tarvex_status prefix##_map_col_strided(const E* m, uint32_t m_rows, uint32_t m_cols,            \
                                         size_t m_stride, const E* a, uint32_t a_len, E* r,       \
                                         uint32_t r_len) noexcept {                               \
    return TARVEX_C_RUN(Mat, MapCol, TARVEX_C_MAT(m), TARVEX_C_VEC(a), TARVEX_C_VEC(r));          \
  }                                                                                               \
  tarvex_status prefix##_map_col(const E* m, uint32_t m_rows, uint32_t m_cols, const E* a,        \
                                 uint32_t a_len, E* r, uint32_t r_len) noexcept {                 \
    return prefix##_map_col_strided(m, m_rows, m_cols, m_cols, a, a_len, r, r_len);               \
  }                                                                                               \
  tarvex_status prefix##_mul_strided(const E* m, uint32_t m_rows, uint32_t m_cols,                \
                                     size_t m_stride, const E* n, uint32_t n_rows,                \
                                     uint32_t n_cols, size_t n_stride, E* r, uint32_t r_rows,     \
                                     uint32_t r_cols, size_t r_stride) noexcept {                 \
    return TARVEX_C_RUN(Mat, Mul, TARVEX_C_MAT(m), TARVEX_C_MAT(n), TARVEX_C_MAT(r));             \
  }                                                                                               \
  tarvex_status prefix##_mul(const E* m, uint32_t m_rows, uint32_t m_cols, const E* n,            \
                             uint32_t n_rows, uint32_t n_cols, E* r, uint32_t r_rows,             \
                             uint32_t r_cols) noexcept {                                          \
    return prefix##_mul_strided(m, m_rows, m_cols, m_cols, n, n_rows, n_cols, n_cols, r, r_rows,  \
                                r_cols, r_cols);                                                  \
  }                                                                                               \
  tarvex_status prefix##_triangularize_strided(E* m, uint32_t m_rows, uint32_t m_cols,            \
                                               size_t m_stride, bool total) noexcept {            \
    return TARVEX_C_RUN(Mat, Triangularize, TARVEX_C_MAT(m), total);                              \
  }                                                                                               \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                    \
                                       bool total) noexcept {                                     \
    return prefix##_triangularize_strided(m, m_rows, m_cols, m_cols, total);                      \
  }                                                                                               \
  tarvex_status prefix##_to_real_strided(const E* m, uint32_t m_rows, uint32_t m_cols,            \
                                         size_t m_stride, float* c, uint32_t c_rows,              \
                                         uint32_t c_cols, size_t c_stride) noexcept {             \
    return TARVEX_C_RUN(Mat, ToReal, TARVEX_C_MAT(m), TARVEX_C_MAT(c));                           \
  }                                                                                               \
  tarvex_status prefix##_to_real(const E* m, uint32_t m_rows, uint32_t m_cols, float* c,          \
                                 uint32_t c_rows, uint32_t c_cols) noexcept {                     \
    return prefix##_to_real_strided(m, m_rows, m_cols, m_cols, c, c_rows, c_cols, c_cols);        \
  }                                                                                               \
  tarvex_status prefix##_to_long_real_strided(const E* m, uint32_t m_rows, uint32_t m_cols,       \
                                              size_t m_stride, double* c, uint32_t c_rows,        \
                                              uint32_t c_cols, size_t c_stride) noexcept {        \
    return TARVEX_C_RUN(Mat, ToLongReal, TARVEX_C_MAT(m), TARVEX_C_MAT(c));                       \
  }                                                                                               \
  tarvex_status prefix##_to_long_real(const E* m, uint32_t m_rows, uint32_t m_cols, double* c,    \
                                      uint32_t c_rows, uint32_t c_cols) noexcept {                \
    return prefix##_to_long_real_strided(m, m_rows, m_cols, m_cols, c, c_rows, c_cols, c_cols);   \
  }                                                                                               \
  tarvex_status prefix##_from_real_strided(E* a, uint32_t a_rows, uint32_t a_cols,                \
                                           size_t a_stride, const float* c, uint32_t c_rows,      \
                                           uint32_t c_cols, size_t c_stride) noexcept {           \
    return TARVEX_C_RUN(Mat, FromReal, TARVEX_C_MAT(a), TARVEX_C_MAT(c));                         \
  }                                                                                               \
  tarvex_status prefix##_from_real(E* a, uint32_t a_rows, uint32_t a_cols, const float* c,        \
                                   uint32_t c_rows, uint32_t c_cols) noexcept {                   \
    return prefix##_from_real_strided(a, a_rows, a_cols, a_cols, c, c_rows, c_cols, c_cols);      \
  }                                                                                               \
  tarvex_status prefix##_from_long_real_strided(E* a, uint32_t a_rows, uint32_t a_cols,           \
                                                size_t a_stride, const double* c,                 \
                                                uint32_t c_rows, uint32_t c_cols,                 \
                                                size_t c_stride) noexcept {                       \
    return TARVEX_C_RUN(Mat, FromLongReal, TARVEX_C_MAT(a), TARVEX_C_MAT(c));                     \
  }                                                                                               \
  tarvex_status prefix##_from_long_real(E* a, uint32_t a_rows, uint32_t a_cols, const double* c,  \
                                        uint32_t c_rows, uint32_t c_cols) noexcept {              \
    return prefix##_from_long_real_strided(a, a_rows, a_cols, a_cols, c, c_rows, c_cols, c_cols); \
  }                                                                                               \
  tarvex_status prefix##_print_strided(const tarvex_writer* wr, const E* m, uint32_t m_rows,      \
                                       uint32_t m_cols, size_t m_stride, tarvex_text olp,         \
                                       tarvex_text osep, tarvex_text orp, tarvex_text ilp,        \
                                       tarvex_text isep, tarvex_text irp, const CFormat<E>* fmt,  \
                                       bool align) noexcept {                                     \
    return Run(Mat::kModule, "Print", [&](const Call& call) {                                     \
      CWriter writer(call, wr);                                                                   \
      CFormatter<E> formatter(call, fmt);                                                         \
      Mat::Print(writer, TARVEX_C_MAT(m), TARVEX_C_TEXT(olp), TARVEX_C_TEXT(osep),                \
                 TARVEX_C_TEXT(orp), TARVEX_C_TEXT(ilp), TARVEX_C_TEXT(isep), TARVEX_C_TEXT(irp), \
                 formatter, align);                                                               \
    });                                                                                           \
  }                                                                                               \
  tarvex_status prefix##_print(const tarvex_writer* wr, const E* m, uint32_t m_rows,              \
                               uint32_t m_cols, tarvex_text olp, tarvex_text osep,                \
                               tarvex_text orp, tarvex_text ilp, tarvex_text isep,                \
                               tarvex_text irp, const CFormat<E>* fmt, bool align) noexcept {     \
    return prefix##_print_strided(wr, m, m_rows, m_cols, m_cols, olp, osep, orp, ilp, isep, irp,  \
                                  fmt, align);                                                    \
  }                                                                                               \
  tarvex_status prefix##_to_text_strided(const E* m, uint32_t m_rows, uint32_t m_cols,            \
                                         size_t m_stride, char** text, size_t* length) noexcept { \
    return TARVEX_C_TO_TEXT(Mat, TARVEX_C_MAT(m));                                                \
  }                                                                                               \
  tarvex_status prefix##_to_text(const E* m, uint32_t m_rows, uint32_t m_cols, char** text,       \
                                 size_t* length) noexcept {                                       \
    return prefix##_to_text_strided(m, m_rows, m_cols, m_cols, text, length);                     \
  }

// The vector and matrix families generate functions with the same endings, and the prefix keeps
// them apart. Each runs Triangularize of its own class and passes that class's module, so a fault
// names the instance the caller chose even where the operations do similar work. The matrix is
// worked on in the caller's array, and `total` is handed on unchanged.
#define TARVEX_C_GAUSS_ELIM_INSTANCE(prefix, Elim, E)                                             \
  tarvex_status prefix##_triangularize_strided(E* m, uint32_t m_rows, uint32_t m_cols,            \
                                               size_t m_stride, bool total) noexcept {            \
    return TARVEX_C_RUN(Elim, Triangularize, TARVEX_C_MAT(m), total);                             \
  }                                                                                               \
  tarvex_status prefix##_triangularize(E* m, uint32_t m_rows, uint32_t m_cols,                    \
                                       bool total) noexcept {                                     \
    return prefix##_triangularize_strided(m, m_rows, m_cols, m_cols, total);                      \
  }

// Solve and Inverse have two outcomes to look at, in this order. The returned status says whether
// the operation ran, and only with TARVEX_OK has *result been set, which then says how the system
// turned out. A singular matrix can thus come back as TARVEX_OK with TARVEX_SINGULAR in *result.
// The matrix arguments are writable views of the caller's array, for Determinant too, so a caller
// who needs the original values must keep a copy.
#define TARVEX_C_SOLVER_INSTANCE(prefix, Solver, E)                                               \
  tarvex_status prefix##_solve_strided(E* ab, uint32_t ab_rows, uint32_t ab_cols,                 \
                                       size_t ab_stride, tarvex_solve_status* result) noexcept {  \
    return TARVEX_C_COMPUTE(result, Solver, Solve, TARVEX_C_MAT(ab));                             \
  }                                                                                               \
  tarvex_status prefix##_solve(E* ab, uint32_t ab_rows, uint32_t ab_cols,                         \
                               tarvex_solve_status* result) noexcept {                            \
    return prefix##_solve_strided(ab, ab_rows, ab_cols, ab_cols, result);                         \
  }                                                                                               \
  tarvex_status prefix##_determinant_strided(E* a, uint32_t a_rows, uint32_t a_cols,              \
                                             size_t a_stride, double* result) noexcept {          \
    return TARVEX_C_COMPUTE(result, Solver, Determinant, TARVEX_C_MAT(a));                        \
  }                                                                                               \
  tarvex_status prefix##_determinant(E* a, uint32_t a_rows, uint32_t a_cols,                      \
                                     double* result) noexcept {                                   \
    return prefix##_determinant_strided(a, a_rows, a_cols, a_cols, result);                       \
  }                                                                                               \
  tarvex_status prefix##_inverse_strided(E* ai, uint32_t ai_rows, uint32_t ai_cols,               \
                                         size_t ai_stride,                                        \
                                         tarvex_solve_status* result) noexcept {                  \
    return TARVEX_C_COMPUTE(result, Solver, Inverse, TARVEX_C_MAT(ai));                           \
  }                                                                                               \
  tarvex_status prefix##_inverse(E* ai, uint32_t ai_rows, uint32_t ai_cols,                       \
                                 tarvex_solve_status* result) noexcept {                          \
    return prefix##_inverse_strided(ai, ai_rows, ai_cols, ai_cols, result);                       \
  }
// clang-format on

extern "C" {

// Does not go through Run, so asking neither clears nor changes the record, and asking twice gives
// the same answer.
bool tarvex_last_fault(tarvex_fault* fault) noexcept {
  const auto& record = tarvex::c_api::last_fault;
  // Copies the structure but not the text: the copied message pointer still leads to this thread's
  // buffer, and the thread's next fault overwrites what it shows. A caller that keeps faults must
  // copy the characters. *fault stays as it was when there is none to report, and NULL asks only
  // whether there is one.
  if (record.present && fault != nullptr) *fault = record.fault;
  return record.present;
}

bool tarvex_set_abort_on_fault(bool enabled) noexcept {
  // Called directly and not through Run, so the thread's fault record stays as it was.
  return tarvex::c_api::SetAbortOnFault(enabled);
}

// The counterpart of the malloc in ReturnText, meant for what the to_text functions gave out and
// nothing else. NULL is allowed and does nothing. The kernel target names are borrowed and must
// not come here.
void tarvex_free_text(char* text) noexcept { std::free(text); }

tarvex_seeded_random* tarvex_seeded_random_create(uint64_t seed) noexcept {
  // The nothrow form gives NULL when there is no memory for the handle, so callers must test the
  // result before they use it. The handle is theirs until they pass it to
  // tarvex_seeded_random_destroy.
  return new (std::nothrow) tarvex_seeded_random{tarvex::SeededRandom(seed)};
}

unsigned tarvex_thread_count(void) noexcept { return tarvex::ThreadCount(); }

unsigned tarvex_set_thread_count(unsigned count) noexcept { return tarvex::SetThreadCount(count); }

// Gives the scope back by value, so the caller keeps it without any allocation. Floating-point
// control belongs to a thread, so the scope has to be left on the thread that entered it, and
// nested scopes are left in reverse order.
tarvex_fp_scope tarvex_fp_scope_enter(void) noexcept {
  tarvex_fp_scope scope;
  // One call fills both fields: the return value goes into `switched`, while `caller_control` is
  // passed as the place for the caller's setting.
  scope.switched = tarvex::detail::OpenDefaultScope(scope.caller_control);
  return scope;
}

void tarvex_fp_scope_leave(tarvex_fp_scope scope) noexcept {
  // Both fields must come back just as tarvex_fp_scope_enter gave them, since they are all that is
  // known about the state before the scope.
  tarvex::detail::CloseDefaultScope(scope.switched, scope.caller_control);
}

// The names live in the library's list of targets, made at its first use: without memory for
// it there is no name to give.
tarvex_text tarvex_kernel_target(void) noexcept {
  try {
    // The text is borrowed from the library's list: it stays readable after this returns, and the
    // caller does not free it.
    return tarvex::c_api::TextOf(tarvex::KernelTarget());
  } catch (const std::bad_alloc&) {
    // Points at a literal, so the pointer is not NULL even though there is no name; the length of
    // 0 is what tells the caller.
    return {"", 0};
  }
}

// Serves for counting and for filling: a first call with NULL gives the number of names, a second
// with an array of that size receives them. With NULL the capacity is not looked at.
size_t tarvex_kernel_targets(tarvex_text* targets, size_t capacity) noexcept {
  try {
    // The vector is a local and goes away, but its elements are only views. The characters stay in
    // the library's list, so the texts copied out below remain usable.
    const std::vector<std::string_view> names = tarvex::KernelTargets();
    if (targets != nullptr) {
      // Never fills more than the array holds or than there are names: with 3 names and a capacity
      // of 2, two entries are written. The signed type is the one that iterator arithmetic takes.
      const auto filled = static_cast<std::ptrdiff_t>(std::min(capacity, names.size()));
      std::transform(names.begin(), names.begin() + filled, targets, tarvex::c_api::TextOf);
    }
    // The number of names there are, not of those written. In the case of 3 names and a capacity
    // of 2 this is 3, and a result above the capacity tells the caller that the list was cut
    // short.
    return names.size();
  } catch (const std::bad_alloc&) {
    // Without memory for the list no entry has been written, and 0 keeps the caller from reading
    // any.
    return 0;
  }
}

bool tarvex_set_kernel_target(tarvex_text name) noexcept {
  // There is no Call here to report a fault, so a length without characters simply gives false.
  // NULL with length 0 goes on as an empty name for the library to judge.
  if (name.data == nullptr && name.length != 0) return false;
  try {
    return tarvex::SetKernelTarget({name.data, name.length});
  } catch (const std::bad_alloc&) {
    // False therefore also covers running out of memory, which a caller cannot tell apart from the
    // other cases of false.
    return false;
  }
}

// Matches the new in tarvex_seeded_random_create, and NULL does nothing. Sources made from the
// handle keep pointing to it, so none of them may be used for a draw afterwards.
void tarvex_seeded_random_destroy(tarvex_seeded_random* random) noexcept { delete random; }

// The source borrows the handle and owns nothing, so it needs no release and can be copied freely;
// all copies draw from the same generator. The handle must not be NULL, since it is only passed on
// here and followed at the first draw.
tarvex_random_source tarvex_seeded_random_source(tarvex_seeded_random* random) noexcept {
  using tarvex::SeededRandom;
  using tarvex::c_api::SeededDraw;
  // Filled by position: the context, then the uniform draws for float and double, then the
  // Gaussian ones. The two float draws have the same type, as have the two double ones, so
  // swapping them would still compile and silently give numbers from the wrong distribution.
  return {random, &SeededDraw<&SeededRandom::UniformReal, float>,
          &SeededDraw<&SeededRandom::UniformLongReal, double>,
          &SeededDraw<&SeededRandom::GaussianReal, float>,
          &SeededDraw<&SeededRandom::GaussianLongReal, double>};
}

// Defines the exported functions, with C linkage because they stand inside the extern "C" block.
// The element type has to be that of the C++ class, float for RN and double for LRN; scalars,
// weights and results such as norms are double in both. A further instance needs a line here, an
// entry in kModules and a tarvex_instance value at the same position, or its faults would carry a
// wrong index.
TARVEX_C_VECTOR_INSTANCE(tarvex_rn, tarvex::RN, float)
TARVEX_C_VECTOR_INSTANCE(tarvex_lrn, tarvex::LRN, double)
TARVEX_C_MATRIX_INSTANCE(tarvex_rmxn, tarvex::RMxN, float)
TARVEX_C_MATRIX_INSTANCE(tarvex_lrmxn, tarvex::LRMxN, double)
TARVEX_C_GAUSS_ELIM_INSTANCE(tarvex_gauss_elim_real, tarvex::GaussElimReal, float)
TARVEX_C_GAUSS_ELIM_INSTANCE(tarvex_gauss_elim_long_real, tarvex::GaussElimLongReal, double)
TARVEX_C_SOLVER_INSTANCE(tarvex_solver_real, tarvex::SolverReal, float)
TARVEX_C_SOLVER_INSTANCE(tarvex_solver_long_real, tarvex::SolverLongReal, double)

}  // extern "C"
