// SPDX-License-Identifier: MIT
// The reproducibility workload: every operation of every instance over data of its own (signed
// zeros, subnormals, huge values, infinities, quiet and signalling NaNs with payloads), at sizes
// on both sides of every block and tile edge, with the aliasing the operations document. Prints
// one line per operation, "instance.operation hash", the hash taken over the raw bits of
// everything the operation produced, NaNs included: a NaN that arithmetic produces is the one
// canonical NaN on every target, compiler and architecture, and a NaN that is only moved keeps
// its bits, so a build that computes one different bit prints a different line.
//
// Faults are hashed by instance and kind. Their codes carry source lines, which move with every
// edit of the library, so they are hashed apart, into the last line, "faults.codes".
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "reference.h"
#include "tarvex/fault.h"
#include "tarvex/format.h"
#include "tarvex/gauss_elim_long_real.h"
#include "tarvex/gauss_elim_real.h"
#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"
#include "tarvex/random.h"
#include "tarvex/rmxn.h"
#include "tarvex/rn.h"
#include "tarvex/solver_long_real.h"
#include "tarvex/solver_real.h"
#include "tarvex/writer.h"

namespace {

using tarvex::reference::BitsOf;

// FNV-1a over 64-bit words and texts.
class Hash {
 public:
  void Word(std::uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) {
      state_ = (state_ ^ ((word >> (8 * byte)) & 0xFF)) * 0x100000001B3u;
    }
  }
  void Text(std::string_view text) {
    Word(text.size());
    for (char c : text) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  }

  template <class E>
  void Bits(E e) {
    Word(std::bit_cast<BitsOf<E>>(e));
  }
  template <class E>
  void Bits(std::span<const E> v) {
    Word(v.size());
    for (E e : v) Bits(e);
  }
  template <class E>
  void Bits(const std::vector<E>& v) {
    Bits(std::span<const E>(v));
  }

  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325u;
};

Hash fault_codes;

// Runs `call`, hashing whether it faulted and, if so, for which instance and of which kind.
template <class Call>
void Run(Hash& h, Call&& call) {
  try {
    call();
    h.Word(0);
  } catch (const tarvex::Fault& fault) {
    h.Word(1);
    h.Text(fault.module().instance);
    h.Word(static_cast<std::uint64_t>(fault.kind()));
    fault_codes.Text(fault.module().instance);
    fault_codes.Word(fault.code());
  }
}

// SplitMix64: the workload's data depend on nothing but these lines.
class Stream {
 public:
  explicit Stream(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }

 private:
  std::uint64_t state_;
};

enum class Flavour : std::uint64_t {
  kOrdinary,  // finite, exponents within 2^±20, a few zeros
  kEdge,      // one in four: a signed zero, subnormal, huge value, infinity or NaN
  kIntegers,  // -3 to 3, half of them zeros: zero pivots and rank deficiency
};

template <class E>
struct Layout {
  static constexpr int kMantissa = std::numeric_limits<E>::digits - 1;
  static constexpr int kBias = std::numeric_limits<E>::max_exponent - 1;
  static constexpr BitsOf<E> kExponentMask = static_cast<BitsOf<E>>(2 * kBias + 1) << kMantissa;
  static constexpr BitsOf<E> kMantissaMask = (BitsOf<E>{1} << kMantissa) - 1;
  static constexpr BitsOf<E> kQuietBit = BitsOf<E>{1} << (kMantissa - 1);
  static constexpr BitsOf<E> kSignBit = BitsOf<E>{1} << (8 * sizeof(E) - 1);
};

template <class E>
E FromParts(bool negative, BitsOf<E> biased_exponent, BitsOf<E> mantissa) {
  using L = Layout<E>;
  return std::bit_cast<E>(static_cast<BitsOf<E>>((negative ? L::kSignBit : 0) |
                                                 (biased_exponent << L::kMantissa) |
                                                 (mantissa & L::kMantissaMask)));
}

