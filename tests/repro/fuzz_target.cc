// SPDX-License-Identifier: MIT
// libFuzzer target: decodes an operation, its sizes, the bits of every element, an aliasing
// choice, a writer failure point and a formatter behaviour from the input, runs the library
// operation and compares every result bit with the scalar loops of reference.h. A fault must be
// the one the definition names, for the right instance, with nothing written before it.
//
// Every result must match bit for bit, NaNs included: computed NaNs are the canonical one,
// moved NaNs (copies, sign changes, conversions) keep their bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "reference.h"
#include "tarvex/fault.h"
#include "tarvex/format.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/writer.h"

namespace {

namespace ref = tarvex::reference;
using ref::BitsOf;

// Aborting is what reports a failure here: libFuzzer treats the abort as a crash and keeps the
// input. As it does not return, code after a failed Expect may rely on the condition having held.
[[noreturn]] void Mismatch(const char* what) {
  std::fprintf(stderr, "tarvex fuzz: %s\n", what);
  std::abort();
}

void Expect(bool condition, const char* what) {
  if (!condition) Mismatch(what);
}

// Bits are compared because == calls +0 and -0 equal and two NaNs different, while here signed
// zeros must differ and equal NaN payloads must match.
template <class E>
bool SameBits(E x, E y) {
  return std::bit_cast<BitsOf<E>>(x) == std::bit_cast<BitsOf<E>>(y);
}

template <class E>
void ExpectSame(std::span<const E> got, std::span<const E> want, const char* what) {
  // The size check comes first so that want[k] stays in range in the loop below.
  Expect(got.size() == want.size(), what);
  for (std::size_t k = 0; k < got.size(); ++k) Expect(SameBits(got[k], want[k]), what);
}

// The fault a call reported, if any.
struct Reported {
  // Kept as an address because instances are told apart by identity: ExpectFault compares this
  // pointer with the address of V::kModule or MX::kModule and does not look inside it.
  const tarvex::ModuleId* module;
  tarvex::FaultKind kind;
};

// Runs the call and turns a thrown tarvex::Fault into a value, or nullopt when the call returns.
// No other exception type is caught, so a stray one leaves the fuzz target uncaught and ends the
// run as a failure.
template <class Call>
std::optional<Reported> Faults(Call&& call) {
  try {
    call();
  } catch (const tarvex::Fault& fault) {
    return Reported{&fault.module(), fault.kind()};
  }
  return std::nullopt;
}

void ExpectFault(const std::optional<Reported>& got, const tarvex::ModuleId& module,
                 tarvex::FaultKind kind) {
  Expect(got.has_value(), "expected a fault, got none");
  Expect(got->module == &module, "fault reported for the wrong instance");
  Expect(got->kind == kind, "fault of the wrong kind");
}

// An element from the input: mostly raw bits, sometimes one of the values that matter most.
template <class E>
E ConsumeElement(FuzzedDataProvider& in) {
  // The order matters only for decoding saved inputs: changing it, or the entry count, gives old
  // inputs another meaning. The modulus below must stay equal to the number of entries.
  constexpr E kSpecial[] = {E(0),
                            -E(0),
                            E(1),
                            -E(2.5),
                            std::numeric_limits<E>::infinity(),
                            -std::numeric_limits<E>::infinity(),
                            std::numeric_limits<E>::denorm_min(),
                            std::numeric_limits<E>::max()};
  const auto choice = in.ConsumeIntegral<std::uint8_t>();
  // 48 of the 256 byte values pick a special, six for each entry, as 208 is a multiple of 8. For
  // example 213 gives 213 % 8 = 5, negative infinity. An exhausted input yields choice 0 and then
  // zero bits, hence +0.
  if (choice >= 208) return kSpecial[choice % 8];
  return std::bit_cast<E>(in.ConsumeIntegral<BitsOf<E>>());
}

template <class E>
std::vector<E> ConsumeElements(FuzzedDataProvider& in, std::size_t n) {
  std::vector<E> v(n);
  for (E& e : v) e = ConsumeElement<E>(in);
  return v;
}

// Both ends are included, so 0 and max are possible lengths. An exhausted input gives 0.
std::size_t ConsumeSize(FuzzedDataProvider& in, std::size_t max) {
  return in.ConsumeIntegralInRange<std::size_t>(0, max);
}

// A second length: usually the first, sometimes another.
std::size_t ConsumeLike(FuzzedDataProvider& in, std::size_t n, std::size_t max) {
  // One draw in eight takes a fresh length, which may still equal n, so callers compare the two
  // lengths instead of assuming a mismatch. Once the input has run out the draw is 0 and so is the
  // new length, whatever n was.
  return in.ConsumeIntegralInRange<int>(0, 7) == 0 ? ConsumeSize(in, max) : n;
}

// The factors are doubles for both element types, so they are drawn at double width even when the
// vectors hold a narrower type.
double ConsumeScalar(FuzzedDataProvider& in) { return ConsumeElement<double>(in); }

// Bounds vector lengths, and through ConsumePrintChoice also the failure points: fail_at reaches
// 80 and throw_at 41.
constexpr std::size_t kMaxLength = 40;
// Bounds each side of the matrices for products and conversions, so an operand has at most 81
// elements. Printing uses half of it, 4.
constexpr std::size_t kMaxSide = 9;
// Wide enough for the elimination's leaves, halved panels and the step from one panel to the
// next; the elements past the input's end are zeros, which make columns without pivots.
constexpr std::size_t kMaxEliminationSide = 80;

// --- Vectors ---

// An operation that writes a from a and b: b = a when the input asks for it and the lengths
// agree; unequal lengths fault with a unchanged.
template <class V, class Library, class Reference>
void CheckWritesFirst(FuzzedDataProvider& in, Library&& library, Reference&& reference) {
  using E = typename V::ElemT;
  const std::size_t n = ConsumeSize(in, kMaxLength), nb = ConsumeLike(in, n, kMaxLength);
  // The bool is drawn before the lengths are compared, so the bytes consumed do not depend on
  // whether they agree. The elements of b are likewise drawn even if a then takes its place.
  const bool same = in.ConsumeBool() && n == nb;
  const std::vector<E> a0 = ConsumeElements<E>(in, n), b = ConsumeElements<E>(in, nb);
  std::vector<E> a = a0, want = a0;
  // With same set, the library gets one array as both output and input, so it must read index k of
  // b before storing a[k].
  const auto fault = Faults(
      [&] { library(std::span<E>(a), same ? std::span<const E>(a) : std::span<const E>(b)); });
  if (n != nb) {
    ExpectFault(fault, V::kModule, tarvex::FaultKind::AssertionFault);
    return ExpectSame<E>(a, a0, "a written before a fault");
  }
  Expect(!fault, "unexpected fault");
  // The reference gets the same aliasing on its own copy. Passing b here instead would compare two
  // different computations.
  reference(std::span<E>(want), same ? std::span<const E>(want) : std::span<const E>(b));
  ExpectSame<E>(a, want, "in-place arithmetic");
}

// An operation that reads a and b and returns a double.
template <class V, class Library, class Reference>
void CheckReadsTwo(FuzzedDataProvider& in, Library&& library, Reference&& reference) {
  using E = typename V::ElemT;
  const std::size_t n = ConsumeSize(in, kMaxLength), nb = ConsumeLike(in, n, kMaxLength);
  const std::vector<E> a = ConsumeElements<E>(in, n), b = ConsumeElements<E>(in, nb);
  // Both operands may be the same array, but they are const, so there is no unchanged-elements
  // check to make after a fault.
  const std::vector<E>& second = in.ConsumeBool() && n == nb ? a : b;
  double got = 0;
  const auto fault = Faults([&] { got = library(a, second); });
  if (n != nb) return ExpectFault(fault, V::kModule, tarvex::FaultKind::AssertionFault);
  Expect(!fault, "unexpected fault");
  Expect(SameBits(got, reference(std::span<const E>(a), std::span<const E>(second))),
         "two-vector measure");
}

// An operation of one vector that returns a double and may write it; `moved` when it only moves
// bits (Neg, LInfNorm).
template <class V, class Library, class Reference>
void CheckOne(FuzzedDataProvider& in, Library&& library, Reference&& reference,
              bool moved = false) {
  using E = typename V::ElemT;
  // The declarators are initialised left to right, so want copies the elements before the library
  // call below can change them.
  std::vector<E> a = ConsumeElements<E>(in, ConsumeSize(in, kMaxLength)), want = a;
  // Called without Faults: a single vector has no second length to disagree with, so a fault here
  // is simply an uncaught exception. For operations that do not write, the reference leaves want
  // alone, and the element comparison then shows that the library left a alone too.
  const double got = library(std::span<E>(a)), expected = reference(std::span<E>(want));
  if (moved) {
    Expect(SameBits(got, expected), "one-vector result");
    return ExpectSame<E>(a, want, "one-vector elements");
  }
  Expect(SameBits(got, expected), "one-vector result");
  ExpectSame<E>(a, want, "one-vector elements");
}

// A conversion between a and c of elements C, into c (ToReal, ToLongReal) or into a; both one
// array when the types agree.
template <class V, class C, class Library>
void CheckConversion(FuzzedDataProvider& in, bool into_c, Library&& library) {
  using E = typename V::ElemT;
  const std::size_t n = ConsumeSize(in, kMaxLength), nc = ConsumeLike(in, n, kMaxLength);
  const std::vector<E> a0 = ConsumeElements<E>(in, n);
  const std::vector<C> c0 = ConsumeElements<C>(in, nc);
  // Both expected arrays start as the inputs and only the destination is overwritten below, so the
  // final comparisons also prove that the source was left as it was.
  std::vector<E> a = a0, want_a = a0;
  std::vector<C> c = c0, want_c = c0;
  // A compile-time test, because span<C>(a) would not compile for differing types. The extra bool
  // is therefore drawn only in instances where E and C agree.
  if constexpr (std::is_same_v<E, C>) {
    if (in.ConsumeBool()) {
      // Source and destination coincide, so a same-type conversion in either direction must leave
      // every bit as it was, NaN payloads included.
      library(std::span<E>(a), std::span<C>(a));
      return ExpectSame<E>(a, a0, "conversion onto the same array");
    }
  }
  const auto fault = Faults([&] { library(std::span<E>(a), std::span<C>(c)); });
  if (n != nc) {
    ExpectFault(fault, V::kModule, tarvex::FaultKind::AssertionFault);
    ExpectSame<E>(a, a0, "a written before a fault");
    return ExpectSame<C>(c, c0, "c written before a fault");
  }
  Expect(!fault, "unexpected fault");
  for (std::size_t k = 0; k < n; ++k) {
    // The casts to void give both branches one type, as the assignments yield C& and E&. Values
    // are read from the saved originals, not from the arrays the library has handled.
    into_c ? void(want_c[k] = ref::Convert<C>(a0[k])) : void(want_a[k] = ref::Convert<E>(c0[k]));
  }
  ExpectSame<E>(a, want_a, "converted a");
  ExpectSame<C>(c, want_c, "converted c");
}

// --- Printing ---

// Records every text and fails on write number `fail_at` (1 is the first; 0 never).
class RecordingWriter final : public tarvex::Writer {
 public:
  explicit RecordingWriter(std::size_t fail_at) : fail_at_(fail_at) {}
  void PutText(std::string_view text) override {
    // size() + 1 is the number of the write being attempted. The failing text is not recorded, so
    // texts ends with fail_at - 1 entries, and a further attempt would throw again.
    if (texts.size() + 1 == fail_at_) throw tarvex::WriterFailure("full");
    // The text is copied, because a string_view may refer to storage that ends with the call.
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;

 private:
  std::size_t fail_at_;
};

// The formatter the input chooses: the default, odd texts made from the bits (empty, long,
// multi-byte characters), or one that breaks its contract by throwing on call `throw_at`.
template <class E>
struct Formatter {
  // 0 is the library's own formatting, 1 the odd texts, and 2 the odd texts with a throw. Text
  // treats 1 and 2 alike; throw_at makes the difference.
  int mode;
  std::size_t throw_at;
  // Incremented before it is compared with throw_at, so calls count from 1 and a throw_at of 0
  // does not match the first call or those that follow.
  std::size_t calls = 0;

