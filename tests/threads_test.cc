// SPDX-License-Identifier: MIT
// The products split among threads: the bits are those of the scalar loops for every thread
// count, also when the rows or columns do not divide evenly among the threads.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "elimination_reference.h"
#include "matrix_test_support.h"
#include "tarvex/fault.h"
#include "tarvex/lrmxn.h"
#include "tarvex/rmxn.h"
#include "tarvex/threads.h"
#include "test_support.h"
#include "thread_count_scope.h"

namespace tarvex {
namespace {

using testing::Bits;
using testing::EliminateRowByRow;
using testing::ScalarMapCol;
using testing::ScalarMul;
using testing::Scattered;
using testing::ThreadCountScope;

std::vector<unsigned> ThreadCounts() {
  std::vector<unsigned> counts = {1, 2, 3, 4, 7};
  counts.push_back(std::max(1u, std::thread::hardware_concurrency()));
  return counts;
}

struct Shape {
  std::size_t rows, inner, cols;
};

template <class M>
class Threads : public ::testing::Test {};
using Instances = ::testing::Types<RMxN, LRMxN>;
TYPED_TEST_SUITE(Threads, Instances, testing::InstanceName);

// Large enough to be split: one row per thread, fewer rows than threads, and primes; and n of
// three column blocks, the last 11 wide, by three row blocks, the last short, with m's rows in
// blocks of uneven height, the last of 5 rows: the threads take the parts of such blocks as
// they come.
TYPED_TEST(Threads, MulGivesTheScalarBitsForEveryThreadCount) {
  using M = TypeParam;
  using E = typename M::ElemT;
  constexpr Shape kShapes[] = {
      {7, 1024, 1024}, {3, 1500, 1700}, {131, 257, 263}, {389, 530, 1931}};
  std::mt19937 engine(11);
  for (const Shape& s : kShapes) {
    const std::vector<E> m = Scattered<E>(s.rows * s.inner, engine);
    const std::vector<E> n = Scattered<E>(s.inner * s.cols, engine);
    std::vector<E> expected(s.rows * s.cols);
    ScalarMul(m.data(), n.data(), expected.data(), s.rows, s.inner, s.cols);
    for (const unsigned threads : ThreadCounts()) {
      SCOPED_TRACE(::testing::Message() << s.rows << " x " << s.inner << " x " << s.cols << " on "
                                        << threads << " threads");
      const ThreadCountScope scope(threads);
      std::vector<E> r(s.rows * s.cols);
      M::Mul(MatrixView<const E>(m, s.rows, s.inner), MatrixView<const E>(n, s.inner, s.cols),
             MatrixView<E>(r, s.rows, s.cols));
      EXPECT_EQ(Bits(r), Bits(expected));
    }
  }
}

TYPED_TEST(Threads, MapColAndMapRowGiveTheScalarBitsForEveryThreadCount) {
  using M = TypeParam;
  using E = typename M::ElemT;
  // rows x cols of m: primes, and fewer rows (for MapCol) or columns (for MapRow) than threads;
  // and more than 16 MiB in either precision, which MapRow reads in long strips (two of them,
  // the second of 3 columns, on one thread).
  constexpr Shape kShapes[] = {{1031, 0, 1021}, {5, 0, 200003}, {200003, 0, 5}, {1031, 0, 4099}};
  std::mt19937 engine(12);
  for (const Shape& s : kShapes) {
    const std::vector<E> m = Scattered<E>(s.rows * s.cols, engine);
    const std::vector<E> across = Scattered<E>(s.cols, engine);
    const std::vector<E> down = Scattered<E>(s.rows, engine);
    std::vector<E> column_expected(s.rows);
    ScalarMapCol(m.data(), across.data(), column_expected.data(), s.rows, s.cols);
    std::vector<E> row_expected(s.cols);
    ScalarMul(down.data(), m.data(), row_expected.data(), 1, s.rows, s.cols);
    for (const unsigned threads : ThreadCounts()) {
      SCOPED_TRACE(::testing::Message()
                   << s.rows << " x " << s.cols << " on " << threads << " threads");
      const ThreadCountScope scope(threads);
      std::vector<E> column(s.rows);
      M::MapCol(MatrixView<const E>(m, s.rows, s.cols), across, column);
      EXPECT_EQ(Bits(column), Bits(column_expected)) << "MapCol";
      std::vector<E> row(s.cols);
      M::MapRow(down, MatrixView<const E>(m, s.rows, s.cols), row);
      EXPECT_EQ(Bits(row), Bits(row_expected)) << "MapRow";
    }
  }
}

#if defined(__x86_64__)
// The caller's flush-to-zero reaches neither its own part nor the workers': every product and
// sum here is subnormal, and all are kept.
TYPED_TEST(Threads, EveryThreadComputesInTheDefaultEnvironment) {
  using M = TypeParam;
  using E = typename M::ElemT;
  constexpr std::size_t kRows = 64;
  constexpr std::size_t kInner = 256;
  constexpr std::size_t kCols = 512;
  const double tiny = std::is_same_v<E, float> ? 0x1p-70 : 0x1p-540;
  std::mt19937 engine(14);
  std::vector<E> m = Scattered<E>(kRows * kInner, engine);
  std::vector<E> n = Scattered<E>(kInner * kCols, engine);
  for (E& e : m) e = static_cast<E>(static_cast<double>(e) * tiny);
  for (E& e : n) e = static_cast<E>(static_cast<double>(e) * tiny);
  std::vector<E> expected(kRows * kCols);
  ScalarMul(m.data(), n.data(), expected.data(), kRows, kInner, kCols);
  ASSERT_NE(expected[0], E{0});
  const ThreadCountScope scope(4);
  std::vector<E> r(kRows * kCols);
  const unsigned caller = _mm_getcsr();
  _mm_setcsr(caller | 0x8040);  // flush-to-zero and denormals-are-zero
  M::Mul(MatrixView<const E>(m, kRows, kInner), MatrixView<const E>(n, kInner, kCols),
         MatrixView<E>(r, kRows, kCols));
  const unsigned after = _mm_getcsr();
  _mm_setcsr(caller);
  EXPECT_EQ(after & 0xFFC0u, (caller | 0x8040) & 0xFFC0u);
  EXPECT_EQ(Bits(r), Bits(expected));
}
#endif

// The replay of each panel is split by columns: wide matrices split into many parts, one with
// fewer column segments than threads into few, in both modes. Tall and wide enough, the next
// panel is eliminated while other threads replay the last ones, also when the rows run out in
// the middle of a panel; with many panels, the next one waits for a record still being read;
// wider than the threads' tiles are tracked for, and with total, panel after panel. A band of
// zero columns across a panel's edge gives zero pivots mid-way, or with total a pivot row that
// lags behind the pivot column.
TYPED_TEST(Threads, TriangularizeGivesTheRowByRowBitsForEveryThreadCount) {
  using M = TypeParam;
  using E = typename M::ElemT;
  struct Case {
    std::size_t rows, cols;
    std::size_t zero_from, zero_to;  // the columns made zero
  };
  constexpr Case kCases[] = {{61, 4099, 0, 0},     {97, 2003, 0, 0},  {1500, 130, 0, 0},
                             {150, 1000, 0, 0},    {311, 701, 0, 0},  {600, 640, 0, 0},
                             {40, 16500, 0, 0},    {311, 701, 100, 170}};
  std::mt19937 engine(15);
  for (const Case& c : kCases) {
    testing::TestMatrix<E> input(c.rows, c.cols);
    input.elements = Scattered<E>(c.rows * c.cols, engine);
    for (std::size_t i = 0; i < c.rows; ++i) {
      for (std::size_t j = c.zero_from; j < c.zero_to; ++j) input(i, j) = E{0};
    }
    for (const bool total : {false, true}) {
      testing::TestMatrix<E> expected = input;
      EliminateRowByRow(expected, total);
      for (const unsigned threads : ThreadCounts()) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.cols << ", zero columns "
                                          << c.zero_from << " to " << c.zero_to << ", total "
                                          << total << ", on " << threads << " threads");
        const ThreadCountScope scope(threads);
        testing::TestMatrix<E> m = input;
        M::Triangularize(m, total);
        EXPECT_EQ(m.bits(), expected.bits());
      }
    }
  }
}

