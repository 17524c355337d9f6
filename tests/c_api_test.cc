// The C interface: the same bits as the C++ operations, faults as a status and a per-thread
// record that leave the C++ hook alone, and the caller's callbacks, failing ones included.
#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/tarvex.h"
#include "test_support.h"

namespace tarvex {
namespace {

using testing::Bits;

// Copies by the stated length, so the text need not end in a null character.
std::string Str(tarvex_text text) { return std::string(text.data, text.length); }
// Borrows the characters, which must outlive the call they are passed to; the length leaves out
// the terminator.
tarvex_text Text(const char* text) { return {text, std::char_traits<char>::length(text)}; }

// The code and message of the Fault a C++ call raises, for comparing with the C record.
template <class Call>
std::pair<std::uint32_t, std::string> CxxFault(Call&& call) {
  try {
    call();
  } catch (const Fault& fault) {
    return {fault.code(), fault.what()};
  }
  // A non-fatal failure is used because the fatal assertions cannot appear in a function that
  // returns a value. The empty pair then lets the caller's comparison go on.
  ADD_FAILURE() << "no fault";
  return {};
}

// Runs each operation through C on one copy and through C++ on another that starts equal, then
// compares bits, which would tell -0.0 from 0.0 where == would not.
TEST(CApiResults, VectorOperationsGiveTheCxxBits) {
  const std::vector<float> b = {0.1f, -3.5f, 1e-8f, 7.25f};
  std::vector<float> a = {1.5f, 2.25f, -0.3f, 1e7f};
  std::vector<float> expected = a;
  ASSERT_EQ(tarvex_rn_mix(0.3, a.data(), 4, 1.7, b.data(), 4), TARVEX_OK);
  RN::Mix(0.3, expected, 1.7, b);
  EXPECT_EQ(Bits(a), Bits(expected));

  double dot = 0.0;
  ASSERT_EQ(tarvex_rn_dot(a.data(), 4, b.data(), 4, &dot), TARVEX_OK);
  // Uses the C++ copy of the mixed vector, which the check above has just matched to a, so a
  // difference here comes from the product alone.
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
  std::vector<double> m = {0.1, 0.2, 0.3, -1.0, 1e10, 3.0};
  const std::vector<double> n = {1.0 / 3.0, 2.0, -0.7, 5.0, 1e-3, 9.0};
  std::vector<double> r(4);
  std::vector<double> expected(4);
  // Each matrix is passed as its data, rows and columns: 2 by 3 times 3 by 2 fills a 2 by 2 result
  // of four elements.
  ASSERT_EQ(tarvex_lrmxn_mul(m.data(), 2, 3, n.data(), 3, 2, r.data(), 2, 2), TARVEX_OK);
  LRMxN::Mul(MatrixView<const double>(m.data(), 2, 3), MatrixView<const double>(n.data(), 3, 2),
             MatrixView<double>(expected.data(), 2, 2));
  EXPECT_EQ(Bits(r), Bits(expected));

  std::vector<float> f = {2.0f, 1.0f, 0.5f, 4.0f, 3.0f, 0.1f, -1.0f, 7.0f, 1e-3f};
  // The elimination works in place, so the copy has to be taken before the C call.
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
  // The reported length leaves out the terminator, yet the memory holds it, so the text also works
  // as an ordinary C string.
  EXPECT_EQ(text[length], '\0');
  // The caller owns the text and hands it back to the library's own release function.
  tarvex_free_text(text);
}

TEST(CApiResults, ANullResultIsNotStoredAndTheOperationStillRuns) {
  std::vector<double> a = {3.0, 4.0};
  ASSERT_EQ(tarvex_lrn_dir(a.data(), 2, nullptr), TARVEX_OK);
  // The expected values repeat the reciprocal that Dir multiplies by. Writing 3.0 / 5.0 would
  // differ in the last bit from 3.0 * (1.0 / 5.0).
  EXPECT_EQ(a, (std::vector<double>{3.0 * (1.0 / 5.0), 4.0 * (1.0 / 5.0)}));
}

TEST(CApiFaults, AFaultIsAStatusWithTheCxxCodeAndNothingWritten) {
  std::vector<double> a = {1.0, 2.0};
  const std::vector<double> b = {1.0};
  // A marker that shows whether a failed call stores anything through its result pointer.
  double unchanged = 42.0;
  ASSERT_EQ(tarvex_lrn_dot(a.data(), 2, b.data(), 1, &unchanged), TARVEX_FAULT);
  EXPECT_EQ(unchanged, 42.0);
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
  // The same mismatch is raised through C++, so the code and message are compared with live ones
  // and no line of the library is fixed in this test.
  const auto [cxx_code, cxx_message] = CxxFault([&] { LRN::Dot(a, b); });
  EXPECT_EQ(fault.code, cxx_code);
  EXPECT_EQ(std::string(fault.message), cxx_message);
  EXPECT_EQ(fault.line, fault.code >> 4);
  EXPECT_EQ(Str(fault.instance_name), "LRN");
  EXPECT_EQ(Str(fault.source), "src/lrn.cc");
  // Two sources are recorded: the instance's own file, and the shared body that holds the check.
  EXPECT_EQ(Str(fault.generic_source), "src/vector_n-inl.h");
  EXPECT_THAT(fault.message, ::testing::StartsWith("tarvex: AssertionFault in LRN.Dot"));

  ASSERT_EQ(tarvex_lrn_add(a.data(), 2, b.data(), 1), TARVEX_FAULT);
  // The length check comes before the first write, so a keeps its values.
  EXPECT_EQ(a, (std::vector<double>{1.0, 2.0}));
  // Passing a as its own addend is allowed; this call succeeds in order to test that the old
  // record goes away.
  ASSERT_EQ(tarvex_lrn_add(a.data(), 2, a.data(), 2), TARVEX_OK);
  EXPECT_FALSE(tarvex_last_fault(&fault)) << "a successful call clears the record";
}

TEST(CApiFaults, EachInstanceAndKindIsRecorded) {
  std::vector<float> f(4);
  std::vector<double> d(4);
  tarvex_fault fault{};
  // Index 4 is the first one outside a length of 4. The null result pointer does not stop the
  // check from running.
  ASSERT_EQ(tarvex_rn_get(f.data(), 4, 4, nullptr), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RN);
  EXPECT_EQ(fault.kind, TARVEX_SUBSCRIPT_FAULT);

  // A matrix of no rows is refused with a subscript fault, even though a column count is passed.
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

  // The operands can be multiplied, but the 2 by 1 target does not fit their 2 by 2 product.
  ASSERT_EQ(tarvex_rmxn_mul(f.data(), 2, 2, f.data(), 2, 2, f.data(), 2, 1), TARVEX_FAULT);
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RMXN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

// Index 2 is just past the end. Axis clears the vector before it checks the index, so this fault,
// unlike the others tested here, leaves changed elements behind.
TEST(CApiFaults, AxisKeepsTheZeroesItWroteBeforeItsFault) {
  std::vector<float> a = {5.0f, 6.0f};
  ASSERT_EQ(tarvex_rn_axis(a.data(), 2, 2), TARVEX_FAULT);
  EXPECT_EQ(a, (std::vector<float>{0.0f, 0.0f}));
}

// The hook receives only a module and a code, so its count has to live outside it.
std::atomic<int> hook_calls{0};

// A hook must not return to the failed check, so this one counts and then throws the fault.
[[noreturn]] void CountingHook(const ModuleId& module, std::uint32_t code) {
  ++hook_calls;
  throw Fault(module, code);
}

TEST(CApiFaults, TheCxxHookIsNeitherCalledNorChanged) {
  // The earlier hook is kept so that the last line can put it back for the tests that follow.
  const FaultHook previous = SetFaultHook(&CountingHook);
  hook_calls = 0;
  std::vector<float> a(2);
  EXPECT_EQ(tarvex_rn_set(a.data(), 2, 9, 1.0), TARVEX_FAULT);
  EXPECT_EQ(hook_calls, 0);
  EXPECT_THROW(RN::Set(a, 9, 1.0), Fault);
  EXPECT_EQ(hook_calls, 1) << "C++ callers still reach their hook after a C call";
  // Setting a hook returns the one it replaces, so this line both restores the earlier hook and
  // proves that the C call left CountingHook in place.
  EXPECT_EQ(SetFaultHook(previous), &CountingHook);
}

TEST(CApiFaults, TheRecordBelongsToTheCallingThread) {
  std::vector<double> a(2);
  ASSERT_EQ(tarvex_lrn_get(a.data(), 2, 5, nullptr), TARVEX_FAULT);
  // Starts as true, so the test cannot pass unless the thread really stores its answer.
  bool other_thread_saw_a_fault = true;
  std::thread([&] {
    // A null argument asks only whether there is a record.
    other_thread_saw_a_fault = tarvex_last_fault(nullptr);
    std::vector<float> b(1);
    // A successful call clears a record, so this one would wipe the first thread's fault if the
    // two threads shared it.
    EXPECT_EQ(tarvex_rn_fill(b.data(), 1, 2.0), TARVEX_OK);
  }).join();
  EXPECT_FALSE(other_thread_saw_a_fault);
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_LRN);
}

// The death test runs its statement in a child process, so the abort setting made there never
// reaches this one.
TEST(CApiFaultsDeathTest, AbortsOnlyWhenTheThreadAskedForIt) {
  std::vector<double> a(2);
  EXPECT_DEATH(
      {
        tarvex_set_abort_on_fault(true);
        tarvex_lrn_get(a.data(), 2, 5, nullptr);
      },
      "SubscriptFault in LRN");
  // Returns the former setting, which is still off here; the call after it therefore gives a
  // status again and the process goes on.
  EXPECT_FALSE(tarvex_set_abort_on_fault(false));
  EXPECT_EQ(tarvex_lrn_get(a.data(), 2, 5, nullptr), TARVEX_FAULT);
}

// Writes into a std::string; fails (with `status`) at call number `fail_at`.
struct StringSink {
  std::string text;
  int calls = 0;
  // Calls are numbered from 0, so -1 matches none of them and the sink never fails.
  int fail_at = -1;
  int status = TARVEX_WRITER_FAILURE;
};

int PutText(void* context, const char* text, std::size_t length) {
  auto& sink = *static_cast<StringSink*>(context);
  // The number is compared before it is raised, and a failing call appends nothing. With fail_at =
  // 2, calls 0 and 1 write "<" and "1.5", and the separator is the call that fails.
  if (sink.calls++ == sink.fail_at) return sink.status;
  sink.text.append(text, length);
  return 0;
}

// Here status is what the callback returns and expected is what the print call should make of it;
// written is the text that got through before the failure.
struct PrintCase {
  const char* name;
  int fail_at;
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
  const tarvex_writer writer{&sink, &PutText};
  const std::vector<double> a = {1.5, -0.0, 1e300};
  // The null last argument selects the library's own element format, which is why the cases expect
  // "-0" and "1e+300".
  EXPECT_EQ(tarvex_lrn_print(&writer, a.data(), 3, Text("<"), Text(", "), Text(">"), nullptr),
            c.expected);
  EXPECT_EQ(sink.text, c.written);
  // A writer's failure is reported by the status alone and leaves no fault record, whichever case
  // is run.
  EXPECT_FALSE(tarvex_last_fault(nullptr));
}

// A callback value of 7 is reported as a plain writer failure, while the alerted status passes
// through unchanged. The alerted case fails at call 3, the second element, so the separator before
// it is already written.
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
  std::string buffer;
  int calls = 0;
  int fail_at = -1;
};

int FormatBracketed(void* context, float element, tarvex_text* text) {
  auto& format = *static_cast<Bracketing*>(context);
  if (format.calls++ == format.fail_at) return 1;
  // The string lives in the context because the returned text points into it; a local one would be
  // gone by the time the library reads it. It stays valid until the next element is formatted.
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
  // The final true asks for aligned columns, each padded on the left to its own widest text: the
  // first to the 4 characters of "#300", the second to the 3 of "#20".
  ASSERT_EQ(tarvex_rmxn_print(&writer, m.data(), 2, 2, Text("["), Text(";"), Text("]"), Text("("),
                              Text(" "), Text(")"), &format, true),
            TARVEX_OK);
  EXPECT_EQ(sink.text, "[(  #1 #20);(#300  #4)]");

  // Both objects are reset by assignment, not replaced, because the writer and the format still
  // hold their addresses.
  sink = StringSink{};
  bracketing = Bracketing{};
  // Elements count from 0, so the third one fails, after the row separator and the second row's
  // opening bracket are out.
  bracketing.fail_at = 2;
  EXPECT_EQ(tarvex_rmxn_print(&writer, m.data(), 2, 2, Text("["), Text(";"), Text("]"), Text("("),
                              Text(" "), Text(")"), &format, false),
            TARVEX_FAULT);
  EXPECT_EQ(sink.text, "[(#1 #20);(") << "the elements before the failure are written";
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RMXN);
  // A failing formatter is a fault of the printing instance, unlike a failing writer, which gives
  // a status of its own.
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

// A C++ caller's code run from a C callback reaches the C++ hook, not the C call's record.
int PutTextCallingCxx(void* context, const char*, std::size_t) {
  std::vector<double> a(1);
  // Index 3 is outside the single element, so the C++ call throws. The fault is caught and counted
  // here and the callback reports success, so the print call around it carries on.
  try {
    LRN::Get(a, 3);
  } catch (const Fault&) {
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
  // One element makes three writes, the opening bracket, the element and the closing bracket, and
  // each of them raises one C++ fault.
  EXPECT_EQ(cxx_faults, 3);
}

TEST(CApiRandom, TheSeededSourceDrawsTheCxxSequence) {
  tarvex_seeded_random* random = tarvex_seeded_random_create(2024);
  ASSERT_NE(random, nullptr);
  const tarvex_random_source source = tarvex_seeded_random_source(random);
  std::vector<float> a(5);
  std::vector<double> b(5);
  // Both vectors draw from one source, so the second continues where the first stopped. The C++
  // calls below must keep the same order to meet the same draws.
  ASSERT_EQ(tarvex_rn_urandom(a.data(), 5, &source, -1.0, 3.0), TARVEX_OK);
  ASSERT_EQ(tarvex_lrn_nrandom(b.data(), 5, &source, 10.0, 0.5), TARVEX_OK);
  // The source refers to this object, so it is destroyed only after the last draw.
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
  int draws = 0;
  int fail_at = -1;
};

template <class V>
int Count(void* context, V* value) {
  auto& counter = *static_cast<Counter*>(context);
  // Tested before the count rises, so a failing draw stores nothing and is not counted.
  if (counter.draws == counter.fail_at) return 1;
  *value = static_cast<V>(++counter.draws);
  return 0;
}

TEST(CApiRandom, ACallersSourceIsDrawnOncePerElementAndMayFail) {
  Counter counter;
  // All four slots count in one shared context, so the draws are numbered in order whichever kind
  // is asked for.
  const tarvex_random_source source{&counter, &Count<float>, &Count<double>, &Count<float>,
                                    &Count<double>};
  std::vector<double> a(3);
  ASSERT_EQ(tarvex_lrn_urandom(a.data(), 3, &source, 1.0, 3.0), TARVEX_OK);
  // The draws 1, 2 and 3 are mapped by (3 - 1) * u + 1, which gives 3, 5 and 7; an extra draw for
  // any element would shift the later ones.
  EXPECT_EQ(a, (std::vector<double>{3.0, 5.0, 7.0}));

  // Starts the count again at 0 and lets one draw through before the failure.
  counter = Counter{.fail_at = 1};
  std::vector<float> f = {9.0f, 9.0f, 9.0f};
  ASSERT_EQ(tarvex_rn_nrandom(f.data(), 3, &source, 0.5, 2.0), TARVEX_FAULT);
  // The first draw is 1, stored as 1 * 2 + 0.5 = 2.5; the second fails before its element is
  // written.
  EXPECT_EQ(f, (std::vector<float>{2.5f, 9.0f, 9.0f})) << "elements drawn before stay";
  tarvex_fault fault{};
  ASSERT_TRUE(tarvex_last_fault(&fault));
  EXPECT_EQ(fault.instance, TARVEX_RN);
  EXPECT_EQ(fault.kind, TARVEX_ASSERTION_FAULT);
}

}  // namespace
}  // namespace tarvex
