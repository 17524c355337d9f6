// The elimination, compiled once per target. A panel of kPanelColumns columns is eliminated on
// its own columns, row by row, while what each step does to each candidate row is recorded;
// the record is then replayed on the columns to the panel's right, a segment of each row held
// in registers while it receives all of its operations in step order.
//
// Replaying row after row gives every element the operations, operands and order of the
// column-by-column elimination: operations on two candidate rows meet only in a pivot row, a
// pivot row lies above every row it acts on (so it has received all of its own operations
// before it acts), and a step that consumes no row has no operations.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/elimination.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Before foreach_target.h's first pass ends:
#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "ieee.h"
#include "kernels/elimination.h"

#ifndef TARVEX_SRC_KERNELS_ELIMINATION_ONCE_
#define TARVEX_SRC_KERNELS_ELIMINATION_ONCE_
namespace tarvex::kernels {

// The columns of a panel, the same on every target so that one record serves them all.
inline constexpr std::size_t kPanelColumns = 32;
// The candidate rows a record holds below a panel's first pivot row: 16 Ki rows in 4.5 MiB, of
// which only the pages that a matrix's rows reach are ever touched.
inline constexpr std::size_t kRecordRows = std::size_t{1} << 14;

// What one step did to one candidate row.
enum Operation : std::uint8_t { kNone = 0, kExchanged = 1, kEliminated = 2 };

// Per thread, allocated at the first elimination that replays: for the candidate row k rows
// below the panel's first pivot row and step t, entry (k - 1) * kPanelColumns + t holds the
// operations and, when eliminated, the multiplier.
struct EliminationRecord {
  static constexpr std::size_t kEntries = kRecordRows * kPanelColumns;

  void* storage = nullptr;

  EliminationRecord() = default;
  EliminationRecord(const EliminationRecord&) = delete;
  EliminationRecord& operator=(const EliminationRecord&) = delete;
  ~EliminationRecord() { ::operator delete[](storage); }

  bool Ready() {
    if (storage == nullptr) {
      storage = ::operator new[](kEntries*(sizeof(double) + sizeof(Operation)), std::nothrow);
    }
    return storage != nullptr;
  }
  double* multipliers() const { return static_cast<double*>(storage); }
  Operation* operations() const { return reinterpret_cast<Operation*>(multipliers() + kEntries); }
};

inline EliminationRecord& ThisThreadsRecord() {
  thread_local EliminationRecord record;
  return record;
}

// Where one step writes its operations: the entries of the row below the panel's first pivot.
struct StepRecord {
  Operation* operations;
  double* multipliers;
  std::size_t first_pivot;
};

}  // namespace tarvex::kernels
#endif  // TARVEX_SRC_KERNELS_ELIMINATION_ONCE_

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Doubles = hn::ScalableTag<double>;
constexpr std::size_t kLanes = hn::MaxLanes(Doubles());
// A row's segment in registers: enough vectors to cover the latency of the updates, few enough
// to leave registers for the pivot row's operand and the multiplier.
constexpr std::size_t kSegmentVectors = 8;

// One step at pivot position (i, j), on columns j .. end - 1: each candidate row is exchanged
// with the pivot row when its entry's magnitude is not <= the pivot's (a NaN exchanges), the
// row moving down negated, then eliminated unless its entry is zero. With `record`, what
// happened to each candidate is entered there.
template <class E>
void EliminateColumn(MatrixView<E> m, std::size_t i, std::size_t j, std::size_t end,
                     const StepRecord* record) {
  E* HWY_RESTRICT pivot = m.row(i).data();
  for (std::size_t k = i + 1; k < m.rows(); ++k) {
    E* HWY_RESTRICT row = m.row(k).data();
    Operation done = kNone;
    if (!(detail::Magnitude(detail::Widen(row[j])) <= detail::Magnitude(detail::Widen(pivot[j])))) {
      for (std::size_t r = j; r < end; ++r) {
        const E t = row[r];
        row[r] = detail::Negate(pivot[r]);
        pivot[r] = t;
      }
      done = kExchanged;
    }
    // A zero entry of either sign leaves the row unwritten.
    if (row[j] != E{0}) {
      const double s = detail::Widen(row[j]) / detail::Widen(pivot[j]);
      // Stored, not computed: the difference could leave rounding residue.
      row[j] = E{0};
      for (std::size_t r = j + 1; r < end; ++r) {
        const double product = s * detail::Widen(pivot[r]);
        row[r] = detail::Narrow<E>(detail::Widen(row[r]) - product);
      }
      done = static_cast<Operation>(done | kEliminated);
      if (record != nullptr) record->multipliers[(k - record->first_pivot - 1) * kPanelColumns] = s;
    }
    if (record != nullptr) record->operations[(k - record->first_pivot - 1) * kPanelColumns] = done;
  }
}

