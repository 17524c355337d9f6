// SPDX-License-Identifier: MIT
// The C interface: the same bits as the C++ operations, faults as a status and a per-thread
// record that leave the C++ hook alone, and the caller's callbacks, failing ones included.
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "matrix_test_support.h"
#include "strided_support.h"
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
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::TestMatrix;

// Copies by length, so the text needs no terminator and the copy outlives the storage that the
// tarvex_text points into.
std::string Str(tarvex_text text) { return std::string(text.data, text.length); }
// Borrows the characters, with the terminator left out of the length. The argument has to outlive
// each use of the result, which string literals do and which the kernel target test ensures with a
// named std::string.
tarvex_text Text(const char* text) { return {text, std::char_traits<char>::length(text)}; }

// The code and message of the Fault a C++ call raises, for comparing with the C record.
template <class Call>
std::pair<std::uint32_t, std::string> CxxFault(Call&& call) {
  // This depends on a C++ fault arriving as a thrown Fault, so the hook in force must throw one.
  // An exception of another type passes through and fails the calling test.
  try {
    call();
  } catch (const Fault& fault) {
    return {fault.code(), fault.what()};
  }
  // Reached when the call returned normally. The failure is recorded without stopping the test,
  // and the caller then compares against code 0 and an empty message.
  ADD_FAILURE() << "no fault";
  return {};
}

// Each C call overwrites its vector and the C++ call does the same to a copy taken beforehand.
// Later steps feed the C results to the C functions and the C++ results to the C++ ones, so a
// difference in an early step can show up again further down.
TEST(CApiResults, VectorOperationsGiveTheCxxBits) {
  const std::vector<float> b = {0.1f, -3.5f, 1e-8f, 7.25f};
  std::vector<float> a = {1.5f, 2.25f, -0.3f, 1e7f};
  std::vector<float> expected = a;
  ASSERT_EQ(tarvex_rn_mix(0.3, a.data(), 4, 1.7, b.data(), 4), TARVEX_OK);
  RN::Mix(0.3, expected, 1.7, b);
  // Comparing bits is stricter than comparing values: 0.0 and -0.0 are equal as values but differ
  // here, and so does a last-place rounding difference.
  EXPECT_EQ(Bits(a), Bits(expected));

  double dot = 0.0;
  ASSERT_EQ(tarvex_rn_dot(a.data(), 4, b.data(), 4, &dot), TARVEX_OK);
  EXPECT_EQ(Bits(dot), Bits(RN::Dot(expected, b)));

  const std::vector<double> w = {0.1, 3.0, -2.0, 1.0 / 3.0};
  std::vector<double> la = {1.0, 2.0, 3.0, 4.0};
  std::vector<double> lexpected = la;
  ASSERT_EQ(tarvex_lrn_weigh(w.data(), 4, la.data(), 4), TARVEX_OK);
  LRN::Weigh(w, lexpected);
  EXPECT_EQ(Bits(la), Bits(lexpected));
  double sine = 0.0;
  ASSERT_EQ(tarvex_lrn_sin(la.data(), 4, w.data(), 4, &sine), TARVEX_OK);
  EXPECT_EQ(Bits(sine), Bits(LRN::Sin(lexpected, w)));
}

TEST(CApiResults, MatrixProductsAndEliminationGiveTheCxxBits) {
  // The magnitudes are mixed so that rounding matters. With m as 2 x 3 and n as 3 x 2, both row by
  // row, element (1, 0) of the product sums -1/3, -7e9 and 0.003, where the order and precision of
  // the additions can change the last bits.
  std::vector<double> m = {0.1, 0.2, 0.3, -1.0, 1e10, 3.0};
  const std::vector<double> n = {1.0 / 3.0, 2.0, -0.7, 5.0, 1e-3, 9.0};
  std::vector<double> r(4);
  std::vector<double> expected(4);
  ASSERT_EQ(tarvex_lrmxn_mul(m.data(), 2, 3, n.data(), 3, 2, r.data(), 2, 2), TARVEX_OK);
  LRMxN::Mul(MatrixView<const double>(m.data(), 2, 3), MatrixView<const double>(n.data(), 3, 2),
             MatrixView<double>(expected.data(), 2, 2));
  EXPECT_EQ(Bits(r), Bits(expected));

  std::vector<float> f = {2.0f, 1.0f, 0.5f, 4.0f, 3.0f, 0.1f, -1.0f, 7.0f, 1e-3f};
  // Triangularize works in place, so the C++ side needs its copy before the C call overwrites f.
  std::vector<float> f_expected = f;
  ASSERT_EQ(tarvex_rmxn_triangularize(f.data(), 3, 3, false), TARVEX_OK);
  RMxN::Triangularize(MatrixView<float>(f_expected.data(), 3, 3), false);
  EXPECT_EQ(Bits(f), Bits(f_expected));
}

TEST(CApiResults, ToTextReturnsTheCxxTextInMemoryOfItsOwn) {
  const std::vector<float> m = {1.0f, 22.0f, 3.0f, 0.1f};
  char* text = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(tarvex_rmxn_to_text(m.data(), 2, 2, &text, &length), TARVEX_OK);
  const std::string expected = RMxN::ToText(MatrixView<const float>(m.data(), 2, 2));
  EXPECT_EQ(std::string(text, length), expected);
  // The length leaves out the terminator, which is nevertheless there, so the text can be used
  // either with its length or as a plain C string.
  EXPECT_EQ(text[length], '\0');
  // The caller owns the text and gives it back through the library's own function rather than free
  // or delete.
  tarvex_free_text(text);
}

TEST(CApiResults, ANullResultIsNotStoredAndTheOperationStillRuns) {
  std::vector<double> a = {3.0, 4.0};
  ASSERT_EQ(tarvex_lrn_dir(a.data(), 2, nullptr), TARVEX_OK);
  // The vector 3, 4 has norm 5. The expected values multiply by the reciprocal because the
  // comparison is exact: 3.0 * (1.0 / 5.0) is 0.6000000000000001 in double, while 3.0 / 5.0 is
  // 0.6.
  EXPECT_EQ(a, (std::vector<double>{3.0 * (1.0 / 5.0), 4.0 * (1.0 / 5.0)}));
}

TEST(CApiFaults, AFaultIsAStatusWithTheCxxCodeAndNothingWritten) {
  std::vector<double> a = {1.0, 2.0};
  const std::vector<double> b = {1.0};
  // A value the operation would not leave behind by accident: had the products been summed up to
  // the shorter length, the result would be 1.0.
  double unchanged = 42.0;
  ASSERT_EQ(tarvex_lrn_dot(a.data(), 2, b.data(), 1, &unchanged), TARVEX_FAULT);
  EXPECT_EQ(unchanged, 42.0);
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
  // The same call through C++ gives the reference code and message. The C record was already
  // copied out into fault, and the C++ fault is thrown to CxxFault rather than recorded.
  const auto [cxx_code, cxx_message] = CxxFault([&] { LRN::Dot(a, b); });
  EXPECT_EQ(fault.code, cxx_code);
  EXPECT_EQ(std::string(fault.message), cxx_message);
  EXPECT_EQ(fault.line, fault.code >> 4);
  EXPECT_EQ(Str(fault.instance_name), "LRN");
  EXPECT_EQ(Str(fault.source), "src/lrn.cc");
  EXPECT_EQ(Str(fault.generic_source), "src/vector_n-inl.h");
  EXPECT_THAT(fault.message, ::testing::StartsWith("tarvex: AssertionFault in LRN.Dot"));

  // The lengths are compared before the first addition, so a keeps both elements, including the
  // first one, for which b does have a partner.
  ASSERT_EQ(tarvex_lrn_add(a.data(), 2, b.data(), 1), TARVEX_FAULT);
  EXPECT_EQ(a, (std::vector<double>{1.0, 2.0}));
  // Passing one vector as both operands is valid. It serves here as a call that succeeds after a
  // fault, which is what empties the record.
  ASSERT_EQ(tarvex_lrn_add(a.data(), 2, a.data(), 2), TARVEX_OK);
  EXPECT_FALSE(tarvex_last_fault(&fault)) << "a successful call clears the record";
}