template <class E>
E Draw(Stream& s, Flavour flavour) {
  using L = Layout<E>;
  using B = BitsOf<E>;
  const bool negative = s.Below(2) == 1;
  const auto mantissa = static_cast<B>(s.Next());
  if (flavour == Flavour::kIntegers) {
    return s.Below(2) == 0 ? E(0) : static_cast<E>(static_cast<int>(s.Below(7)) - 3);
  }
  if (flavour == Flavour::kEdge && s.Below(4) == 0) {
    constexpr B kMaxExponent = 2 * L::kBias + 1;
    switch (s.Below(7)) {
      case 0:
        return FromParts<E>(negative, 0, 0);
      case 1:
        return FromParts<E>(negative, 0, mantissa | 1);
      case 2:
        return FromParts<E>(negative, kMaxExponent - 1 - s.Below(2), mantissa);
      case 3:
        return FromParts<E>(negative, kMaxExponent, 0);
      case 4:
        return FromParts<E>(negative, kMaxExponent, mantissa | L::kQuietBit);
      case 5:
        return FromParts<E>(negative, kMaxExponent, (mantissa & ~L::kQuietBit) | 1);
      default:
        return FromParts<E>(negative, 1, mantissa);  // the smallest normal binade
    }
  }
  if (s.Below(16) == 0) return FromParts<E>(negative, 0, 0);
  return FromParts<E>(negative, static_cast<B>(L::kBias - 20 + static_cast<int>(s.Below(41))),
                      mantissa);
}

template <class E>
std::vector<E> Elements(std::size_t n, Flavour flavour, std::uint64_t operand) {
  Stream s(n * 0x1000193u + static_cast<std::uint64_t>(flavour) * 0x51u + operand + sizeof(E));
  std::vector<E> v(n);
  for (E& e : v) e = Draw<E>(s, flavour);
  return v;
}

constexpr std::size_t kVectorSizes[] = {0,   1,   2,   3,   4,   5,   7,   8,   9,    15,  16,
                                        17,  31,  32,  33,  63,  64,  65,  95,  96,   97,  127,
                                        128, 129, 255, 256, 257, 511, 512, 513, 1000, 1025};
constexpr Flavour kVectorFlavours[] = {Flavour::kOrdinary, Flavour::kEdge};

// Doubles that cross into elements: signed zeros, a double subnormal, a float underflow, values
// on both sides of the float range, infinities and NaNs of both kinds.
const std::vector<double> kScalars = {0.0,
                                      -0.0,
                                      1.0,
                                      -1.5,
                                      0.1,
                                      3e-310,
                                      1e-46,
                                      3.4028235677973366e38,
                                      1e39,
                                      -1e300,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      FromParts<double>(true, 2047, 0x8000000012345u),
                                      FromParts<double>(false, 2047, 0x54321u)};

// A scalar of kScalars other than kScalars[i], so that pairs vary.
double Partner(std::size_t i) { return kScalars[(i * 5 + 3) % kScalars.size()]; }

// The body sees fresh operands a and b for every size and flavour.
template <class E, class Body>
void ForEachVector(Hash& h, Body&& body) {
  for (std::size_t n : kVectorSizes) {
    for (Flavour flavour : kVectorFlavours) {
      h.Word(n);
      h.Word(static_cast<std::uint64_t>(flavour));
      body(Elements<E>(n, flavour, 0), Elements<E>(n, flavour, 1));
    }
  }
}

// Indices on both sides of the end.
std::vector<std::uint32_t> Indices(std::size_t n) {
  const auto size = static_cast<std::uint32_t>(n);
  if (size == 0) return {0, 1};
  return {0, size / 2, size - 1, size, size + 7};
}

using Operations = std::vector<std::pair<std::string, std::function<void(Hash&)>>>;

// An operation of a and b that writes a, given b, b = a, b one element behind a in one array (so
// each step reads what the step before it stored), and lengths that differ.
template <class E, class Op>
void WritesFirstOperand(Hash& h, Op&& op) {
  ForEachVector<E>(h, [&](std::vector<E> a, std::vector<E> b) {
    Run(h, [&] { op(std::span<E>(a), std::span<const E>(b)); });
    h.Bits(a);
    Run(h, [&] { op(std::span<E>(a), std::span<const E>(a)); });
    h.Bits(a);
    if (!b.empty()) {
      Run(h, [&] { op(std::span<E>(b).subspan(1), std::span<const E>(b).first(b.size() - 1)); });
      h.Bits(b);
    }
  });
  std::vector<E> three(3), four(4, E(1));
  Run(h, [&] { op(std::span<E>(three), std::span<const E>(four)); });
  h.Bits(three);
}

// An operation that only reads a and b and returns a double.
template <class E, class Op>
void ReadsTwo(Hash& h, Op&& op) {
  ForEachVector<E>(h, [&](const std::vector<E>& a, const std::vector<E>& b) {
    Run(h, [&] { h.Bits(op(std::span<const E>(a), std::span<const E>(b))); });
    Run(h, [&] { h.Bits(op(std::span<const E>(a), std::span<const E>(a))); });
  });
  const std::vector<E> two(2), three(3);
  Run(h, [&] { op(std::span<const E>(two), std::span<const E>(three)); });
}