  // Static and dependent on its arguments alone, so the reference can obtain the same texts
  // without counting calls or throwing.
  static std::string Text(int mode, E e) {
    if (mode == 0) return tarvex::FormatElement(e);
    const auto bits = static_cast<std::uint64_t>(std::bit_cast<BitsOf<E>>(e));
    // The low two bits choose the kind of text. Bits of 41 give 41 % 4 = 1 and 41 % 37 = 4, so
    // "xxxx". Bits of 1002 give kind 2 and a three-byte character followed by "2": four bytes but
    // two characters, which tells byte counts from character counts when columns are padded.
    switch (bits % 4) {
      case 0:
        return "";
      case 1:
        return std::string(bits % 37, 'x');
      case 2:
        return "\xE2\x88\x9E" + std::to_string(bits % 1000);
      default:
        return tarvex::FormatElement(e);
    }
  }
  std::string operator()(E e) {
    // Deliberately not a tarvex::Fault: Faults would let it through, so the AssertionFault that
    // CheckPrinted expects can only come from the library turning this exception into a fault.
    if (++calls == throw_at) throw std::runtime_error("formatter");
    return Text(mode, e);
  }
};

// What Print must have written: everything, or the texts before the failing write, or before
// the cell whose formatter call threw (none of them when every cell is formatted first).
template <class E>
void CheckPrinted(const ref::Printed& want, const RecordingWriter& writer, bool writer_failed,
                  const std::optional<Reported>& fault, const tarvex::ModuleId& module,
                  std::size_t fail_at, std::size_t throw_at, bool formats_first) {
  std::size_t written = want.writes.size();
  // A throw_at beyond the number of cells names a call that is not reached, so Print must then
  // succeed or stop at the writer.
  const bool throws = throw_at >= 1 && throw_at <= want.cell_writes.size();
  // The index of a cell's write equals the number of writes before it. Three vector elements give
  // the writes lp, c0, sep, c1, sep, c2, rp and cell writes 1, 3, 5, so a throw on call 2 leaves 3
  // texts: lp, c0, sep.
  const std::size_t before_throw = !throws         ? written
                                   : formats_first ? 0
                                                   : want.cell_writes[throw_at - 1];
  // Decides which failure comes first. With before_throw at 3, fail_at 3 fails since 2 < 3,
  // leaving two texts, while fail_at 4 is not reached because the formatter throws before it. When
  // formatting comes first, before_throw is 0 and the formatter wins. Testing fail_at >= 1 first
  // keeps the unsigned subtraction from wrapping.
  const bool fails = fail_at >= 1 && fail_at <= written && fail_at - 1 < before_throw;
  if (fails) {
    Expect(writer_failed && !fault, "WriterFailure not passed on");
    written = fail_at - 1;
  } else if (throws) {
    Expect(!writer_failed, "unexpected WriterFailure");
    ExpectFault(fault, module, tarvex::FaultKind::AssertionFault);
    written = before_throw;
  } else {
    Expect(!writer_failed && !fault, "Print failed");
  }
  // The count is settled before the loop indexes writer.texts, and it also catches texts written
  // after the failure.
  Expect(writer.texts.size() == written, "number of writes");
  for (std::size_t k = 0; k < written; ++k) Expect(writer.texts[k] == want.writes[k], "a write");
}

struct PrintChoice {
  int mode;
  // Both count from 1, with 0 meaning no failure.
  std::size_t fail_at, throw_at;
};

PrintChoice ConsumePrintChoice(FuzzedDataProvider& in) {
  const int mode = in.ConsumeIntegralInRange(0, 2);
  const std::size_t fail_at = in.ConsumeBool() ? ConsumeSize(in, 2 * kMaxLength) : 0;
  // Nonzero exactly in mode 2, ranging from 1 to 41. Short outputs therefore often have fewer
  // cells than throw_at, and the formatter then completes normally.
  const std::size_t throw_at = mode == 2 ? 1 + ConsumeSize(in, kMaxLength) : 0;
  return {mode, fail_at, throw_at};
}

template <class V>
void CheckVectorPrint(FuzzedDataProvider& in) {
  using E = typename V::ElemT;
  const std::vector<E> a = ConsumeElements<E>(in, ConsumeSize(in, kMaxLength));
  // Up to four arbitrary bytes each, the empty string included. An empty text still counts as one
  // write in the reference.
  const std::string lp = in.ConsumeRandomLengthString(4), sep = in.ConsumeRandomLengthString(4),
                    rp = in.ConsumeRandomLengthString(4);
  const PrintChoice choice = ConsumePrintChoice(in);
  RecordingWriter writer(choice.fail_at);
  Formatter<E> fmt{choice.mode, choice.throw_at};
  bool writer_failed = false;
  const auto fault = Faults([&] {
    // WriterFailure is caught inside the call so that it is recorded in its own flag; what leaves
    // the lambda as a Fault is then distinguishable from a writer that failed.
    try {
      V::Print(writer, a, lp, sep, rp, fmt);
    } catch (const tarvex::WriterFailure&) {
      writer_failed = true;
    }
  });
  // The expected output is the complete one, even if Print stopped early; CheckPrinted cuts it to
  // the right prefix.
  const ref::Printed want =
      ref::PrintVector<E>(a, lp, sep, rp, [&](E e) { return Formatter<E>::Text(choice.mode, e); });
  // The final false says that a vector's cells are formatted one by one, each just before its own
  // write, so texts ahead of a throwing call have already been written.
  CheckPrinted<E>(want, writer, writer_failed, fault, V::kModule, choice.fail_at, choice.throw_at,
                  false);
  std::string text;
  // Mode 0 with throw_at 0 is default formatting without a throw. Looping over the member directly
  // is valid, since binding it extends the life of the whole temporary.
  for (const std::string& t : ref::PrintVector<E>(a, "(", " ", ")", Formatter<E>{0, 0}).writes)
    text += t;
  Expect(V::ToText(a) == text, "ToText");
}

// --- Matrices ---

template <class E>
struct Operand {
  // The views below point into this vector, so they must be taken again after it is resized or
  // replaced. Copying an Operand copies the elements, which is how the expected operands stay
  // independent.
  std::vector<E> elements;
  std::size_t rows, cols;

