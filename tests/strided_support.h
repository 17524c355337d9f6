// SPDX-License-Identifier: MIT
// Operands for comparing an operation on blocks of larger matrices, the rows a stride apart and
// surrounded by a guard band, with the same operation on contiguous copies.
#ifndef TARVEX_TESTS_STRIDED_SUPPORT_H_
#define TARVEX_TESTS_STRIDED_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "matrix_test_support.h"
#include "tarvex/matrix_view.h"
#include "tarvex/threads.h"
#include "test_support.h"

namespace tarvex::testing {

// A matrix of an operation, placed by the Operands that made it.
template <class E>
struct Placed {
  std::vector<E> host;  // the whole storage: the matrix and, when strided, its guard band
  MatrixView<E> view;
};

// The operands of one call: matrices and vectors made on first request with fixed contents,
// either contiguous or as blocks of larger matrices whose other elements (the guard band, a
// NaN with a payload) no operation may write.
class Operands {
 public:
  static constexpr std::size_t kTop = 2, kLeft = 3, kRight = 5, kBottom = 1;

  explicit Operands(bool strided) : strided_(strided) {}

  // Matrix `id` of rows x cols elements of F.
  template <class F>
  MatrixView<F> Matrix(int id, std::size_t rows, std::size_t cols) {
    auto& placed = Store<F>();
    auto found = placed.find(id);
    if (found == placed.end()) {
      std::mt19937 engine(static_cast<unsigned>(id) * 7919 + static_cast<unsigned>(rows * cols));
      const std::vector<F> values = Scattered<F>(rows * cols, engine);
      const std::size_t host_rows = strided_ ? rows + kTop + kBottom : rows;
      const std::size_t stride = strided_ ? cols + kLeft + kRight : cols;
      Placed<F> p{std::vector<F>(host_rows * stride, Guard<F>()), {}};
      found = placed.emplace(id, std::move(p)).first;
      const MatrixView<F> whole(found->second.host, host_rows, stride);
      found->second.view = strided_ ? whole.block(kTop, kLeft, rows, cols) : MatrixView<F>(whole);
      for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) found->second.view(i, j) = values[i * cols + j];
      }
    }
    return found->second.view;
  }

  // Vector `id` of `length` elements of F, contiguous in both layouts.
  template <class F>
  std::span<F> Vector(int id, std::size_t length) {
    auto& vectors = VectorStore<F>();
    auto found = vectors.find(id);
    if (found == vectors.end()) {
      std::mt19937 engine(static_cast<unsigned>(id) * 104729 + static_cast<unsigned>(length));
      found = vectors.emplace(id, Scattered<F>(length, engine)).first;
    }
    return found->second;
  }

  // Every element of every matrix and vector, the matrices read through their views.
  std::vector<std::uint64_t> Contents() const {
    std::vector<std::uint64_t> all;
    const auto add_matrices = [&](const auto& placed) {
      for (const auto& [id, p] : placed) {
        for (std::size_t i = 0; i < p.view.rows(); ++i) {
          for (const auto e : p.view.row(i)) all.push_back(Bits(e));
        }
      }
    };
    const auto add_vectors = [&](const auto& vectors) {
      for (const auto& [id, v] : vectors) {
        for (const auto e : v) all.push_back(Bits(e));
      }
    };
    add_matrices(floats_);
    add_matrices(doubles_);
    add_vectors(float_vectors_);
    add_vectors(double_vectors_);
    return all;
  }

  // How many elements of the guard bands differ from the guard.
  std::size_t GuardsChanged() const {
    if (!strided_) return 0;  // contiguous operands have no guard band
    std::size_t changed = 0;
    const auto count = [&](const auto& placed) {
      for (const auto& [id, p] : placed) {
        using F = typename std::decay_t<decltype(p.host)>::value_type;
        const std::size_t stride = p.view.stride();
        for (std::size_t k = 0; k < p.host.size(); ++k) {
          const std::size_t i = k / stride, j = k % stride;
          // i - kTop and j - kLeft wrap for the rows above and the columns left of the block.
          const bool inside = i - kTop < p.view.rows() && j - kLeft < p.view.cols();
          if (!inside && Bits(p.host[k]) != Bits(Guard<F>())) ++changed;
        }
      }
    };
    count(floats_);
    count(doubles_);
    return changed;
  }

 private:
  template <class F>
  static F Guard() {
    return PayloadNaN<F>(true);
  }

  template <class F>
  std::map<int, Placed<F>>& Store() {
    if constexpr (std::is_same_v<F, float>) {
      return floats_;
    } else {
      return doubles_;
    }
  }
  template <class F>
  std::map<int, std::vector<F>>& VectorStore() {
    if constexpr (std::is_same_v<F, float>) {
      return float_vectors_;
    } else {
      return double_vectors_;
    }
  }

  bool strided_;
  std::map<int, Placed<float>> floats_;
  std::map<int, Placed<double>> doubles_;
  std::map<int, std::vector<float>> float_vectors_;
  std::map<int, std::vector<double>> double_vectors_;
};

// What a call gave besides its operands: returned scalars, and text.
struct Outcome {
  std::vector<std::uint64_t> values;
  std::string text;
  void Add(double x) { values.push_back(Bits(x)); }
};

// A named call on operands.
struct StridedCase {
  std::string name;
  std::function<void(Operands&, Outcome&)> call;
};

// Each call gives on blocks of larger matrices, on one thread or several, exactly the bits it
// gives on contiguous copies, and writes nothing outside the blocks.
inline void ExpectStridedLikeContiguous(const std::vector<StridedCase>& cases) {
  for (const StridedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Operands contiguous(false);
    Outcome expected;
    c.call(contiguous, expected);
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads");
      const unsigned previous = SetThreadCount(threads);
      Operands strided(true);
      Outcome got;
      c.call(strided, got);
      SetThreadCount(previous);
      EXPECT_EQ(got.values, expected.values);
      EXPECT_EQ(got.text, expected.text);
      EXPECT_TRUE(strided.Contents() == contiguous.Contents());
      EXPECT_EQ(strided.GuardsChanged(), 0u);
    }
  }
}

}  // namespace tarvex::testing

#endif  // TARVEX_TESTS_STRIDED_SUPPORT_H_