// A conversion between a and c of elements C; `self` when both may be one array.
template <class E, class C, class Op>
void Converts(Hash& h, Op&& op) {
  ForEachVector<E>(h, [&](std::vector<E> a, const std::vector<E>&) {
    std::vector<C> c = Elements<C>(a.size(), Flavour::kEdge, 2);
    Run(h, [&] { op(std::span<E>(a), std::span<C>(c)); });
    h.Bits(a);
    h.Bits(c);
    if constexpr (std::is_same_v<E, C>) {
      Run(h, [&] { op(std::span<E>(a), std::span<C>(a)); });
      h.Bits(a);
    }
  });
  std::vector<E> a(3, E(1));
  std::vector<C> c(2, C(2));
  Run(h, [&] { op(std::span<E>(a), std::span<C>(c)); });
  h.Bits(a);
  h.Bits(c);
}

// A writer that hashes every text it receives, each as its own call, and fails on call number
// `fail_at` (1 is the first; 0 never).
class HashingWriter final : public tarvex::Writer {
 public:
  HashingWriter(Hash& h, std::size_t fail_at) : h_(h), fail_at_(fail_at) {}
  void PutText(std::string_view text) override {
    if (++calls_ == fail_at_) throw tarvex::WriterFailure("full");
    h_.Text(text);
  }

 private:
  Hash& h_;
  std::size_t fail_at_;
  std::size_t calls_ = 0;
};

// The formatters of the printing workload. `fmt` of a case is one of these by index: the
// library's default, the element's bits in hex (so a formatter that is handed anything but the
// stored element shows), texts of varied widths with multi-byte characters, and one that breaks
// its contract by throwing on its fifth call.
constexpr int kFormatters = 4;

template <class E>
std::string HexBits(E e) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx",
                static_cast<unsigned long long>(std::bit_cast<BitsOf<E>>(e)));
  return text;
}

template <class E, class Print>
void WithFormatter(int which, Print&& print) {
  int calls = 0;
  auto varied = [](E e) {
    const auto bits = static_cast<std::uint64_t>(std::bit_cast<BitsOf<E>>(e));
    return std::string(bits % 5, '#') + (bits % 3 == 0 ? "\xC3\xA9" : "") + HexBits(e) +
           std::string(bits % 2, ' ');
  };
  auto throwing = [&calls](E e) -> std::string {
    if (++calls == 5) throw std::runtime_error("formatter");
    return tarvex::FormatElement(e);
  };
  switch (which) {
    case 0:
      return print(tarvex::FormatProc<E>(static_cast<std::string (*)(E)>(&tarvex::FormatElement)));
    case 1:
      return print(tarvex::FormatProc<E>(&HexBits<E>));
    case 2:
      return print(tarvex::FormatProc<E>(varied));
    default:
      return print(tarvex::FormatProc<E>(throwing));
  }
}

// Print through a hashing writer: every formatter, with no writer failure, one at the first
// separator and one at the last write.
template <class Print>
void PrintCases(Hash& h, std::size_t writes, Print&& print) {
  for (std::size_t fail_at : {std::size_t{0}, std::size_t{3}, writes}) {
    for (int formatter = 0; formatter < kFormatters; ++formatter) {
      HashingWriter writer(h, fail_at);
      try {
        Run(h, [&] { print(writer, formatter); });
      } catch (const tarvex::WriterFailure&) {
        h.Word(2);
      }
    }
  }
}

// --- Gaussian elimination: shared by GaussElim and the forwarding Triangularize of the vector
// and matrix instances. ---

struct Shape {
  std::size_t rows, cols;
};

// Around the edges of the product tiles, square and not, M < N and M > N.
const std::vector<Shape> kEliminationShapes = {
    {1, 0},   {1, 1},   {2, 2},   {2, 3},   {3, 2},   {3, 3},   {4, 4},
    {5, 7},   {7, 5},   {6, 6},   {8, 8},   {9, 9},   {12, 12}, {13, 11},
    {11, 13}, {16, 16}, {17, 17}, {24, 25}, {25, 24}, {48, 48}, {49, 47},
    {23, 96}, {97, 24}, {96, 17}, {5, 257}, {257, 5}, {9, 512}, {513, 3}};
// The forwarding operations only pass their arguments on: the small shapes show that.
constexpr std::size_t kForwardedShapes = 12;
constexpr Flavour kMatrixFlavours[] = {Flavour::kOrdinary, Flavour::kEdge, Flavour::kIntegers};