TEST(CApiFaults, EachInstanceAndKindIsRecorded) {
  std::vector<float> f(4);
  std::vector<double> d(4);
  tarvex_fault fault{};
  // Subscripts run from 0 to 3 for length 4, so 4 is the first one out of range. The NULL result
  // is no fault in itself, as results that are not wanted may be NULL.
  ASSERT_EQ(tarvex_rn_get(f.data(), 4, 4, nullptr), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RN);
  EXPECT_EQ(fault.kind, TARVEX_SUBSCRIPT_FAULT);

  // With no rows there is no row to take the column count from, hence a subscript fault. Three
  // rows of no elements are valid instead, as the CApiNullEmpty test shows.
  ASSERT_EQ(tarvex_lrmxn_ncols(d.data(), 0, 4, nullptr), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRMXN);
  EXPECT_EQ(fault.kind, TARVEX_SUBSCRIPT_FAULT);

  // The vector and matrix Triangularize forward to the elimination instance, which reports.
  ASSERT_EQ(tarvex_rn_triangularize(f.data(), 0, 4, true), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_GAUSS_ELIM_REAL);
  ASSERT_EQ(tarvex_gauss_elim_long_real_triangularize(d.data(), 0, 4, true), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_GAUSS_ELIM_LONG_REAL);

  // The product of two 2 x 2 matrices needs a 2 x 2 output, and this one has a single column.
  // Using f for all three operands does not matter, since the shapes are rejected.
  ASSERT_EQ(tarvex_rmxn_mul(f.data(), 2, 2, f.data(), 2, 2, f.data(), 2, 1), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RMXN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

TEST(CApiFaults, AxisKeepsTheZeroesItWroteBeforeItsFault) {
  std::vector<float> a = {5.0f, 6.0f};
  // Subscript 2 is one past the end of a vector of length 2. Unlike Dot and Add above, this
  // operation clears the vector before the subscript is found to be out of range, so a caller
  // cannot count on getting its input back after this fault.
  ASSERT_EQ(tarvex_rn_axis(a.data(), 2, 2), TARVEX_FAULT);
  EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0f}));
}

// The hook is a bare function without a context argument, so its count has to live outside the
// test. The test sets it to zero before use.
std::atomic<int> hook_calls{0};

// A hook must not return, as the attribute promises the compiler. Throwing is how this one hands
// control back to the C++ caller.
[[noreturn]] void CountingHook(const ModuleId& module, std::uint32_t code) {
  ++hook_calls;
  throw Fault(module, code);
}

TEST(CApiFaults, TheCxxHookIsNeitherCalledNorChanged) {
  // The hook is shared state that outlasts the test, so the earlier one is kept and put back at
  // the end. The checks in between are EXPECT rather than ASSERT, since an early return would
  // leave CountingHook installed for later tests.
  const FaultHook previous = SetFaultHook(&CountingHook);
  hook_calls = 0;
  std::vector<float> a(2);
  EXPECT_EQ(tarvex_rn_set(a.data(), 2, 9, 1.0), TARVEX_FAULT);
  EXPECT_EQ(hook_calls, 0);
  EXPECT_THROW(RN::Set(a, 9, 1.0), Fault);
  EXPECT_EQ(hook_calls, 1) << "C++ callers still reach their hook after a C call";
  // Restores the earlier hook and, through the returned value, shows that the C call in between
  // did not replace CountingHook.
  EXPECT_EQ(SetFaultHook(previous), &CountingHook);
}

TEST(CApiFaults, TheRecordBelongsToTheCallingThread) {
  std::vector<double> a(2);
  ASSERT_EQ(tarvex_lrn_get(a.data(), 2, 5, nullptr), TARVEX_FAULT);
  // Starts as true so that the check below passes only if the other thread really ran and found no
  // record.
  bool other_thread_saw_a_fault = true;
  // The temporary thread is joined within the same statement, so the captured locals outlive it
  // and its write to the flag is complete before the flag is read.
  std::thread([&] {
    other_thread_saw_a_fault = tarvex_last_fault(nullptr);
    std::vector<float> b(1);
    // A successful call clears a record, and from this thread it must clear only this thread's.
    // The check after the join confirms that the fault of the first thread is still there.
    EXPECT_EQ(tarvex_rn_fill(b.data(), 1, 2.0), TARVEX_OK);
  }).join();
  EXPECT_FALSE(other_thread_saw_a_fault);
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRN);
}

TEST(CApiFaultsDeathTest, AbortsOnlyWhenTheThreadAskedForIt) {
  std::vector<double> a(2);
  // GoogleTest runs the statement in a child process and matches the pattern against what that
  // process writes to stderr. The request to abort is therefore confined to the child, and the
  // same faulting call below returns a status in this process.
  EXPECT_DEATH(
      {
        tarvex_set_abort_on_fault(true);
        tarvex_lrn_get(a.data(), 2, 5, nullptr);
      },
      "SubscriptFault in LRN");
  EXPECT_FALSE(tarvex_set_abort_on_fault(false));
  EXPECT_EQ(tarvex_lrn_get(a.data(), 2, 5, nullptr), TARVEX_FAULT);
}

// Writes into a std::string; fails (with `status`) at call number `fail_at`.
struct StringSink {
  std::string text;
  int calls = 0;
  // Calls are numbered from 0, so the default of -1 matches none of them and the sink does not
  // fail.
  int fail_at = -1;
  int status = TARVEX_WRITER_FAILURE;
};

int PutText(void* context, const char* text, std::size_t length) {
  auto& sink = *static_cast<StringSink*>(context);
  // The failing call is counted but appends nothing. With fail_at 2, calls 0 and 1 are stored and
  // the third returns the status. Counting it lets the tests tell a writer that was never called
  // from one that failed.
  if (sink.calls++ == sink.fail_at) return sink.status;
  // Appends exactly length characters, so a piece of text need not be terminated.
  sink.text.append(text, length);
  return 0;
}

struct PrintCase {
  // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
  // letters, digits or underscores.
  const char* name;
  int fail_at;
  // What the callback returns, as opposed to expected, which is what the print function makes of
  // it. The two differ when the callback returns a value that the interface does not define for
  // writers.
  int status;
  tarvex_status expected;
  const char* written;
};

class CApiPrint : public ::testing::TestWithParam<PrintCase> {};

TEST_P(CApiPrint, TheWritersOutcomeIsTheStatus) {
  const PrintCase& c = GetParam();
  StringSink sink;
  sink.fail_at = c.fail_at;
  sink.status = c.status;
  // The writer holds just the address of sink and of the function, so sink has to stay alive and
  // in place for the whole print call.
  const tarvex_writer writer{&sink, &PutText};
  const std::vector<double> a = {1.5, -0.0, 1e300};
  EXPECT_EQ(tarvex_lrn_print(&writer, a.data(), 3, Text("<"), Text(", "), Text(">"), nullptr),
            c.expected);
  EXPECT_EQ(sink.text, c.written);
  // A failing writer is reported through the status alone and leaves no fault record, in contrast
  // to a failing formatter, which the CApiPrintFormat test expects to be a fault.
  EXPECT_FALSE(tarvex_last_fault(nullptr));
}