  tarvex::MatrixView<E> view() { return {elements.data(), rows, cols}; }
  ref::Matrix<E> plain() { return {elements.data(), rows, cols}; }
  ref::Matrix<const E> plain_const() const { return {elements.data(), rows, cols}; }
};

template <class E>
Operand<E> ConsumeMatrix(FuzzedDataProvider& in, std::size_t rows, std::size_t cols) {
  // A zero side gives no elements but the shape is kept. That matters because a matrix without
  // rows must fault, while one with rows and no columns is accepted.
  return {ConsumeElements<E>(in, rows * cols), rows, cols};
}

template <class MX>
void CheckMapRow(FuzzedDataProvider& in, bool by_column) {
  using E = typename MX::ElemT;
  const std::size_t rows = ConsumeSize(in, kMaxSide), cols = ConsumeSize(in, kMaxSide);
  // MapRow takes one element of a per row and gives one of r per column; MapCol is the other way
  // round. Each length may be drawn wrong on its own.
  const std::size_t a_length = ConsumeLike(in, by_column ? cols : rows, kMaxSide);
  const std::size_t r_length = ConsumeLike(in, by_column ? rows : cols, kMaxSide);
  Operand<E> m = ConsumeMatrix<E>(in, rows, cols);
  std::vector<E> a = ConsumeElements<E>(in, a_length), r = ConsumeElements<E>(in, r_length);
  // 0: r apart; 1: r is a; 2 (MapRow): r is the last row of m.
  int alias = in.ConsumeIntegralInRange(0, 2);
  // Sharing a needs equal lengths, and the last row needs MapRow and at least one row, as rows - 1
  // would wrap at 0. Impossible choices fall back to a separate r.
  if ((alias == 1 && a_length != r_length) || (alias == 2 && (by_column || rows == 0))) alias = 0;
  Operand<E> want_m = m;
  std::vector<E> want_a = a, want_r = r;
  // Used for the library's operands and again for the expected ones, so both runs alias in the
  // same way. For a 3 by 4 matrix the last row starts at element 2 * 4 = 8 and runs for 4.
  auto target = [](int alias, std::vector<E>& a, std::vector<E>& r, Operand<E>& m) {
    return alias == 1   ? std::span<E>(a)
           : alias == 2 ? std::span<E>(m.elements).subspan((m.rows - 1) * m.cols)
                        : std::span<E>(r);
  };
  const std::span<E> out = target(alias, a, r, m);
  const auto fault =
      Faults([&] { by_column ? MX::MapCol(m.view(), a, out) : MX::MapRow(a, m.view(), out); });
  const std::size_t want_a_length = by_column ? cols : rows;
  const std::size_t want_r_length = by_column ? rows : cols;
  // The output's own size is tested rather than r_length, as an aliased output has the length of a
  // or of a row. Missing rows take precedence over wrong lengths, so a call with both must report
  // SubscriptFault.
  if (rows == 0 || a_length != want_a_length || out.size() != want_r_length) {
    ExpectFault(fault, MX::kModule,
                rows == 0 ? tarvex::FaultKind::SubscriptFault : tarvex::FaultKind::AssertionFault);
    ExpectSame<E>(m.elements, want_m.elements, "m written before a fault");
    ExpectSame<E>(a, want_a, "a written before a fault");
    return ExpectSame<E>(r, want_r, "r written before a fault");
  }
  Expect(!fault, "unexpected fault");
  // The reference stores each result before summing the next, so with a shared output later sums
  // read earlier results, and the library must reproduce exactly that.
  const std::span<E> want_out = target(alias, want_a, want_r, want_m);
  by_column ? ref::MapCol<E>(want_m.plain_const(), want_a.data(), want_out.data())
            : ref::MapRow<E>(want_a.data(), want_m.plain_const(), want_out.data());
  ExpectSame<E>(out, want_out, "product");
  // When the output is the last row this checks the new row and the untouched ones above it;
  // otherwise it checks that m did not change.
  ExpectSame<E>(m.elements, want_m.elements, "m after the product");
}

template <class MX>
void CheckMul(FuzzedDataProvider& in) {
  using E = typename MX::ElemT;
  const std::size_t rows = ConsumeSize(in, kMaxSide), inner = ConsumeSize(in, kMaxSide);
  const std::size_t n_rows = ConsumeLike(in, inner, kMaxSide), cols = ConsumeSize(in, kMaxSide);
  const std::size_t r_rows = ConsumeLike(in, rows, kMaxSide),
                    r_cols = ConsumeLike(in, cols, kMaxSide);
  Operand<E> m = ConsumeMatrix<E>(in, rows, inner), n = ConsumeMatrix<E>(in, n_rows, cols);
  Operand<E> r = ConsumeMatrix<E>(in, r_rows, r_cols);
  // 0: r apart; 1: r is m; 2: r is n.
  int alias = in.ConsumeIntegralInRange(0, 2);
  // The result is rows by cols. m is rows by inner, so it can serve only if inner equals cols; n
  // is n_rows by cols, so only if n_rows equals rows.
  if ((alias == 1 && inner != cols) || (alias == 2 && n_rows != rows)) alias = 0;
  Operand<E> want_m = m, want_n = n, want_r = r;
  auto target = [](int alias, Operand<E>& m, Operand<E>& n, Operand<E>& r) -> Operand<E>& {
    return alias == 1 ? m : alias == 2 ? n : r;
  };
  Operand<E>& out = target(alias, m, n, r);
  const auto fault = Faults([&] { MX::Mul(m.view(), n.view(), out.view()); });
  // Either operand lacking rows is a SubscriptFault, ahead of any shape mismatch. An inner size of
  // 0 consequently always faults: n has no rows, or its row count differs from 0.
  const bool no_rows = rows == 0 || n_rows == 0;
  if (no_rows || n_rows != inner || out.rows != rows || out.cols != cols) {
    ExpectFault(fault, MX::kModule,
                no_rows ? tarvex::FaultKind::SubscriptFault : tarvex::FaultKind::AssertionFault);
    ExpectSame<E>(m.elements, want_m.elements, "m written before a fault");
    ExpectSame<E>(n.elements, want_n.elements, "n written before a fault");
    return ExpectSame<E>(r.elements, want_r.elements, "r written before a fault");
  }
  Expect(!fault, "unexpected fault");
  Operand<E>& want_out = target(alias, want_m, want_n, want_r);
  // With r as m, the stored element (0, 0) is read back as m(0, 0) when (0, 1) is summed, so the
  // order of the reference loops is part of the expected result.
  ref::Mul<E>(want_m.plain_const(), want_n.plain_const(), want_out.plain());
  ExpectSame<E>(out.elements, want_out.elements, "Mul");
}

template <class V, class MX>
void CheckTriangularize(FuzzedDataProvider& in) {
  using E = typename MX::ElemT;
  const std::size_t rows = ConsumeSize(in, kMaxEliminationSide);
  const std::size_t cols = ConsumeSize(in, kMaxEliminationSide);
  const bool total = in.ConsumeBool();
  // Three entry points must give identical bits, and on a matrix without rows the fault must name
  // GaussElim's module whichever one was called.
  const int entry = in.ConsumeIntegralInRange(0, 2);
  Operand<E> m = ConsumeMatrix<E>(in, rows, cols), want = m;
  const auto fault = Faults([&] {
    entry == 0   ? tarvex::GaussElim<E>::Triangularize(m.view(), total)
    : entry == 1 ? V::Triangularize(m.view(), total)
                 : MX::Triangularize(m.view(), total);
  });
  if (rows == 0) {
    return ExpectFault(fault, tarvex::GaussElim<E>::kModule, tarvex::FaultKind::SubscriptFault);
  }
  Expect(!fault, "unexpected fault");
  ref::Triangularize<E>(want.plain(), total);
  ExpectSame<E>(m.elements, want.elements, "Triangularize");
}

template <class MX, class C, class Library>
void CheckMatrixConversion(FuzzedDataProvider& in, bool into_c, Library&& library) {
  using E = typename MX::ElemT;
  const std::size_t rows = ConsumeSize(in, kMaxSide), cols = ConsumeSize(in, kMaxSide);
  Operand<E> x = ConsumeMatrix<E>(in, rows, cols);
  Operand<C> c =
      ConsumeMatrix<C>(in, ConsumeLike(in, rows, kMaxSide), ConsumeLike(in, cols, kMaxSide));
  const Operand<E> x0 = x;
  const Operand<C> c0 = c;
  if constexpr (std::is_same_v<E, C>) {
    // A matrix without rows skips the aliased call, which is made outside Faults, and goes on to
    // the check that expects a SubscriptFault.
    if (in.ConsumeBool() && rows > 0) {
      library(x.view(), x.view());
      return ExpectSame<E>(x.elements, x0.elements, "conversion onto the same matrix");
    }
  }
  const auto fault = Faults([&] { library(x.view(), c.view()); });
  if (rows == 0 || c.rows != rows || c.cols != cols) {
    ExpectFault(fault, MX::kModule,
                rows == 0 ? tarvex::FaultKind::SubscriptFault : tarvex::FaultKind::AssertionFault);
    ExpectSame<E>(x.elements, x0.elements, "written before a fault");
    return ExpectSame<C>(c.elements, c0.elements, "c written before a fault");
  }
  Expect(!fault, "unexpected fault");
  // The shapes agree by now, so one index serves both arrays; expected values come from the saved
  // copies.
  for (std::size_t k = 0; k < x.elements.size(); ++k) {
    Expect(into_c ? SameBits(c.elements[k], ref::Convert<C>(x0.elements[k]))
                  : SameBits(x.elements[k], ref::Convert<E>(c0.elements[k])),
           "matrix conversion");
  }
}

template <class MX>
void CheckMatrixPrint(FuzzedDataProvider& in) {
  using E = typename MX::ElemT;
  const std::size_t rows = ConsumeSize(in, kMaxSide / 2), cols = ConsumeSize(in, kMaxSide / 2);
  Operand<E> m = ConsumeMatrix<E>(in, rows, cols);
  std::string texts[6];
  for (std::string& t : texts) t = in.ConsumeRandomLengthString(3);
  // These are string_views into texts, in the order outer left, separator and right, then the
  // inner three, so the array must outlive them unchanged.
  const ref::MatrixTexts brackets{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
  const bool align = in.ConsumeBool();
  const PrintChoice choice = ConsumePrintChoice(in);
  RecordingWriter writer(choice.fail_at);
  Formatter<E> fmt{choice.mode, choice.throw_at};
  bool writer_failed = false;
  const auto fault = Faults([&] {
    try {
      MX::Print(writer, m.view(), texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], fmt,
                align);
    } catch (const tarvex::WriterFailure&) {
      writer_failed = true;
    }
  });
  // The fault must come before any formatting or output, so the chosen failure points play no part
  // here.
  if (rows == 0) {
    ExpectFault(fault, MX::kModule, tarvex::FaultKind::SubscriptFault);
    Expect(writer.texts.empty() && fmt.calls == 0, "Print of no rows wrote or formatted");
    return;
  }
  const auto text_of = [&](E e) { return Formatter<E>::Text(choice.mode, e); };
  // Passing align as formats_first states the rule: column widths need every cell formatted before
  // the first write, while unaligned cells are formatted as they are reached.
  CheckPrinted<E>(ref::PrintMatrix<E>(m.plain_const(), brackets, text_of, align), writer,
                  writer_failed, fault, MX::kModule, choice.fail_at, choice.throw_at, align);
  std::string text;
  // ToText aligns its columns and uses these brackets; two rows of a, b and c, d come out as "( (a
  // b)", a newline, then "  (c d) )".
  for (const std::string& t :
       ref::PrintMatrix<E>(m.plain_const(), {"( ", "\n  ", " )", "(", " ", ")"}, Formatter<E>{0, 0},
                           true)
           .writes)
    text += t;
  Expect(MX::ToText(m.view()) == text, "matrix ToText");
}

template <class V, class MX>
void FuzzOne(FuzzedDataProvider& in) {
  using E = typename V::ElemT;
  using Span = std::span<E>;
  using ConstSpan = std::span<const E>;
  // Drawn for every operation, used or not, so the bytes that follow decode from the same position
  // whichever case is chosen.
  const double s = ConsumeScalar(in), t = ConsumeScalar(in);
  // The range includes 29, which has no label and reaches the default. Inserting or renumbering
  // cases changes what saved inputs mean.
  switch (in.ConsumeIntegralInRange(0, 29)) {
    case 0:
      return CheckWritesFirst<V>(in, V::Add, ref::Add<E>);
    case 1:
      return CheckWritesFirst<V>(in, V::Sub, ref::Sub<E>);
    case 2:
      return CheckWritesFirst<V>(
          in, [&](Span a, ConstSpan b) { V::Mix(s, a, t, b); },
          [&](Span a, ConstSpan b) { ref::Mix<E>(s, a, t, b); });
    case 3: {
      // On unequal lengths the library call throws before assigning got and the reference is not
      // run, so both stay false and the last comparison holds.
      bool got = false, want = false;
      CheckWritesFirst<V>(
          in, [&](Span a, ConstSpan b) { got = V::Modify(a, s, b); },
          [&](Span a, ConstSpan b) { want = ref::Modify<E>(a, s, b); });
      return Expect(got == want, "Modify result");
    }
    case 4:
      // The comma expression supplies the double that CheckOne requires; the real check is on the
      // elements.
      return CheckOne<V>(
          in, [&](Span a) { return V::Scale(s, a), 0.0; },
          [&](Span a) { return ref::Scale<E>(s, a), 0.0; });
    case 5: {
      const std::size_t n = ConsumeSize(in, kMaxLength), nw = ConsumeLike(in, n, kMaxLength);
      const std::vector<E> a0 = ConsumeElements<E>(in, n);
      // Weights are doubles whatever E is, which is why this case does not go through
      // CheckWritesFirst, whose second operand has elements of type E.
      const std::vector<double> w = ConsumeElements<double>(in, nw);
      std::vector<E> a = a0, want = a0;
      const auto fault = Faults([&] { V::Weigh(w, a); });
      if (n != nw) {
        ExpectFault(fault, V::kModule, tarvex::FaultKind::AssertionFault);
        return ExpectSame<E>(a, a0, "a written before a fault");
      }
      Expect(!fault, "unexpected fault");
      ref::Weigh<E>(w, want);
      return ExpectSame<E>(a, want, "Weigh");
    }
    case 6:
      return CheckOne<V>(
          in, [](Span a) { return V::Neg(a), 0.0; }, [](Span a) { return ref::Neg<E>(a), 0.0; },
          true);
    case 7:
      return CheckReadsTwo<V>(in, V::Dot, ref::Dot<E>);
    case 8:
      return CheckReadsTwo<V>(in, V::DistSqr, ref::DistSqr<E>);
    case 9:
      return CheckReadsTwo<V>(in, V::Dist, [](ConstSpan a, ConstSpan b) {
        return ref::Computed(std::sqrt(ref::DistSqr<E>(a, b)));
      });
    case 10:
      return CheckOne<V>(
          in, [](Span a) { return V::NormSqr(a); }, [](Span a) { return ref::Dot<E>(a, a); });
    case 11:
      return CheckOne<V>(
          in, [](Span a) { return V::Norm(a); },
          [](Span a) { return ref::Computed(std::sqrt(ref::Dot<E>(a, a))); });
    case 12:
      return CheckOne<V>(
          in, [](Span a) { return V::LInfNorm(a); }, [](Span a) { return ref::LInfNorm<E>(a); },
          true);
    case 13:
      return CheckReadsTwo<V>(in, V::LInfDist, ref::LInfDist<E>);
    case 14:
      return CheckOne<V>(
          in, [](Span a) { return V::Dir(a); },
          [](Span a) {
            // The norm is an argument, so it is complete before any element is overwritten. A
            // vector of zeros has norm 0 and reciprocal infinity, and infinity times 0 makes each
            // element the canonical NaN.
            return ref::ScaleByReciprocal<E>(a, ref::Computed(std::sqrt(ref::Dot<E>(a, a))));
          });
    case 15:
      return CheckOne<V>(
          in, [](Span a) { return V::LInfDir(a); },
          [](Span a) { return ref::ScaleByReciprocal<E>(a, ref::LInfNorm<E>(a)); });
    case 16:
      return CheckReadsTwo<V>(in, V::Cos, ref::Cos<E>);
    case 17:
      return CheckReadsTwo<V>(in, V::Sin, ref::Sin<E>);
    case 18: {
      // Both vectors are written: b stands in the second operand's place, alias or not.
      const std::size_t n = ConsumeSize(in, kMaxLength), nb = ConsumeLike(in, n, kMaxLength);
      const bool same = in.ConsumeBool();
      const std::vector<E> a0 = ConsumeElements<E>(in, n), b0 = ConsumeElements<E>(in, nb);
      std::vector<E> a = a0, b = b0, want_a = a0, want_b = b0;
      // When a is passed twice the length of b is irrelevant, which is why the fault test below
      // looks at same first.
      const auto fault = Faults([&] { V::Decompose(a, same ? std::span<E>(a) : std::span<E>(b)); });
      if (!same && n != nb) {
        ExpectFault(fault, V::kModule, tarvex::FaultKind::AssertionFault);
        ExpectSame<E>(a, a0, "a written before a fault");
        return ExpectSame<E>(b, b0, "b written before a fault");
      }
      Expect(!fault, "unexpected fault");
      // For a = {3, 4} passed twice both sums are 25 and s is 1; each element is first stored as
      // itself through b, then as 3 - 3 or 4 - 4 through a, leaving zeros. The order of those two
      // stores decides the result.
      ref::Decompose<E>(want_a, same ? std::span<E>(want_a) : std::span<E>(want_b));
      ExpectSame<E>(a, want_a, "Decompose a");
      return ExpectSame<E>(b, want_b, "Decompose b");
    }
    case 19:
      return CheckConversion<V, float>(in, true, [](Span a, auto c) { V::ToReal(a, c); });
    case 20:
      return CheckConversion<V, double>(in, true, [](Span a, auto c) { V::ToLongReal(a, c); });
    case 21:
      return CheckConversion<V, float>(in, false, [](Span a, auto c) { V::FromReal(a, c); });
    case 22:
      return CheckConversion<V, double>(in, false, [](Span a, auto c) { V::FromLongReal(a, c); });
    case 23:
      return CheckVectorPrint<V>(in);
    case 24:
      return CheckMapRow<MX>(in, false);
    case 25:
      return CheckMapRow<MX>(in, true);
    case 26:
      return CheckMul<MX>(in);
    case 27:
      return CheckTriangularize<V, MX>(in);
    case 28: {
      using View = tarvex::MatrixView<E>;
      // A second draw selects among the four matrix conversions, which share one outer case where
      // the vector conversions have one each.
      switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
          return CheckMatrixConversion<MX, float>(
              in, true, [](View m, tarvex::MatrixView<float> c) { MX::ToReal(m, c); });
        case 1:
          return CheckMatrixConversion<MX, double>(
              in, true, [](View m, tarvex::MatrixView<double> c) { MX::ToLongReal(m, c); });
        case 2:
          return CheckMatrixConversion<MX, float>(
              in, false, [](View a, tarvex::MatrixView<float> c) { MX::FromReal(a, c); });
        default:
          return CheckMatrixConversion<MX, double>(
              in, false, [](View a, tarvex::MatrixView<double> c) { MX::FromLongReal(a, c); });
      }
    }
    default:
      return CheckMatrixPrint<MX>(in);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initialiser runs once, on the first input and before any library operation, so the
  // hook is in place for every Faults call.
  static const bool installed = (tarvex::SetFaultHook(&tarvex::ThrowingFaultHook), true);
  (void)installed;
  // Integers are taken from the end of the data and strings from its front, so the first choice
  // below depends on the last byte.
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    FuzzOne<tarvex::LRN, tarvex::LRMxN>(in);
  } else {
    FuzzOne<tarvex::RN, tarvex::RMxN>(in);
  }
  return 0;
}