// Exact.
template <class DE>
HWY_INLINE auto Widened(DE de, hn::Vec<DE> v) {
  if constexpr (std::is_same_v<hn::TFromD<DE>, double>) {
    (void)de;
    return v;
  } else {
    return hn::PromoteTo(hn::Rebind<double, DE>(), v);
  }
}

// Rounded to E as each store of the row-by-row elimination rounds. Highway's emulated targets
// clamp doubles beyond the float range instead of rounding them to infinity, so those narrow
// lane by lane.
template <class DE>
HWY_INLINE hn::Vec<DE> Narrowed(DE de, hn::Vec<hn::Rebind<double, DE>> v) {
  using E = hn::TFromD<DE>;
  if constexpr (std::is_same_v<E, double>) {
    (void)de;
    return v;
  } else {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    constexpr std::size_t kMaxLanes = hn::MaxLanes(DE());
    double wide[kMaxLanes];
    E narrow[kMaxLanes];
    hn::StoreU(v, hn::Rebind<double, DE>(), wide);
    for (std::size_t l = 0; l < kMaxLanes; ++l) narrow[l] = detail::Narrow<E>(wide[l]);
    return hn::LoadU(de, narrow);
#else
    return hn::DemoteTo(de, v);
#endif
  }
}

// Row k's segment of kVectors vectors of Lanes(d) elements at `row` receives its operations of
// the steps before `steps`, in order; step t's pivot row segment is at pivots[t] + column.
template <std::size_t kVectors, class D, class E>
HWY_INLINE void ReplaySegment(D d, E* HWY_RESTRICT row, E* const* pivots, std::size_t column,
                              const Operation* operations, const double* multipliers,
                              std::size_t steps) {
  const hn::Rebind<E, D> de;
  const std::size_t lanes = hn::Lanes(d);
  const auto sign = hn::SignBit(de);
  hn::Vec<decltype(de)> segment[kVectors];
  for (std::size_t v = 0; v < kVectors; ++v) segment[v] = hn::LoadU(de, row + v * lanes);
  for (std::size_t t = 0; t < steps; ++t) {
    const Operation done = operations[t];
    if (done == kNone) continue;
    E* HWY_RESTRICT pivot = pivots[t] + column;
    if (done & kExchanged) {
      for (std::size_t v = 0; v < kVectors; ++v) {
        const auto moving_down = hn::LoadU(de, pivot + v * lanes);
        hn::StoreU(segment[v], de, pivot + v * lanes);
        segment[v] = hn::Xor(moving_down, sign);
      }
    }
    if (done & kEliminated) {
      const auto s = hn::Set(d, multipliers[t]);
      for (std::size_t v = 0; v < kVectors; ++v) {
        const auto product = hn::Mul(s, Widened(de, hn::LoadU(de, pivot + v * lanes)));
        segment[v] = Narrowed(de, hn::Sub(Widened(de, segment[v]), product));
      }
    }
  }
  for (std::size_t v = 0; v < kVectors; ++v) hn::StoreU(segment[v], de, row + v * lanes);
}