template <class E, class Triangularize>
void EliminationWorkload(Hash& h, std::size_t shapes, Triangularize&& triangularize) {
  for (const Shape& shape : std::span(kEliminationShapes).first(shapes)) {
    for (Flavour flavour : kMatrixFlavours) {
      for (bool total : {false, true}) {
        std::vector<E> m = Elements<E>(shape.rows * shape.cols, flavour, 3);
        Run(h,
            [&] { triangularize(tarvex::MatrixView<E>(m.data(), shape.rows, shape.cols), total); });
        h.Word(shape.rows);
        h.Word(shape.cols);
        h.Bits(m);
      }
    }
  }
  std::vector<E> none;
  Run(h, [&] { triangularize(tarvex::MatrixView<E>(none.data(), 0, 3), false); });
}

// --- Vectors ---

template <class V>
void AddVectorOperations(Operations& ops) {
  using E = typename V::ElemT;
  using Span = std::span<E>;
  using ConstSpan = std::span<const E>;
  const std::string instance(V::kModule.instance);
  auto add = [&](std::string_view op, std::function<void(Hash&)> run) {
    ops.emplace_back(instance + "." + std::string(op), std::move(run));
  };

  add("Dim", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) { h.Word(V::Dim(a)); });
  });
  add("Fill", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      for (double x : kScalars) {
        V::Fill(a, x);
        h.Bits(a);
      }
    });
  });
  add("Axis", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      for (std::uint32_t i : Indices(a.size())) {
        Run(h, [&] { V::Axis(a, i); });
        h.Bits(a);
      }
    });
  });
  add("Get", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) {
      for (std::uint32_t i : Indices(a.size())) Run(h, [&] { h.Bits(V::Get(a, i)); });
      for (std::uint32_t i = 0; i < a.size(); ++i) h.Bits(V::Get(a, i));
    });
  });
  add("Set", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      for (std::uint32_t i : Indices(a.size())) {
        for (double x : kScalars) {
          Run(h, [&] { V::Set(a, i, x); });
          h.Bits(a);
        }
      }
    });
  });
  add("Add", [](Hash& h) { WritesFirstOperand<E>(h, [](Span a, ConstSpan b) { V::Add(a, b); }); });
  add("Sub", [](Hash& h) { WritesFirstOperand<E>(h, [](Span a, ConstSpan b) { V::Sub(a, b); }); });
  add("Neg", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      V::Neg(a);
      h.Bits(a);
    });
  });
  add("Scale", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) {
      for (double s : kScalars) {
        std::vector<E> scaled = a;
        V::Scale(s, scaled);
        h.Bits(scaled);
      }
    });
  });
  add("Weigh", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      const std::vector<double> w = Elements<double>(a.size(), Flavour::kEdge, 4);
      V::Weigh(w, a);
      h.Bits(a);
      if constexpr (std::is_same_v<E, double>) {
        V::Weigh(a, a);  // squares every element
        h.Bits(a);
      }
    });
    std::vector<E> three(3, E(1));
    Run(h, [&] { V::Weigh(std::vector<double>(4), three); });
    h.Bits(three);
  });
  add("Mix", [](Hash& h) {
    for (std::size_t i = 0; i < kScalars.size(); i += 3) {
      WritesFirstOperand<E>(h, [i](Span a, ConstSpan b) { V::Mix(kScalars[i], a, Partner(i), b); });
    }
  });
  add("Modify", [](Hash& h) {
    for (std::size_t i = 0; i < kScalars.size(); i += 2) {
      WritesFirstOperand<E>(h,
                            [i, &h](Span a, ConstSpan b) { h.Word(V::Modify(a, kScalars[i], b)); });
    }
  });
  add("Norm", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) { h.Bits(V::Norm(a)); });
  });
  add("NormSqr", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) { h.Bits(V::NormSqr(a)); });
  });
  add("Dir", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      h.Bits(V::Dir(a));
      h.Bits(a);
    });
  });
  add("Dist",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::Dist(a, b); }); });
  add("DistSqr",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::DistSqr(a, b); }); });
  // The maximum norm is the magnitude of one element: its NaN is moved, with the sign cleared.
  add("LInfNorm", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) { h.Bits(V::LInfNorm(a)); });
  });
  add("LInfDist",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::LInfDist(a, b); }); });
  add("LInfDir", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      h.Bits(V::LInfDir(a));
      h.Bits(a);
    });
  });
  add("Dot",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::Dot(a, b); }); });
  add("Cos",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::Cos(a, b); }); });
  add("Sin",
      [](Hash& h) { ReadsTwo<E>(h, [](ConstSpan a, ConstSpan b) { return V::Sin(a, b); }); });
  add("Decompose", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, const std::vector<E>& b) {
      std::vector<E> x = a, y = b;
      V::Decompose(x, y);
      h.Bits(x);
      h.Bits(y);
      std::vector<E> both = a;
      V::Decompose(both, both);
      h.Bits(both);
    });
    std::vector<E> three(3, E(1)), four(4, E(2));
    Run(h, [&] { V::Decompose(three, four); });
    h.Bits(three);
    h.Bits(four);
  });
  add("Triangularize", [](Hash& h) {
    EliminationWorkload<E>(h, kForwardedShapes,
                           [](tarvex::MatrixView<E> m, bool total) { V::Triangularize(m, total); });
  });
  add("ToReal",
      [](Hash& h) { Converts<E, float>(h, [](Span a, std::span<float> c) { V::ToReal(a, c); }); });
  add("ToLongReal", [](Hash& h) {
    Converts<E, double>(h, [](Span a, std::span<double> c) { V::ToLongReal(a, c); });
  });
  add("FromReal", [](Hash& h) {
    Converts<E, float>(h, [](Span a, std::span<float> c) { V::FromReal(a, c); });
  });
  add("FromLongReal", [](Hash& h) {
    Converts<E, double>(h, [](Span a, std::span<double> c) { V::FromLongReal(a, c); });
  });
  add("URandom", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      for (std::size_t i = 0; i < kScalars.size(); i += 3) {
        tarvex::SeededRandom random(a.size() + i);
        V::URandom(a, random, kScalars[i], Partner(i));
        h.Bits(a);
        V::URandom(a, random, kScalars[i], kScalars[i]);
        h.Bits(a);
      }
    });
  });
  add("NRandom", [](Hash& h) {
    ForEachVector<E>(h, [&](std::vector<E> a, auto&&) {
      for (std::size_t i = 0; i < kScalars.size(); i += 3) {
        tarvex::SeededRandom random(a.size() + i);
        V::NRandom(a, random, kScalars[i], Partner(i));
        h.Bits(a);
      }
    });
  });
  add("Print", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) {
      PrintCases(h, 2 * a.size() + 1, [&](tarvex::Writer& writer, int formatter) {
        WithFormatter<E>(formatter, [&](tarvex::FormatProc<E> fmt) {
          V::Print(writer, a, "(", " ", ")", fmt);
          V::Print(writer, a, "", "", "", fmt);
          V::Print(writer, a, "[\xE2\x9F\xA8", ",\n\t", "]]", fmt);
        });
      });
    });
  });
  add("ToText", [](Hash& h) {
    ForEachVector<E>(h, [&](const std::vector<E>& a, auto&&) { h.Text(V::ToText(a)); });
  });
}