TEST(ThreadCount, SetReturnsThePreviousCountAndZeroRestoresTheDefault) {
  const unsigned initial = ThreadCount();
  EXPECT_GE(initial, 1u);
  EXPECT_EQ(SetThreadCount(3), initial);
  EXPECT_EQ(ThreadCount(), 3u);
  EXPECT_EQ(SetThreadCount(0), 3u);
  EXPECT_EQ(ThreadCount(), initial);
}

// Several callers at once on distinct arrays, one of them finding the workers busy, while the
// fault hook is swapped: every caller still gets the scalar bits.
TEST(Threads, ConcurrentCallersGetTheirOwnResults) {
  constexpr std::size_t kCallers = 4;
  constexpr std::size_t kN = 160;
  const ThreadCountScope scope(4);
  std::mt19937 engine(13);
  std::vector<std::vector<double>> m(kCallers), expected(kCallers), got(kCallers);
  const std::vector<double> n = Scattered<double>(kN * kN, engine);
  for (std::size_t c = 0; c < kCallers; ++c) {
    m[c] = Scattered<double>(kN * kN, engine);
    expected[c].resize(kN * kN);
    ScalarMul(m[c].data(), n.data(), expected[c].data(), kN, kN, kN);
  }
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done.load()) SetFaultHook(SetFaultHook(&ThrowingFaultHook));
  });
  std::vector<std::thread> callers;
  for (std::size_t c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      got[c].resize(kN * kN);
      for (int repeat = 0; repeat < 3; ++repeat) {
        LRMxN::Mul(MatrixView<const double>(m[c], kN, kN), MatrixView<const double>(n, kN, kN),
                   MatrixView<double>(got[c], kN, kN));
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  done.store(true);
  swapper.join();
  for (std::size_t c = 0; c < kCallers; ++c) EXPECT_EQ(Bits(got[c]), Bits(expected[c])) << c;
}

}  // namespace
}  // namespace tarvex