// The pieces reach the writer one at a time: "<" is call 0, "1.5" call 1, ", " call 2 and "-0"
// call 3. Failing at 2 thus leaves "<1.5", failing at 3 leaves "<1.5, " and failing at 0 leaves
// nothing. The 7 is not a status meant for writers and comes back as the general writer failure,
// while the alerted status is passed through as it is.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CApiPrint,
    ::testing::Values(
        PrintCase{"Written", -1, 0, TARVEX_OK, "<1.5, -0, 1e+300>"},
        PrintCase{"FailsAtASeparator", 2, TARVEX_WRITER_FAILURE, TARVEX_WRITER_FAILURE, "<1.5"},
        PrintCase{"AnyOtherValueFails", 0, 7, TARVEX_WRITER_FAILURE, ""},
        PrintCase{"Alerted", 3, TARVEX_THREAD_ALERTED, TARVEX_THREAD_ALERTED, "<1.5, "}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

// Formats as "#<element>", from a buffer in the context; fails at the element `fail_at`.
struct Bracketing {
  // Owns the characters that the last returned text points to. The next call overwrites them, so a
  // text is good only until then.
  std::string buffer;
  int calls = 0;
  int fail_at = -1;
};

int FormatBracketed(void* context, float element, tarvex_text* text) {
  auto& format = *static_cast<Bracketing*>(context);
  // Any failure is signalled by a nonzero value, and the text is then left unset, so the caller
  // must not read it.
  if (format.calls++ == format.fail_at) return 1;
  // The cast drops a fraction, which is harmless for the whole numbers used here: 20.0f becomes
  // "#20".
  format.buffer = "#" + std::to_string(static_cast<int>(element));
  *text = {format.buffer.data(), format.buffer.size()};
  return 0;
}

TEST(CApiPrintFormat, TheCallersFormatterIsUsedAndItsFailureIsAFault) {
  StringSink sink;
  const tarvex_writer writer{&sink, &PutText};
  Bracketing bracketing;
  const tarvex_format_real format{&bracketing, &FormatBracketed};
  const std::vector<float> m = {1.0f, 20.0f, 300.0f, 4.0f};
  ASSERT_EQ(tarvex_rmxn_print(&writer, m.data(), 2, 2, Text("["), Text(";"), Text("]"), Text("("),
                              Text(" "), Text(")"), &format, true),
            TARVEX_OK);
  // The last argument, true, pads each column on the left to its widest text. Column 0 holds "#1"
  // and "#300", so "#1" gets two spaces; column 1 holds "#20" and "#4", so "#4" gets one, next to
  // the separator's own space.
  EXPECT_EQ(sink.text, "[(  #1 #20);(#300  #4)]");

  // Assigning fresh values into the same objects resets the counts while the addresses held by
  // writer and format stay valid.
  sink = StringSink{};
  bracketing = Bracketing{};
  // Elements are formatted row by row from 0, so number 2 is the 300 that opens the second row.
  bracketing.fail_at = 2;
  EXPECT_EQ(tarvex_rmxn_print(&writer, m.data(), 2, 2, Text("["), Text(";"), Text("]"), Text("("),
                              Text(" "), Text(")"), &format, false),
            TARVEX_FAULT);
  // Without padding, text is written as the elements are formatted. The first row, the row
  // separator and the second row's opening bracket are therefore out before the failure.
  EXPECT_EQ(sink.text, "[(#1 #20);(") << "the elements before the failure are written";
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RMXN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

// A C++ caller's code run from a C callback reaches the C++ hook, not the C call's record.
int PutTextCallingCxx(void* context, const char*, std::size_t) {
  std::vector<double> a(1);
  try {
    // Subscript 3 is out of range for a vector of length 1. The fault has to arrive here as an
    // exception even though a C call is running further up the stack.
    LRN::Get(a, 3);
  } catch (const Fault&) {
    // Counts the faults that were caught, so the test can tell that every writer call went through
    // the C++ path.
    ++*static_cast<int*>(context);
  }
  return 0;
}

TEST(CApiPrintFormat, CallbacksUseTheCxxInterfaceAsUsual) {
  int cxx_faults = 0;
  const tarvex_writer writer{&cxx_faults, &PutTextCallingCxx};
  const std::vector<float> a = {1.0f};
  EXPECT_EQ(tarvex_rn_print(&writer, a.data(), 1, Text("("), Text(" "), Text(")"), nullptr),
            TARVEX_OK);
  // One element makes three writer calls, for "(", the number and ")". No separator is written,
  // and each call catches one fault. The print still succeeds, as the callback's own faults do not
  // touch its status.
  EXPECT_EQ(cxx_faults, 3);
}

// A matrix argument of a C function: its pointer, counts and row stride.
#define TARVEX_TEST_MAT(v)                                                                    \
  (v).data(), static_cast<std::uint32_t>((v).rows()), static_cast<std::uint32_t>((v).cols()), \
      (v).stride()

// The check is not fatal, so the remaining calls of a case still run. A failure is reported at
// this line rather than at the call.
void Ok(tarvex_status status) { EXPECT_EQ(status, TARVEX_OK); }

// Every _strided function, given blocks of larger matrices, gives the bits it gives on
// contiguous copies and writes nothing outside the blocks: each passes its strides on.
TEST(CApiStrided, EachFunctionReadsAndWritesThroughTheStride) {
  using testing::Operands;
  using testing::Outcome;
  // The cases do not compare elements themselves. They hand results that are not stored in an
  // operand, such as counts, scalars, statuses and text, to the Outcome, so that these can be
  // compared between the two runs as well.
  const std::vector<testing::StridedCase> cases = {
      {"matrix access",
       [](Operands& o, Outcome& out) {
         // Operands are asked for by number, element type and shape. Within a case each matrix has
         // a number of its own, whatever its type, and the vectors are numbered separately.
         const MatrixView<double> m = o.Matrix<double>(0, 3, 4);
         std::uint32_t count = 0;
         double x = 0.0;
         Ok(tarvex_lrmxn_nrows_strided(TARVEX_TEST_MAT(m), &count));
         out.Add(count);
         Ok(tarvex_lrmxn_ncols_strided(TARVEX_TEST_MAT(m), &count));
         out.Add(count);
         // This is the last element of the 3 x 4 block, at offset 2 * stride + 3. That is 11 for
         // contiguous rows and more for a wider stride, so a call that dropped the stride would
         // read a different element.
         Ok(tarvex_lrmxn_get_strided(TARVEX_TEST_MAT(m), 2, 3, &x));
         out.Add(x);
         Ok(tarvex_lrmxn_set_strided(TARVEX_TEST_MAT(m), 1, 2, 0.1));
         // The macro expands its argument four times, so o.Matrix is called four times here. This
         // relies on equal arguments naming the same block each time.
         Ok(tarvex_rmxn_fill_strided(TARVEX_TEST_MAT(o.Matrix<float>(1, 3, 4)), 1.0 / 3));
         Ok(tarvex_lrmxn_identity_strided(TARVEX_TEST_MAT(o.Matrix<double>(2, 3, 4))));
         const std::span<double> diagonal = o.Vector<double>(0, 3);
         Ok(tarvex_rmxn_diagonal_strided(TARVEX_TEST_MAT(o.Matrix<float>(3, 4, 3)), diagonal.data(),
                                         3));
       }},
      {"products",
       [](Operands& o, Outcome&) {
         // The shapes are chosen to fit together without being square: 20 by 20 x 30 gives 30, 20
         // x 30 by 30 gives 20, and 20 x 30 by 30 x 9 gives 20 x 9. Rows and columns passed in the
         // wrong order would not fit.
         const MatrixView<double> m = o.Matrix<double>(0, 20, 30);
         const std::span<double> a = o.Vector<double>(0, 20), b = o.Vector<double>(1, 30);
         const std::span<double> r_row = o.Vector<double>(2, 30), r_col = o.Vector<double>(3, 20);
         Ok(tarvex_lrmxn_map_row_strided(a.data(), 20, TARVEX_TEST_MAT(m), r_row.data(), 30));
         Ok(tarvex_lrmxn_map_col_strided(TARVEX_TEST_MAT(m), b.data(), 30, r_col.data(), 20));
         Ok(tarvex_lrmxn_mul_strided(TARVEX_TEST_MAT(m),
                                     TARVEX_TEST_MAT(o.Matrix<double>(1, 30, 9)),
                                     TARVEX_TEST_MAT(o.Matrix<double>(2, 20, 9))));
         Ok(tarvex_rmxn_mul_strided(TARVEX_TEST_MAT(o.Matrix<float>(3, 60, 50)),
                                    TARVEX_TEST_MAT(o.Matrix<float>(4, 50, 70)),
                                    TARVEX_TEST_MAT(o.Matrix<float>(5, 60, 70))));
       }},
      {"conversions",
       [](Operands& o, Outcome&) {
         Ok(tarvex_rmxn_to_long_real_strided(TARVEX_TEST_MAT(o.Matrix<float>(0, 6, 7)),
                                             TARVEX_TEST_MAT(o.Matrix<double>(1, 6, 7))));
         Ok(tarvex_lrmxn_to_real_strided(TARVEX_TEST_MAT(o.Matrix<double>(2, 6, 7)),
                                         TARVEX_TEST_MAT(o.Matrix<float>(3, 6, 7))));
         Ok(tarvex_lrmxn_from_real_strided(TARVEX_TEST_MAT(o.Matrix<double>(4, 6, 7)),
                                           TARVEX_TEST_MAT(o.Matrix<float>(5, 6, 7))));
         Ok(tarvex_rmxn_from_long_real_strided(TARVEX_TEST_MAT(o.Matrix<float>(6, 6, 7)),
                                               TARVEX_TEST_MAT(o.Matrix<double>(7, 6, 7))));
         // The conversions that keep the precision have C functions and strides of their own, so
         // they are run like the ones that change it.
         Ok(tarvex_rmxn_to_real_strided(TARVEX_TEST_MAT(o.Matrix<float>(8, 6, 7)),
                                        TARVEX_TEST_MAT(o.Matrix<float>(9, 6, 7))));
         Ok(tarvex_lrmxn_to_long_real_strided(TARVEX_TEST_MAT(o.Matrix<double>(10, 6, 7)),
                                              TARVEX_TEST_MAT(o.Matrix<double>(11, 6, 7))));
       }},
      {"elimination",
       [](Operands& o, Outcome&) {
         // Both values of the flag are used across these calls, and all the shapes have more
         // columns than rows.
         Ok(tarvex_lrmxn_triangularize_strided(TARVEX_TEST_MAT(o.Matrix<double>(0, 9, 80)), false));
         Ok(tarvex_rn_triangularize_strided(TARVEX_TEST_MAT(o.Matrix<float>(1, 5, 6)), true));
         Ok(tarvex_lrn_triangularize_strided(TARVEX_TEST_MAT(o.Matrix<double>(2, 5, 6)), true));
         Ok(tarvex_rmxn_triangularize_strided(TARVEX_TEST_MAT(o.Matrix<float>(3, 5, 6)), false));
         Ok(tarvex_gauss_elim_real_triangularize_strided(TARVEX_TEST_MAT(o.Matrix<float>(4, 5, 6)),
                                                         true));
         Ok(tarvex_gauss_elim_long_real_triangularize_strided(
             TARVEX_TEST_MAT(o.Matrix<double>(5, 5, 6)), false));
       }},
      {"solvers",
       [](Operands& o, Outcome& out) {
         tarvex_solve_status status = TARVEX_SINGULAR;
         double d = 0.0;
         // The shape sets the task: a solve takes n rows and at least n columns, here 5 x 7 for
         // two right-hand sides; a determinant takes n x n; an inverse takes n x 2n, such as 5 x
         // 10.
         Ok(tarvex_solver_real_solve_strided(TARVEX_TEST_MAT(o.Matrix<float>(0, 5, 7)), &status));
         out.Add(status);
         Ok(tarvex_solver_long_real_determinant_strided(TARVEX_TEST_MAT(o.Matrix<double>(1, 5, 5)),
                                                        &d));
         out.Add(d);
         Ok(tarvex_solver_long_real_inverse_strided(TARVEX_TEST_MAT(o.Matrix<double>(2, 5, 10)),
                                                    &status));
         out.Add(status);
         Ok(tarvex_solver_long_real_solve_strided(TARVEX_TEST_MAT(o.Matrix<double>(3, 5, 6)),
                                                  &status));
         Ok(tarvex_solver_real_determinant_strided(TARVEX_TEST_MAT(o.Matrix<float>(4, 5, 5)), &d));
         out.Add(d);
         Ok(tarvex_solver_real_inverse_strided(TARVEX_TEST_MAT(o.Matrix<float>(5, 4, 8)), &status));
       }},
      {"printing",
       [](Operands& o, Outcome& out) {
         // Both print calls append to this one sink, the first with padding and the second
         // without. The collected text goes to the Outcome below.
         StringSink sink;
         const tarvex_writer wr = {&sink, PutText};
         Ok(tarvex_lrmxn_print_strided(&wr, TARVEX_TEST_MAT(o.Matrix<double>(0, 3, 4)), Text("["),
                                       Text(";"), Text("]"), Text("("), Text(","), Text(")"),
                                       nullptr, true));
         Ok(tarvex_rmxn_print_strided(&wr, TARVEX_TEST_MAT(o.Matrix<float>(1, 3, 4)), Text("["),
                                      Text(";"), Text("]"), Text("("), Text(","), Text(")"),
                                      nullptr, false));
         char* text = nullptr;
         Ok(tarvex_rmxn_to_text_strided(TARVEX_TEST_MAT(o.Matrix<float>(2, 2, 5)), &text, nullptr));
         // The length was not asked for, so the terminator marks the end. The characters are
         // copied into out.text here, before the memory is freed and the pointer reused for the
         // second text.
         out.text = sink.text + text;
         tarvex_free_text(text);
         Ok(tarvex_lrmxn_to_text_strided(TARVEX_TEST_MAT(o.Matrix<double>(3, 2, 5)), &text,
                                         nullptr));
         out.text += text;
         tarvex_free_text(text);
       }},
  };
  testing::ExpectStridedLikeContiguous(cases);
}

// A stride below the column count is a fault of the operation's instance, with nothing written;
// the rule for NULL is the plain functions' rule.
TEST(CApiStrided, AStrideBelowTheColumnsIsAFaultAndNullStaysForNoElements) {
  // Twelve equal elements are exactly a contiguous 3 x 4 matrix. Any write by a rejected call
  // would show against the fill value.
  std::vector<double> m(12, -7.5);
  tarvex_fault fault{};
  // With a stride of 3, row 1 would start at the last element of row 0, so the rows would overlap.
  // The smallest valid stride for four columns is 4.
  ASSERT_EQ(tarvex_lrmxn_fill_strided(m.data(), 3, 4, 3, 1.0), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRMXN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
  EXPECT_THAT(fault.message, ::testing::HasSubstr("stride of 3 is below the 4 columns"));
  std::vector<float> f(12, -7.5f);
  ASSERT_EQ(tarvex_gauss_elim_real_triangularize_strided(f.data(), 3, 4, 2, false), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_GAUSS_ELIM_REAL);
  tarvex_solve_status status = TARVEX_SOLVED;
  // A stride of 0 would put all rows on top of each other, and it falls under the same rule rather
  // than standing for a default.
  ASSERT_EQ(tarvex_solver_long_real_solve_strided(m.data(), 3, 4, 0, &status), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_SOLVER_LONG_REAL);
  EXPECT_EQ(status, TARVEX_SOLVED);
  EXPECT_EQ(m, std::vector<double>(12, -7.5));
  EXPECT_EQ(f, std::vector<float>(12, -7.5f));

  // The stride of 6 is wide enough for both calls below, so the outcome depends on the pointer
  // alone: 3 x 4 elements need storage, while 3 x 0 need none.
  ASSERT_EQ(tarvex_lrmxn_fill_strided(nullptr, 3, 4, 6, 1.0), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_THAT(fault.message, ::testing::HasSubstr("m is NULL with 3 x 4 elements"));
  EXPECT_EQ(tarvex_lrmxn_fill_strided(nullptr, 3, 0, 6, 1.0), TARVEX_OK);
}

TEST(CApiRandom, TheSeededSourceDrawsTheCxxSequence) {
  tarvex_seeded_random* random = tarvex_seeded_random_create(2024);
  ASSERT_NE(random, nullptr);
  // The source draws from the state behind random, so that object has to stay alive until the last
  // fill that uses the source.
  const tarvex_random_source source = tarvex_seeded_random_source(random);
  std::vector<float> a(5);
  std::vector<double> b(5);
  ASSERT_EQ(tarvex_rn_urandom(a.data(), 5, &source, -1.0, 3.0), TARVEX_OK);
  // Continues the sequence where the fill before it stopped. The C++ side must therefore make the
  // same two fills in the same order, with the same lengths, to see the same numbers.
  ASSERT_EQ(tarvex_lrn_nrandom(b.data(), 5, &source, 10.0, 0.5), TARVEX_OK);
  tarvex_seeded_random_destroy(random);

  SeededRandom cxx(2024);
  std::vector<float> a_expected(5);
  std::vector<double> b_expected(5);
  RN::URandom(a_expected, cxx, -1.0, 3.0);
  LRN::NRandom(b_expected, cxx, 10.0, 0.5);
  EXPECT_EQ(Bits(a), Bits(a_expected));
  EXPECT_EQ(Bits(b), Bits(b_expected));
}

// Counts up from 1; fails at the draw `fail_at`.
struct Counter {
  // Counts the draws that succeeded. It is also the value handed out, so the first draw gives 1.
  int draws = 0;
  int fail_at = -1;
};

template <class V>
int Count(void* context, V* value) {
  auto& counter = *static_cast<Counter*>(context);
  // Checked before counting, so a failed draw leaves the count alone, unlike in PutText. With
  // fail_at 1, one draw succeeds and each later one fails.
  if (counter.draws == counter.fail_at) return 1;
  *value = static_cast<V>(++counter.draws);
  return 0;
}

TEST(CApiRandom, ACallersSourceIsDrawnOncePerElementAndMayFail) {
  Counter counter;
  // After the context come the uniform draws for float and double, then the Gaussian ones for
  // float and double. All four share the counter, so the values depend only on how many draws were
  // made before.
  const tarvex_random_source source{&counter, &Count<float>, &Count<double>, &Count<float>,
                                    &Count<double>};
  std::vector<double> a(3);
  ASSERT_EQ(tarvex_lrn_urandom(a.data(), 3, &source, 1.0, 3.0), TARVEX_OK);
  // The draws 1, 2 and 3 are scaled from the unit interval to the range 1 to 3: 1 + 2 * 1 = 3, 1 +
  // 2 * 2 = 5 and 1 + 2 * 3 = 7. Draws outside the unit interval are not clamped, which makes the
  // order of the elements visible.
  EXPECT_EQ(a, (std::vector<double>{3.0, 5.0, 7.0}));

  // Assigning to the same object keeps the source's context pointer valid while the count starts
  // again.
  counter = Counter{.fail_at = 1};
  std::vector<float> f = {9.0f, 9.0f, 9.0f};
  ASSERT_EQ(tarvex_rn_nrandom(f.data(), 3, &source, 0.5, 2.0), TARVEX_FAULT);
  // The first draw is 1, giving 0.5 + 2.0 * 1 = 2.5 from mean and deviation. The second draw
  // fails, so the remaining elements keep their 9.
  EXPECT_EQ(f, (std::vector<float>{2.5f, 9.0f, 9.0f})) << "elements drawn before stay";
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

// The C solver of each precision, beside the C++ instance it forwards to.
template <class E>
struct CSolver;

// The general template is declared without a body, so a typed test for an element type without
// such a specialization would not compile.
template <>
struct CSolver<float> {
  using Cxx = SolverReal;
  static constexpr auto kSolve = &tarvex_solver_real_solve;
  static constexpr auto kDeterminant = &tarvex_solver_real_determinant;
  static constexpr auto kInverse = &tarvex_solver_real_inverse;
  static constexpr tarvex_instance kInstance = TARVEX_SOLVER_REAL;
};

template <>
struct CSolver<double> {
  using Cxx = SolverLongReal;
  static constexpr auto kSolve = &tarvex_solver_long_real_solve;
  static constexpr auto kDeterminant = &tarvex_solver_long_real_determinant;
  static constexpr auto kInverse = &tarvex_solver_long_real_inverse;
  static constexpr tarvex_instance kInstance = TARVEX_SOLVER_LONG_REAL;
};

template <class E>
class CApiSolver : public ::testing::Test {
 protected:
  using C = CSolver<E>;
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  // The largest finite E, held as a double, where it is exact for float too. The tables can then
  // be written in double for both precisions.
  static constexpr double kMax = std::numeric_limits<E>::max();

  // The matrix counts its rows in a wider type, while the C interface takes 32-bit counts. The
  // small matrices here fit easily.
  static std::uint32_t Rows(const TestMatrix<E>& m) { return static_cast<std::uint32_t>(m.rows()); }
  static std::uint32_t Cols(const TestMatrix<E>& m) { return static_cast<std::uint32_t>(m.cols()); }
};

using Precisions = ::testing::Types<float, double>;
// Named after the C++ solver: "SolverReal", "SolverLongReal".
struct SolverName {
  template <class E>
  static std::string GetName(int) {
    // The names come from the C++ module itself, so a test's name matches the instance name found
    // in a fault record. The index GoogleTest passes is not needed.
    return std::string(CSolver<E>::Cxx::kModule.instance);
  }
};
TYPED_TEST_SUITE(CApiSolver, Precisions, SolverName);

// A status of each kind, through the C function and through the C++ one on a copy: the same
// status and every element the same bits.
TYPED_TEST(CApiSolver, SolveGivesTheCxxStatusAndBits) {
  using E = TypeParam;
  using C = typename TestFixture::C;
  constexpr double kMax = TestFixture::kMax;
  // Column 0 of the first case is 1, -3, -2, so its largest entry is not in the first row. The
  // singular system's second row is twice its first. The last case is one equation, x / kMax =
  // kMax, whose solution kMax squared is too large for E although the inputs are finite.
  const struct {
    const char* name;
    TestMatrix<E> ab;
    tarvex_solve_status expected;
  } cases[] = {
      {"exchanges, two right-hand sides",
       {{1, 2, -1, 8, 0.1}, {-3, -1, 2, -11, 1.0 / 3}, {-2, 1, 2, -3, 7}},
       TARVEX_SOLVED},
      {"singular", {{1, 2, 3}, {2, 4, 6}}, TARVEX_SINGULAR},
      {"an infinity", {{1, TestFixture::kInf, 1}, {0, 1, 1}}, TARVEX_NOT_FINITE},
      {"a solution beyond range", {{1.0 / kMax, kMax}}, TARVEX_OVERFLOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both solvers overwrite their matrix, so each gets a copy of its own from the constant table.
    TestMatrix<E> ab = c.ab;
    TestMatrix<E> expected = c.ab;
    // A status the cases cannot store, as each faults before it computes one (a sentinel outside
  // the enum's four values would be undefined behaviour).
  tarvex_solve_status status = TARVEX_OVERFLOW;
    // Even a singular or overflowing system is TARVEX_OK as a call. How the solve went is told by
    // the separate solve status.
    ASSERT_EQ(C::kSolve(ab.elements.data(), TestFixture::Rows(ab), TestFixture::Cols(ab), &status),
              TARVEX_OK);
    EXPECT_EQ(status, c.expected);
    // The C and C++ statuses are different enum types. Comparing them as integers also ties their
    // numeric values together.
    EXPECT_EQ(static_cast<int>(C::Cxx::Solve(expected)), static_cast<int>(c.expected));
    // Checked for the failed systems too, so whatever partial work the elimination leaves in the
    // matrix must be the same from both interfaces.
    EXPECT_EQ(ab.bits(), expected.bits());
  }
}

// Inverse and Determinant on the same square matrices: the right half of [A | ...] is never read.
TYPED_TEST(CApiSolver, InverseAndDeterminantGiveTheCxxStatusAndBits) {
  using E = TypeParam;
  using C = typename TestFixture::C;
  const struct {
    const char* name;
    TestMatrix<E> a;
    tarvex_solve_status expected;
  } cases[] = {
      {"invertible", {{2, 1, 0.3}, {4, 3, -1}, {0.1, 7, 5}}, TARVEX_SOLVED},
      {"singular", {{1, 2}, {2, 4}}, TARVEX_SINGULAR},
      {"a NaN", {{1, std::numeric_limits<double>::quiet_NaN()}, {0, 1}}, TARVEX_NOT_FINITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.a.rows();
    // The inverse works on an n x 2n matrix with A on the left. The right half starts as sevens
    // instead of an identity, and both interfaces get the same start because expected is copied
    // from it.
    TestMatrix<E> ai(n, 2 * n, E{7});
    for (std::size_t i = 0; i < n; ++i) {
      // The elements are stored row by row, so for n = 2 element (1, 0) of A is elements[2].
      for (std::size_t j = 0; j < n; ++j) ai(i, j) = c.a.elements[i * n + j];
    }
    TestMatrix<E> expected = ai;
    // A status the cases cannot store, as each faults before it computes one (a sentinel outside
  // the enum's four values would be undefined behaviour).
  tarvex_solve_status status = TARVEX_OVERFLOW;
    ASSERT_EQ(
        C::kInverse(ai.elements.data(), TestFixture::Rows(ai), TestFixture::Cols(ai), &status),
        TARVEX_OK);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(static_cast<int>(C::Cxx::Inverse(expected)), static_cast<int>(c.expected));
    EXPECT_EQ(ai.bits(), expected.bits());

    TestMatrix<E> a = c.a;
    TestMatrix<E> a_expected = c.a;
    // A fresh copy of A is used, since ai has been overwritten by the inverse. The 42 shows up in
    // the comparison below if no determinant is stored.
    double determinant = 42.0;
    ASSERT_EQ(C::kDeterminant(a.elements.data(), TestFixture::Rows(a), TestFixture::Cols(a),
                              &determinant),
              TARVEX_OK);
    // Bits also suit the NaN case: a NaN is never equal to itself by value, but equal bits still
    // match.
    EXPECT_EQ(Bits(determinant), Bits(C::Cxx::Determinant(a_expected)));
    EXPECT_EQ(a.bits(), a_expected.bits());
  }
}

// A shape that does not fit: the C++ fault, reported for the solver, with nothing written.
TYPED_TEST(CApiSolver, AShapeFaultIsTheCxxFaultOfTheSolver) {
  using E = TypeParam;
  using C = typename TestFixture::C;
  using Cxx = typename C::Cxx;
  using CCall = std::function<tarvex_status(E*, std::uint32_t, std::uint32_t)>;
  using CxxCall = std::function<void(MatrixView<E>)>;
  const CCall solve = [](E* m, std::uint32_t rows, std::uint32_t cols) {
    tarvex_solve_status status = TARVEX_SOLVED;
    const tarvex_status outcome = C::kSolve(m, rows, cols, &status);
    EXPECT_EQ(status, TARVEX_SOLVED) << "no status stored";
    return outcome;
  };
  // No result is requested, so this also covers a shape fault when the status pointer is NULL.
  const CCall inverse = [](E* m, std::uint32_t rows, std::uint32_t cols) {
    return C::kInverse(m, rows, cols, nullptr);
  };
  const CCall determinant = [](E* m, std::uint32_t rows, std::uint32_t cols) {
    double d = 42.0;
    const tarvex_status outcome = C::kDeterminant(m, rows, cols, &d);
    EXPECT_EQ(d, 42.0) << "no determinant stored";
    return outcome;
  };
  const struct {
    const char* name;
    CCall c_call;
    CxxCall cxx_call;
    // The product of the two never exceeds 6, the size of the buffer below, so every shape
    // describes storage that exists.
    std::uint32_t rows, cols;
    // The kinds differ by what is wrong: no rows at all is a subscript fault, as there is no first
    // row to look at, while a shape that does not fit is an assertion fault.
    tarvex_fault_kind kind;
  } cases[] = {
      {"Solve, fewer columns than rows", solve, [](MatrixView<E> m) { Cxx::Solve(m); }, 3, 2,
       TARVEX_ASSERTION_FAULT},
      {"Solve, no rows", solve, [](MatrixView<E> m) { Cxx::Solve(m); }, 0, 2,
       TARVEX_SUBSCRIPT_FAULT},
      {"Determinant, not square", determinant, [](MatrixView<E> m) { Cxx::Determinant(m); }, 2, 3,
       TARVEX_ASSERTION_FAULT},
      {"Inverse, not n x 2n", inverse, [](MatrixView<E> m) { Cxx::Inverse(m); }, 2, 3,
       TARVEX_ASSERTION_FAULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<E> m(6, E{1.5});
    ASSERT_EQ(c.c_call(m.data(), c.rows, c.cols), TARVEX_FAULT);
    EXPECT_EQ(m, std::vector<E>(6, E{1.5}));
    tarvex_fault fault{};
    ASSERT_TRUE(tarvex_last_fault(&fault));
    EXPECT_EQ(fault.instance, C::kInstance);
    EXPECT_EQ(fault.kind, c.kind);
    // The C++ call can use the same buffer, because the check above has just shown that the
    // rejected C call left it alone. The record was copied into fault before this second fault is
    // raised.
    const auto [cxx_code, cxx_message] =
        CxxFault([&] { c.cxx_call(MatrixView<E>(m.data(), c.rows, c.cols)); });
    EXPECT_EQ(fault.code, cxx_code);
    EXPECT_EQ(std::string(fault.message), cxx_message);
    EXPECT_EQ(Str(fault.instance_name), Cxx::kModule.instance);
    // The source belongs to the instance for one precision, while generic_source below is the same
    // for both, as they share the generic solver code.
    EXPECT_EQ(Str(fault.source), Cxx::kModule.source);
    EXPECT_EQ(Str(fault.generic_source), "src/solver-inl.h");
  }
}

TEST(CApiFaults, TheSolversAreNamedInTheirRecords) {
  std::vector<float> f(2);
  std::vector<double> d(2);
  tarvex_fault fault{};
  // A 1 x 2 matrix is not square, and the 2 x 1 system further down has fewer columns than rows.
  // Both need two elements, which is all the buffers hold.
  ASSERT_EQ(tarvex_solver_real_determinant(f.data(), 1, 2, nullptr), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(Str(fault.instance_name), "SolverReal");
  EXPECT_EQ(Str(fault.source), "src/solver_real.cc");
  EXPECT_THAT(fault.message,
              ::testing::StartsWith("tarvex: AssertionFault in SolverReal.Determinant"));
  ASSERT_EQ(tarvex_solver_long_real_solve(d.data(), 2, 1, nullptr), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(Str(fault.instance_name), "SolverLongReal");
  EXPECT_EQ(Str(fault.source), "src/solver_long_real.cc");
  EXPECT_THAT(fault.message,
              ::testing::StartsWith("tarvex: AssertionFault in SolverLongReal.Solve"));
}

TEST(CApiSettings, TheThreadCountIsTheCxxOne) {
  const unsigned original = ThreadCount();
  EXPECT_EQ(tarvex_thread_count(), original);
  // Setting returns the count in force before. The test alternates between the C and C++ setters,
  // so each one has to report what the other stored.
  EXPECT_EQ(tarvex_set_thread_count(3), original);
  EXPECT_EQ(ThreadCount(), 3u);
  EXPECT_EQ(SetThreadCount(5), 3u);
  EXPECT_EQ(tarvex_thread_count(), 5u);
  EXPECT_EQ(tarvex_set_thread_count(0), 5u);
  // This equality holds only if the count was at its default when the test began, so a test that
  // changes the count has to restore it.
  EXPECT_EQ(tarvex_thread_count(), original) << "0 restores the default";
}

TEST(CApiSettings, KernelTargetsAreListedAndSwitchedAsInCxx) {
  const std::vector<std::string_view> cxx_targets = KernelTargets();
  ASSERT_FALSE(cxx_targets.empty());
  // With no room given, the pointer is not needed and the call just tells how many targets there
  // are. That is how a caller finds the size to allocate.
  EXPECT_EQ(tarvex_kernel_targets(nullptr, 0), cxx_targets.size());
  // One slot more than there are targets, and one fewer: each filled up to its capacity only.
  const tarvex_text untouched = Text("untouched");
  std::vector<tarvex_text> all(cxx_targets.size() + 1, untouched);
  ASSERT_EQ(tarvex_kernel_targets(all.data(), all.size()), cxx_targets.size());
  for (std::size_t i = 0; i < cxx_targets.size(); ++i) EXPECT_EQ(Str(all[i]), cxx_targets[i]);
  // The address is compared, not the text, so this shows that the extra slot was not assigned at
  // all.
  EXPECT_EQ(all.back().data, untouched.data);
  std::vector<tarvex_text> first(2, untouched);
  // The return value is the total number of targets, not the number stored, so a caller can notice
  // that its array was too small.
  ASSERT_EQ(tarvex_kernel_targets(first.data(), 1), cxx_targets.size());
  EXPECT_EQ(Str(first[0]), cxx_targets[0]);
  EXPECT_EQ(first[1].data, untouched.data);

  // Copied so that the name is at hand for the last line, which puts the target back for the tests
  // that follow.
  const std::string original(KernelTarget());
  EXPECT_EQ(Str(tarvex_kernel_target()), original);
  for (const std::string_view target : cxx_targets) {
    // A copy, so that the name is matched by its text, not by its address.
    const std::string name(target);
    ASSERT_TRUE(tarvex_set_kernel_target(Text(name.c_str())));
    EXPECT_EQ(KernelTarget(), target);
    EXPECT_EQ(Str(tarvex_kernel_target()), target);
  }
  // The loop leaves the last listed target selected, and the refused names below must not move it.
  const std::string last(KernelTarget());
  EXPECT_FALSE(tarvex_set_kernel_target(Text("no such target")));
  // A NULL name is refused whatever its length, without a fault: the function answers with false.
  EXPECT_FALSE(tarvex_set_kernel_target(tarvex_text{nullptr, 4}));
  EXPECT_FALSE(tarvex_set_kernel_target(tarvex_text{nullptr, 0}));
  EXPECT_EQ(KernelTarget(), last) << "a refused name changes nothing";
  EXPECT_TRUE(SetKernelTarget(original));
}

// NULL for an argument the operation would read or write: a fault of the operation's instance,
// told before anything is written, and the same NULL with nothing to read or write is valid.
struct NullArguments {
  // Four elements serve as a vector of length 4 or as a 2 x 2 matrix, so one set of buffers fits
  // all the cases.
  std::vector<float> f = std::vector<float>(4, 7.0f);
  std::vector<double> d = std::vector<double>(4, 7.0);
  double result = 42.0;
  // A status the cases cannot store, as each faults before it computes one (a sentinel outside
  // the enum's four values would be undefined behaviour).
  tarvex_solve_status status = TARVEX_OVERFLOW;
  StringSink sink;
  // Holds the address of the neighbouring member sink, and source below does the same with
  // counter. A copy of this struct would still point into the original, so it is created in place
  // and passed by reference.
  tarvex_writer writer{&sink, &PutText};
  Counter counter;
  tarvex_random_source source{&counter, &Count<float>, &Count<double>, &Count<float>,
                              &Count<double>};
  char* text = nullptr;
  std::size_t length = 0;

  // Besides the buffers and results, this checks that no callback ran: a writer call or a draw
  // before the fault would be an effect the caller could see.
  bool Untouched() const {
    return f == std::vector<float>(4, 7.0f) && d == std::vector<double>(4, 7.0) && result == 42.0 &&
           status == TARVEX_OVERFLOW && sink.text.empty() && sink.calls == 0 && counter.draws == 0 &&
           text == nullptr && length == 0;
  }
};

struct NullCase {
  const char* name;
  // Gets its arguments fresh for each case, so a case may change them, for instance by clearing
  // one callback.
  std::function<tarvex_status(NullArguments&)> call;
  tarvex_instance instance;
  const char* message;  // what the record's message holds
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const NullCase& c, std::ostream* out) { *out << c.name; }

class CApiNull : public ::testing::TestWithParam<NullCase> {};

TEST_P(CApiNull, IsAnAssertionFaultNamingTheArgumentWithNothingWritten) {
  const NullCase& c = GetParam();
  NullArguments arguments;
  ASSERT_EQ(c.call(arguments), TARVEX_FAULT);
  EXPECT_TRUE(arguments.Untouched());
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, c.instance);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
  EXPECT_EQ(fault.line, fault.code >> 4);
  EXPECT_THAT(fault.message, ::testing::StartsWith("tarvex: AssertionFault in "));
  EXPECT_THAT(fault.message, ::testing::HasSubstr(c.message));
}

// A length of 1 makes the NULL an error, as there is a character to read. The same NULL with
// length 0 is an empty text and valid.
const tarvex_text kNullText{nullptr, 1};

// Each message names the argument and, where it is shown, its size. In ForwardedElimination the
// NULL is reported for RN itself, because it is found before the call is forwarded. The fault for
// a matrix without rows, tested further up, comes from the elimination instance instead.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CApiNull,
    ::testing::Values(
        NullCase{"FirstVector",
                 [](NullArguments& x) { return tarvex_rn_add(nullptr, 4, x.f.data(), 4); },
                 TARVEX_RN, "in RN.Add: a is NULL with length 4 (code "},
        NullCase{
            "SecondVector",
            [](NullArguments& x) { return tarvex_lrn_dot(x.d.data(), 4, nullptr, 4, &x.result); },
            TARVEX_LRN, "in LRN.Dot: b is NULL with length 4 (code "},
        NullCase{"Weights",
                 [](NullArguments& x) { return tarvex_lrn_weigh(nullptr, 4, x.d.data(), 4); },
                 TARVEX_LRN, "in LRN.Weigh: w is NULL"},
        NullCase{"ConversionTarget",
                 [](NullArguments& x) { return tarvex_rn_to_long_real(x.f.data(), 4, nullptr, 4); },
                 TARVEX_RN, "in RN.ToLongReal: c is NULL"},
        NullCase{"MiddleMatrix",
                 [](NullArguments& x) {
                   // The outer operands are valid and all shapes fit, so the NULL in the middle is
                   // the one thing left to report.
                   return tarvex_rmxn_mul(x.f.data(), 2, 2, nullptr, 2, 2, x.f.data(), 2, 2);
                 },
                 TARVEX_RMXN, "in RMxN.Mul: n is NULL with 2 x 2 elements (code "},
        NullCase{"ProductOutput",
                 [](NullArguments& x) {
                   return tarvex_lrmxn_map_col(x.d.data(), 2, 2, x.d.data(), 2, nullptr, 2);
                 },
                 TARVEX_LRMXN, "in LRMxN.MapCol: r is NULL with length 2"},
        NullCase{"ForwardedElimination",
                 [](NullArguments&) { return tarvex_rn_triangularize(nullptr, 2, 2, true); },
                 TARVEX_RN, "in RN.Triangularize: m is NULL"},
        NullCase{"Elimination",
                 [](NullArguments&) {
                   return tarvex_gauss_elim_long_real_triangularize(nullptr, 2, 2, false);
                 },
                 TARVEX_GAUSS_ELIM_LONG_REAL, "in GaussElimLongReal.Triangularize: m is NULL"},
        NullCase{
            "System",
            [](NullArguments& x) { return tarvex_solver_real_solve(nullptr, 2, 3, &x.status); },
            TARVEX_SOLVER_REAL, "in SolverReal.Solve: ab is NULL with 2 x 3 elements"},
        NullCase{"Determinant",
                 [](NullArguments& x) {
                   return tarvex_solver_long_real_determinant(nullptr, 2, 2, &x.result);
                 },
                 TARVEX_SOLVER_LONG_REAL, "in SolverLongReal.Determinant: a is NULL"},
        NullCase{"Writer",
                 [](NullArguments& x) {
                   return tarvex_rn_print(nullptr, x.f.data(), 4, Text("("), Text(" "), Text(")"),
                                          nullptr);
                 },
                 TARVEX_RN, "in RN.Print: wr is NULL"},
        NullCase{"PutText",
                 [](NullArguments& x) {
                   // The writer itself is present and just its function is missing. The message
                   // therefore names the member as wr.put_text, while a missing writer is reported
                   // as wr.
                   x.writer.put_text = nullptr;
                   return tarvex_lrmxn_print(&x.writer, x.d.data(), 2, 2, Text(""), Text(""),
                                             Text(""), Text(""), Text(""), Text(""), nullptr, true);
                 },
                 TARVEX_LRMXN, "in LRMxN.Print: wr.put_text is NULL"},
        NullCase{"Bracket",
                 [](NullArguments& x) {
                   return tarvex_rmxn_print(&x.writer, x.f.data(), 2, 2, Text("("), Text(" "),
                                            Text(")"), Text("("), Text(" "), kNullText, nullptr,
                                            false);
                 },
                 TARVEX_RMXN, "in RMxN.Print: irp is NULL with length 1"},
        NullCase{"Separator",
                 [](NullArguments& x) {
                   return tarvex_lrn_print(&x.writer, x.d.data(), 4, Text("("), kNullText,
                                           Text(")"), nullptr);
                 },
                 TARVEX_LRN, "in LRN.Print: sep is NULL"},
        NullCase{"FormatFunction",
                 [](NullArguments& x) {
                   // A NULL format selects the default formatting, but a format that is given must
                   // have a function.
                   const tarvex_format_long_real format{nullptr, nullptr};
                   return tarvex_lrn_print(&x.writer, x.d.data(), 4, Text("("), Text(" "),
                                           Text(")"), &format);
                 },
                 TARVEX_LRN, "in LRN.Print: fmt.format is NULL"},
        NullCase{
            "RandomSource",
            [](NullArguments& x) { return tarvex_rn_urandom(x.f.data(), 4, nullptr, 0.0, 1.0); },
            TARVEX_RN, "in RN.URandom: rnd is NULL"},
        NullCase{"TheDrawOfTheFill",
                 [](NullArguments& x) {
                   // The three other draws stay in place, so the fault shows that the fill looks
                   // at the particular draw it needs: the Gaussian one in double.
                   x.source.gaussian_long_real = nullptr;
                   return tarvex_lrn_nrandom(x.d.data(), 4, &x.source, 0.0, 1.0);
                 },
                 TARVEX_LRN, "in LRN.NRandom: rnd.gaussian_long_real is NULL"},
        NullCase{
            "TextPointer",
            [](NullArguments& x) { return tarvex_rn_to_text(x.f.data(), 4, nullptr, &x.length); },
            TARVEX_RN, "in RN.ToText: text is NULL"},
        NullCase{"MatrixOfAText",
                 [](NullArguments& x) {
                   return tarvex_lrmxn_to_text(nullptr, 2, 2, &x.text, &x.length);
                 },
                 TARVEX_LRMXN, "in LRMxN.ToText: m is NULL"}),
    [](const ::testing::TestParamInfo<NullCase>& info) { return info.param.name; });

TEST(CApiNullEmpty, NullWithNothingToReadOrWriteIsValid) {
  NullArguments x;
  EXPECT_EQ(tarvex_rn_norm(nullptr, 0, &x.result), TARVEX_OK);
  EXPECT_EQ(x.result, 0.0);
  EXPECT_EQ(tarvex_lrn_add(nullptr, 0, nullptr, 0), TARVEX_OK);
  // Starts at 9 so that the zero expected below has to come from the call.
  std::uint32_t count = 9;
  EXPECT_EQ(tarvex_rmxn_nrows(nullptr, 0, 5, &count), TARVEX_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(tarvex_lrmxn_ncols(nullptr, 3, 0, &count), TARVEX_OK) << "rows of no elements";
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(tarvex_rn_urandom(nullptr, 0, &x.source, 0.0, 1.0), TARVEX_OK);
  EXPECT_EQ(x.counter.draws, 0);
  // A source without the draws this fill does not make.
  const tarvex_random_source uniform_only{&x.counter, &Count<float>, nullptr, nullptr, nullptr};
  std::vector<float> a(2);
  EXPECT_EQ(tarvex_rn_urandom(a.data(), 2, &uniform_only, 0.0, 1.0), TARVEX_OK);
  // The fill of no elements above made no draws, so the counter starts at 1 here: 0 + 1 * 1 = 1
  // and 0 + 1 * 2 = 2.
  EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(tarvex_lrn_print(&x.writer, nullptr, 0, tarvex_text{nullptr, 0}, Text(","),
                             tarvex_text{nullptr, 0}, nullptr),
            TARVEX_OK);
  // Empty brackets are still handed to the writer, one call each. With no elements, neither a
  // number nor the separator follows.
  EXPECT_EQ(x.sink.calls, 2) << "the two empty brackets";
  ASSERT_EQ(tarvex_rn_to_text(nullptr, 0, &x.text, nullptr), TARVEX_OK);
  EXPECT_STREQ(x.text, "()");
  tarvex_free_text(x.text);
}

TEST(CApiNullDeathTest, AbortsWhenTheThreadAskedForIt) {
  // A NULL argument obeys the thread's abort setting like a fault found inside an operation. The
  // setting is made in the child process and does not reach other tests.
  EXPECT_DEATH(
      {
        tarvex_set_abort_on_fault(true);
        tarvex_lrn_neg(nullptr, 3);
      },
      "AssertionFault in LRN.Neg: a is NULL with length 3");
}

}  // namespace
}  // namespace tarvex