// --- Matrices ---

const std::vector<Shape> kMatrixShapes = {
    {1, 0},   {3, 0},   {1, 1},   {2, 3},    {3, 2},   {5, 5},   {5, 12},   {12, 5},  {6, 6},
    {7, 7},   {8, 8},   {9, 9},   {6, 17},   {17, 6},  {12, 12}, {13, 13},  {16, 16}, {15, 17},
    {24, 24}, {23, 25}, {48, 47}, {49, 48},  {96, 96}, {97, 95}, {4, 513},  {513, 4}, {2, 257},
    {257, 3}, {7, 512}, {511, 8}, {16, 255}, {24, 96}, {95, 48}, {1, 1000}, {1000, 1}};

template <class E>
struct Matrix {
  std::vector<E> elements;
  std::size_t rows, cols;

  tarvex::MatrixView<E> view() { return {elements.data(), rows, cols}; }
  tarvex::MatrixView<const E> view() const { return {elements.data(), rows, cols}; }
};

template <class E>
Matrix<E> MakeMatrix(Shape shape, Flavour flavour, std::uint64_t operand) {
  return {Elements<E>(shape.rows * shape.cols, flavour, operand), shape.rows, shape.cols};
}

template <class E, class Body>
void ForEachMatrix(Hash& h, Body&& body) {
  for (const Shape& shape : kMatrixShapes) {
    for (Flavour flavour : kVectorFlavours) {
      h.Word(shape.rows);
      h.Word(shape.cols);
      h.Word(static_cast<std::uint64_t>(flavour));
      body(MakeMatrix<E>(shape, flavour, 5), flavour);
    }
  }
}

// A matrix without rows, which every operation but NRows refuses.
template <class E>
tarvex::MatrixView<E> NoRows() {
  return {nullptr, 0, 2};
}