// The panel whose steps had pivot rows pivot_rows[0 .. steps - 1], the first of them
// `first_pivot`, replayed on the columns from `column` on that kVectors vectors of d cover.
template <std::size_t kVectors, class D, class E>
void ReplayColumns(D d, MatrixView<E> m, std::size_t first_pivot, const std::size_t* pivot_rows,
                   E* const* pivots, std::size_t steps, const EliminationRecord& record,
                   std::size_t column) {
  constexpr std::size_t kCacheLine = 64;
  // Rows are a row's length apart, too far for the hardware prefetcher to follow.
  constexpr std::size_t kRowsAhead = 2;
  const std::size_t bytes = kVectors * hn::Lanes(d) * sizeof(E);
  std::size_t steps_above = 0;  // the steps whose pivot row lies above row k
  for (std::size_t k = first_pivot + 1; k < m.rows(); ++k) {
    while (steps_above < steps && pivot_rows[steps_above] < k) ++steps_above;
    if (k + kRowsAhead < m.rows()) {
      const auto* ahead = reinterpret_cast<const char*>(m.row(k + kRowsAhead).data() + column);
      for (std::size_t b = 0; b < bytes; b += kCacheLine) hwy::Prefetch(ahead + b);
    }
    const std::size_t entry = (k - first_pivot - 1) * kPanelColumns;
    ReplaySegment<kVectors>(d, m.row(k).data() + column, pivots, column,
                            record.operations() + entry, record.multipliers() + entry, steps_above);
  }
}

// Wide segments first; then the columns left over, a vector and then a lane at a time.
template <class E>
void ReplayPanel(MatrixView<E> m, std::size_t first_pivot, const std::size_t* pivot_rows,
                 std::size_t steps, const EliminationRecord& record, std::size_t first_column) {
  E* pivots[kPanelColumns];
  for (std::size_t t = 0; t < steps; ++t) pivots[t] = m.row(pivot_rows[t]).data();
  const Doubles d;
  const hn::CappedTag<double, 1> one;
  constexpr std::size_t kWidth = kSegmentVectors * kLanes;
  const std::size_t cols = m.cols();
  std::size_t c = first_column;
  for (; c + kWidth <= cols; c += kWidth) {
    ReplayColumns<kSegmentVectors>(d, m, first_pivot, pivot_rows, pivots, steps, record, c);
  }
  for (; c + kLanes <= cols; c += kLanes) {
    ReplayColumns<1>(d, m, first_pivot, pivot_rows, pivots, steps, record, c);
  }
  for (; c < cols; ++c) ReplayColumns<1>(one, m, first_pivot, pivot_rows, pivots, steps, record, c);
}

template <class E>
void TriangularizeOf(MatrixView<E> m, bool total) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  EliminationRecord& record = ThisThreadsRecord();
  // Without the record every step runs on all of its columns, the row-by-row elimination.
  const bool replays = cols > kPanelColumns && rows - 1 <= kRecordRows && record.Ready();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i + 1 < rows && j < cols) {
    const std::size_t end = replays ? std::min(cols, j + kPanelColumns) : cols;
    const std::size_t first_pivot = i;
    std::size_t pivot_rows[kPanelColumns];
    std::size_t steps = 0;
    for (; j < end && i + 1 < rows; ++j, ++steps) {
      if (replays) {
        pivot_rows[steps] = i;
        const StepRecord step{record.operations() + steps, record.multipliers() + steps,
                              first_pivot};
        EliminateColumn(m, i, j, end, &step);
      } else {
        EliminateColumn<E>(m, i, j, end, nullptr);
      }
      // With `total`, a column without a usable pivot does not consume the row.
      if (!total || m.row(i)[j] != E{0}) ++i;
    }
    if (end < cols) ReplayPanel(m, first_pivot, pivot_rows, steps, record, end);
  }
}

void TriangularizeFloats(MatrixView<float> m, bool total) { TriangularizeOf(m, total); }
void TriangularizeDoubles(MatrixView<double> m, bool total) { TriangularizeOf(m, total); }

}  // namespace tarvex::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "kernels/target.h"

namespace tarvex::kernels {

HWY_EXPORT(TriangularizeFloats);
HWY_EXPORT(TriangularizeDoubles);

void Triangularize(MatrixView<float> m, bool total) {
  TARVEX_DISPATCH(TriangularizeFloats)(m, total);
}
void Triangularize(MatrixView<double> m, bool total) {
  TARVEX_DISPATCH(TriangularizeDoubles)(m, total);
}

}  // namespace tarvex::kernels
#endif  // HWY_ONCE