// A conversion between m and c of elements C, as ToReal(m, c).
template <class E, class C, class Op>
void ConvertsMatrix(Hash& h, Op&& op) {
  ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour flavour) {
    Matrix<C> c = MakeMatrix<C>({m.rows, m.cols}, flavour, 6);
    Run(h, [&] { op(m.view(), c.view()); });
    h.Bits(m.elements);
    h.Bits(c.elements);
    if constexpr (std::is_same_v<E, C>) {
      Run(h, [&] { op(m.view(), m.view()); });
      h.Bits(m.elements);
    }
    Matrix<C> transposed = MakeMatrix<C>({m.cols, m.rows}, flavour, 6);
    Run(h, [&] { op(m.view(), transposed.view()); });
    h.Bits(m.elements);
    h.Bits(transposed.elements);
  });
  std::vector<C> none;
  Run(h, [&] { op(NoRows<E>(), tarvex::MatrixView<C>(none.data(), 0, 2)); });
}

template <class MX>
void AddMatrixOperations(Operations& ops) {
  using E = typename MX::ElemT;
  using View = tarvex::MatrixView<E>;
  const std::string instance(MX::kModule.instance);
  auto add = [&](std::string_view op, std::function<void(Hash&)> run) {
    ops.emplace_back(instance + "." + std::string(op), std::move(run));
  };

  add("NRows", [](Hash& h) {
    ForEachMatrix<E>(h, [&](const Matrix<E>& m, Flavour) { h.Word(MX::NRows(m.view())); });
    h.Word(MX::NRows(NoRows<E>()));
  });
  add("NCols", [](Hash& h) {
    ForEachMatrix<E>(h, [&](const Matrix<E>& m, Flavour) { h.Word(MX::NCols(m.view())); });
    Run(h, [] { MX::NCols(NoRows<E>()); });
  });
  add("Fill", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour) {
      for (std::size_t i = 0; i < kScalars.size(); i += 3) {
        MX::Fill(m.view(), kScalars[i]);
        h.Bits(m.elements);
      }
    });
    Run(h, [] { MX::Fill(NoRows<E>(), 1.0); });
  });
  add("Identity", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour) {
      Run(h, [&] { MX::Identity(m.view()); });
      h.Bits(m.elements);
    });
    Run(h, [] { MX::Identity(NoRows<E>()); });
  });
  add("Diagonal", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour flavour) {
      const std::size_t n = std::min(m.rows, m.cols);
      for (std::size_t length : {n, n + 1}) {
        Run(h, [&] { MX::Diagonal(m.view(), Elements<double>(length, flavour, 7)); });
        h.Bits(m.elements);
      }
      // A row of m as the diagonal: it is zeroed before its own diagonal element is read.
      if constexpr (std::is_same_v<E, double>) {
        if (m.cols <= m.rows && m.cols > 0) {
          m = MakeMatrix<E>({m.rows, m.cols}, flavour, 5);
          const std::size_t r = m.cols / 2;
          MX::Diagonal(m.view(), m.view().row(r));
          h.Bits(m.elements);
        }
      }
    });
    Run(h, [] { MX::Diagonal(NoRows<E>(), {}); });
  });
  add("Get", [](Hash& h) {
    ForEachMatrix<E>(h, [&](const Matrix<E>& m, Flavour) {
      for (std::uint32_t i : Indices(m.rows)) {
        for (std::uint32_t j : Indices(m.cols)) Run(h, [&] { h.Bits(MX::Get(m.view(), i, j)); });
      }
    });
  });
  add("Set", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour) {
      std::size_t x = 0;
      for (std::uint32_t i : Indices(m.rows)) {
        for (std::uint32_t j : Indices(m.cols)) {
          Run(h, [&] { MX::Set(m.view(), i, j, kScalars[x++ % kScalars.size()]); });
        }
      }
      h.Bits(m.elements);
    });
  });
  add("MapRow", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour flavour) {
      std::vector<E> a = Elements<E>(m.rows, flavour, 8), r(m.cols, E(7));
      Run(h, [&] { MX::MapRow(a, m.view(), r); });
      h.Bits(r);
      if (m.rows == m.cols) {  // r is a: reads back the sums already stored
        Run(h, [&] { MX::MapRow(a, m.view(), a); });
        h.Bits(a);
      }
      if (m.rows > 0 && m.cols > 0) {  // r a row of m: the true product
        Run(h, [&] { MX::MapRow(a, m.view(), m.view().row(m.rows - 1)); });
        h.Bits(m.elements);
      }
      std::vector<E> longer(m.cols + 1, E(3));
      Run(h, [&] { MX::MapRow(a, m.view(), longer); });
      h.Bits(longer);
    });
    Run(h, [] { MX::MapRow({}, NoRows<E>(), {}); });
  });
  add("MapCol", [](Hash& h) {
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour flavour) {
      std::vector<E> a = Elements<E>(m.cols, flavour, 8), r(m.rows, E(7));
      Run(h, [&] { MX::MapCol(m.view(), a, r); });
      h.Bits(r);
      if (m.rows == m.cols) {
        Run(h, [&] { MX::MapCol(m.view(), a, a); });
        h.Bits(a);
      }
      std::vector<E> shorter(m.rows - 1, E(3));
      Run(h, [&] { MX::MapCol(m.view(), a, shorter); });
      h.Bits(shorter);
    });
    Run(h, [] { MX::MapCol(NoRows<E>(), {}, {}); });
  });
  add("Mul", [](Hash& h) {
    // m is M x K from the shape list, n is K x N for a few N, kept to about 2^17 terms.
    ForEachMatrix<E>(h, [&](Matrix<E> m, Flavour flavour) {
      for (std::size_t cols : {std::size_t{1}, std::size_t{16}, std::size_t{17}, m.cols}) {
        if (m.rows * m.cols * cols > (1u << 17)) continue;
        Matrix<E> n = MakeMatrix<E>({m.cols, cols}, flavour, 9);
        Matrix<E> r = MakeMatrix<E>({m.rows, cols}, Flavour::kOrdinary, 10);
        h.Word(cols);
        Run(h, [&] { MX::Mul(m.view(), n.view(), r.view()); });
        h.Bits(r.elements);
        if (cols == m.cols) {  // r is m: row i reads its own new elements
          Matrix<E> own = m;
          Run(h, [&] { MX::Mul(own.view(), n.view(), own.view()); });
          h.Bits(own.elements);
        }
        if (m.rows == m.cols) {  // r is n: column j reads the rows already stored
          Run(h, [&] { MX::Mul(m.view(), n.view(), n.view()); });
          h.Bits(n.elements);
        }
        if (m.rows > 0 && m.cols > 0 && m.cols != cols) {  // n of the wrong row count
          Matrix<E> wrong = MakeMatrix<E>({cols, m.cols}, flavour, 9);
          Matrix<E> untouched = MakeMatrix<E>({m.rows, cols}, Flavour::kEdge, 10);
          Run(h, [&] { MX::Mul(m.view(), wrong.view(), untouched.view()); });
          h.Bits(untouched.elements);
        }
      }
    });
    std::vector<E> one(1, E(1));
    const View single(one.data(), 1, 1), wide(one.data(), 1, 0);
    Run(h, [&] { MX::Mul(NoRows<E>(), single, single); });
    Run(h, [&] { MX::Mul(single, NoRows<E>(), single); });
    Run(h, [&] { MX::Mul(single, single, NoRows<E>()); });
    Run(h, [&] { MX::Mul(single, single, wide); });
  });
  add("Triangularize", [](Hash& h) {
    EliminationWorkload<E>(h, kForwardedShapes,
                           [](View m, bool total) { MX::Triangularize(m, total); });
  });
  add("ToReal", [](Hash& h) {
    ConvertsMatrix<E, float>(h, [](View m, tarvex::MatrixView<float> c) { MX::ToReal(m, c); });
  });
  add("ToLongReal", [](Hash& h) {
    ConvertsMatrix<E, double>(h,
                              [](View m, tarvex::MatrixView<double> c) { MX::ToLongReal(m, c); });
  });
  add("FromReal", [](Hash& h) {
    ConvertsMatrix<E, float>(h, [](View m, tarvex::MatrixView<float> c) { MX::FromReal(m, c); });
  });
  add("FromLongReal", [](Hash& h) {
    ConvertsMatrix<E, double>(h,
                              [](View m, tarvex::MatrixView<double> c) { MX::FromLongReal(m, c); });
  });
  add("Print", [](Hash& h) {
    ForEachMatrix<E>(h, [&](const Matrix<E>& m, Flavour) {
      if (m.rows * m.cols > 300) return;  // the layout has no edges beyond those
      const std::size_t writes = 2 * m.rows * (m.cols + 1) + 1;
      for (bool align : {false, true}) {
        PrintCases(h, writes, [&](tarvex::Writer& writer, int formatter) {
          WithFormatter<E>(formatter, [&](tarvex::FormatProc<E> fmt) {
            MX::Print(writer, m.view(), "( ", "\n  ", " )", "(", " ", ")", fmt, align);
            MX::Print(writer, m.view(), "", "", "", "", "", "", fmt, align);
            MX::Print(writer, m.view(), "\xE2\x9F\xA8", ";", "\xE2\x9F\xA9\n", "[", ",", "]", fmt,
                      align);
          });
        });
      }
    });
    tarvex::TextWriter writer;
    Run(h, [&] {
      MX::Print(writer, NoRows<E>(), "", "", "", "", "", "", &tarvex::FormatElement, true);
    });
    h.Text(writer.TakeText());
  });
  add("ToText", [](Hash& h) {
    ForEachMatrix<E>(h, [&](const Matrix<E>& m, Flavour) { h.Text(MX::ToText(m.view())); });
    Run(h, [] { MX::ToText(NoRows<E>()); });
  });
}

template <class G>
void AddEliminationOperation(Operations& ops) {
  using E = typename G::ElemT;
  ops.emplace_back(std::string(G::kModule.instance) + ".Triangularize", [](Hash& h) {
    EliminationWorkload<E>(h, kEliminationShapes.size(),
                           [](tarvex::MatrixView<E> m, bool total) { G::Triangularize(m, total); });
  });
}

// Systems of n equations with k right-hand sides: around the elimination's panel of 32 columns,
// with the same flavours, so that singular (integer) and non-finite (edge) systems come up too.
constexpr std::size_t kSystemSizes[] = {1, 2, 3, 5, 8, 16, 17, 31, 32, 33, 48, 65};
constexpr std::size_t kRightHandSides[] = {0, 1, 3};

template <class E>
void HashSolution(Hash& h, std::uint64_t status, const std::vector<E>& m) {
  h.Word(status);
  h.Bits(m);
}

template <class S>
void AddSolverOperations(Operations& ops) {
  using E = typename S::ElemT;
  using View = tarvex::MatrixView<E>;
  const std::string instance(S::kModule.instance);
  ops.emplace_back(instance + ".Solve", [](Hash& h) {
    for (std::size_t n : kSystemSizes) {
      for (std::size_t k : kRightHandSides) {
        for (Flavour flavour : kMatrixFlavours) {
          std::vector<E> ab = Elements<E>(n * (n + k), flavour, 5);
          tarvex::SolveStatus status{};
          Run(h, [&] { status = S::Solve(View(ab.data(), n, n + k)); });
          HashSolution(h, static_cast<std::uint64_t>(status), ab);
        }
      }
    }
    std::vector<E> narrow(6);
    Run(h, [&] { S::Solve(View(narrow.data(), 3, 2)); });
  });
  ops.emplace_back(instance + ".Determinant", [](Hash& h) {
    for (std::size_t n : kSystemSizes) {
      for (Flavour flavour : kMatrixFlavours) {
        std::vector<E> a = Elements<E>(n * n, flavour, 6);
        double determinant = 0;
        Run(h, [&] { determinant = S::Determinant(View(a.data(), n, n)); });
        h.Bits(determinant);
        h.Bits(a);
      }
    }
    std::vector<E> oblong(6);
    Run(h, [&] { S::Determinant(View(oblong.data(), 2, 3)); });
  });
  ops.emplace_back(instance + ".Inverse", [](Hash& h) {
    for (std::size_t n : kSystemSizes) {
      for (Flavour flavour : kMatrixFlavours) {
        std::vector<E> ai = Elements<E>(n * 2 * n, flavour, 7);
        tarvex::SolveStatus status{};
        Run(h, [&] { status = S::Inverse(View(ai.data(), n, 2 * n)); });
        HashSolution(h, static_cast<std::uint64_t>(status), ai);
      }
    }
    std::vector<E> square(9);
    Run(h, [&] { S::Inverse(View(square.data(), 3, 3)); });
  });
}

}  // namespace

int main() {
  tarvex::SetFaultHook(&tarvex::ThrowingFaultHook);
  Operations ops;
  AddVectorOperations<tarvex::RN>(ops);
  AddVectorOperations<tarvex::LRN>(ops);
  AddMatrixOperations<tarvex::RMxN>(ops);
  AddMatrixOperations<tarvex::LRMxN>(ops);
  AddEliminationOperation<tarvex::GaussElimReal>(ops);
  AddEliminationOperation<tarvex::GaussElimLongReal>(ops);
  AddSolverOperations<tarvex::SolverReal>(ops);
  AddSolverOperations<tarvex::SolverLongReal>(ops);
  for (const auto& [name, run] : ops) {
    Hash h;
    run(h);
    std::printf("%s %016llx\n", name.c_str(), static_cast<unsigned long long>(h.value()));
  }
  std::printf("faults.codes %016llx\n", static_cast<unsigned long long>(fault_codes.value()));
  return 0;
}
