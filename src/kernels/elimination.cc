// SPDX-License-Identifier: MIT
// The elimination, compiled once per target. A panel of kPanelColumns columns is eliminated on
// its own columns while what each step does to each candidate row is recorded; the record is
// then replayed on the columns to the panel's right, a segment of each row held in registers
// while it receives all of its operations in step order. Within the panel, the same is done
// recursively: its left half is eliminated and replayed on its right half, which is then
// eliminated, down to leaves of a vector or two whose steps keep the pivot row in registers.
//
// Replaying row after row gives every element the operations, operands and order of the
// column-by-column elimination: operations on two candidate rows meet only in a pivot row, a
// pivot row lies above every row it acts on (so it has received all of its own operations
// before it acts), and a step that consumes no row has no operations, or ends its panel: with
// a NaN pivot exchanged for a zero it can change rows and still leave its pivot row to the
// next step, which needs every exchange of this one done first.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/elimination.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Before foreach_target.h's first pass ends:
#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "ieee.h"
#include "kernels/elimination.h"
#include "kernels/lanes-inl.h"
#include "kernels/narrowing-inl.h"
#include "kernels/parallel.h"
#include "thread_blocks.h"

#ifndef TARVEX_SRC_KERNELS_ELIMINATION_ONCE_
#define TARVEX_SRC_KERNELS_ELIMINATION_ONCE_
namespace tarvex::kernels {

// The columns of a panel, the same on every target so that one record serves them all. A
// panel's steps are replayed together on the columns to its right, each row segment loaded
// once for all of them.
inline constexpr std::size_t kPanelColumns = 64;
// The candidate rows a record holds below a panel's first pivot row: 16 Ki rows, 9 MiB for
// each of three panels, of which only the pages that a matrix's rows reach are ever touched.
inline constexpr std::size_t kRecordRows = std::size_t{1} << 14;

// What one step did to one candidate row.
enum Operation : std::uint8_t { kNone = 0, kExchanged = 1, kEliminated = 2 };

// Where the values a row holds after a panel's steps come from, as far as their NaNs go. The
// replay leaves the NaNs of its updates as the hardware makes them and stores rows settled by
// these: moved values (never computed) are right as they are; computed ones are to hold the
// canonical NaN, negated if exchanges negated them since.
enum Lineage : std::uint8_t { kMoved = 0, kComputed = 1, kComputedNegated = 3 };

// Per thread, allocated at the first elimination that replays: three panels' records, the
// older ones replayed while the next panel enters its own. For the candidate row k rows below a panel's
// first pivot row and step t, entry (k - 1) * kPanelColumns + t holds the operations and, when
// eliminated, the multiplier; entry k of the lineages, that row's lineage.
struct EliminationRecord {
  static constexpr std::size_t kPanels = 3;
  static constexpr std::size_t kEntries = kRecordRows * kPanelColumns;
  static constexpr std::size_t kLineages = kRecordRows + 1;
  static constexpr std::size_t kBytes =
      kPanels * (kEntries * (sizeof(double) + sizeof(Operation)) + kLineages * sizeof(Lineage));

  void* storage = nullptr;

  // Whether the calling thread's record is at storage.
  bool Ready();
  double* multipliers(std::size_t panel) const {
    return static_cast<double*>(storage) + panel * kEntries;
  }
  Operation* operations(std::size_t panel) const {
    return reinterpret_cast<Operation*>(multipliers(kPanels)) + panel * kEntries;
  }
  Lineage* lineages(std::size_t panel) const {
    return reinterpret_cast<Lineage*>(operations(kPanels)) + panel * kLineages;
  }
};

const detail::ThreadBlocks elimination_records(EliminationRecord::kBytes);

inline bool EliminationRecord::Ready() {
  storage = elimination_records.OfThisThread();
  return storage != nullptr;
}

// Where one step writes its operations: the entries of the row below the panel's first pivot;
// and the lineages of the rows from that pivot on, which it brings up to date.
struct StepRecord {
  Operation* operations;
  double* multipliers;
  std::size_t first_pivot;
  Lineage* lineages;

  // Row k's entries after step operation `done`, with pivot row i.
  void Enter(std::size_t i, std::size_t k, Operation done, double multiplier) const {
    const std::size_t entry = (k - first_pivot - 1) * kPanelColumns;
    operations[entry] = done;
    if (done & kEliminated) multipliers[entry] = multiplier;
    Lineage& pivot = lineages[i - first_pivot];
    Lineage& row = lineages[k - first_pivot];
    if (done & kExchanged) {
      const Lineage moving_down = pivot == kMoved      ? kMoved
                                  : pivot == kComputed ? kComputedNegated
                                                       : kComputed;
      pivot = row;
      row = moving_down;
    }
    if (done & kEliminated) row = kComputed;
  }
};

}  // namespace tarvex::kernels
#endif  // TARVEX_SRC_KERNELS_ELIMINATION_ONCE_

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Doubles = hn::ScalableTag<double>;
// A bound: scalable targets learn their lanes at run time.
constexpr std::size_t kMaxLanes = hn::MaxLanes(Doubles());
// Rows replayed together, kSegmentVectors vectors of each in registers: enough to cover the
// latency of the updates, few enough to leave registers for the pivot row's vector and the
// multipliers. With 32 registers, four rows share each load of a pivot row's vector, and a
// panel's pivot segments (16 KiB of doubles) stay in the first-level cache.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
constexpr std::size_t kTileRows = 4;
#else
constexpr std::size_t kTileRows = 2;
#endif
constexpr std::size_t kSegmentVectors = 4;

// One step at pivot position (i, j), on columns j .. end - 1: each candidate row is exchanged
// with the pivot row when its entry's magnitude is not <= the pivot's (a NaN exchanges), the
// row moving down negated, then eliminated unless its entry is zero. With `record`, what
// happened to each candidate is entered there. Whether any candidate was exchanged or
// eliminated.
template <class E>
bool EliminateColumn(MatrixView<E> m, std::size_t i, std::size_t j, std::size_t end,
                     const StepRecord* record) {
  E* HWY_RESTRICT pivot = m.row(i).data();
  bool acted = false;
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
    double s = 0.0;
    if (row[j] != E{0}) {
      s = detail::Widen(row[j]) / detail::Widen(pivot[j]);
      // Stored, not computed: the difference could leave rounding residue.
      row[j] = E{0};
      for (std::size_t r = j + 1; r < end; ++r) {
        const double product = s * detail::Widen(pivot[r]);
        row[r] = detail::Result<E>(detail::Widen(row[r]) - product);
      }
      done = static_cast<Operation>(done | kEliminated);
    }
    if (record != nullptr) record->Enter(i, k, done, s);
    acted |= done != kNone;
  }
  return acted;
}

// widen(x) - s * p, rounded to E: one update of the row-by-row elimination, p already widened.
template <class DE, class VD>
HWY_INLINE hn::Vec<DE> Updated(DE de, hn::Vec<DE> x, VD s, VD p) {
  return Narrowed(de, hn::Sub(Widened(de, x), hn::Mul(s, p)));
}

// v as a row of that lineage stores it.
template <class DE>
HWY_INLINE hn::Vec<DE> Settled(DE de, hn::Vec<DE> v, Lineage lineage) {
  if (lineage == kMoved) return v;
  const auto canonical = Canonical(de, v);
  return lineage == kComputed ? canonical
                              : hn::IfThenElse(hn::IsNaN(v), hn::Neg(canonical), canonical);
}

// A step's operations on one vector of a row's segment held in a register, if `of_row`: the
// pivot row's vector is at `pivot`, and widened to double at `widened` (the same place for
// double elements).
template <class D, class DE>
HWY_INLINE void Exchange(bool of_row, D d, DE de, hn::Vec<DE>& segment,
                         hn::TFromD<DE>* HWY_RESTRICT pivot, double* HWY_RESTRICT widened) {
  if (!of_row) return;
  const auto moving_down = hn::LoadU(de, pivot);
  hn::StoreU(segment, de, pivot);
  if constexpr (!std::is_same_v<hn::TFromD<DE>, double>) {
    hn::StoreU(Widened(de, segment), d, widened);
  }
  segment = hn::Xor(moving_down, hn::SignBit(de));
}

template <class D, class DE>
HWY_INLINE void Eliminate(bool of_row, D d, DE de, hn::Vec<DE>& segment, hn::Vec<D> multiplier,
                          const double* HWY_RESTRICT widened) {
  if (of_row) segment = Updated(de, segment, multiplier, hn::LoadU(d, widened));
}

// The segments of ReplayRows, one parameter each (scalable vectors make no arrays): segment q
// is vector q % kVectors of row q / kVectors.
template <std::size_t kVectors, class D, class E, std::size_t... q, class... Segment>
HWY_INLINE void ReplaySegments(D d, std::index_sequence<q...>, E* const* rows, E* const* pivots,
                               double* const* widened, const Operation* const* operations,
                               const double* const* multipliers, std::size_t steps,
                               const Lineage* lineages, Segment... segment) {
  constexpr std::size_t kRows = sizeof...(q) / kVectors;
  using DE = hn::Rebind<E, D>;
  const DE de;
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t t = 0; t < steps; ++t) {
    bool all_eliminated = kRows > 1;
    for (std::size_t r = 0; r < kRows; ++r) all_eliminated &= operations[r][t] == kEliminated;
    if (all_eliminated) {
      ((segment = Updated(de, segment, hn::Set(d, multipliers[q / kVectors][t]),
                          hn::LoadU(d, widened[t] + q % kVectors * lanes))),
       ...);
      continue;
    }
    // Row by row, each row's vectors exchanged, then eliminated.
    for (std::size_t r = 0; r < kRows; ++r) {
      const Operation done = operations[r][t];
      if (done & kExchanged) {
        (Exchange(q / kVectors == r, d, de, segment, pivots[t] + q % kVectors * lanes,
                  widened[t] + q % kVectors * lanes),
         ...);
      }
      if (done & kEliminated) {
        const auto s = hn::Set(d, multipliers[r][t]);
        (Eliminate(q / kVectors == r, d, de, segment, s, widened[t] + q % kVectors * lanes), ...);
      }
    }
  }
  (hn::StoreU(Settled(de, segment, lineages != nullptr ? lineages[q / kVectors] : kMoved), de,
              rows[q / kVectors] + q % kVectors * lanes),
   ...);
}

// The rows of `segments`, kVectors vectors each, receive their operations of the steps before
// `steps`, step after step and, within a step, row after row. Step t's pivot row segment is at
// pivots[t], and widened at widened[t]; none of the rows is a pivot row of these steps. When
// every row is just eliminated, as in most steps, each vector of the pivot row is loaded once
// for all. With `lineages` (the rows' own, consecutive), the segments are final and stored
// settled.
template <std::size_t kVectors, class D, class E, std::size_t... q>
HWY_INLINE void ReplayRows(D d, std::index_sequence<q...> segments, E* const* rows,
                           E* const* pivots, double* const* widened,
                           const Operation* const* operations, const double* const* multipliers,
                           std::size_t steps, const Lineage* lineages) {
  const hn::Rebind<E, D> de;
  const std::size_t lanes = hn::Lanes(d);
  ReplaySegments<kVectors>(d, segments, rows, pivots, widened, operations, multipliers, steps,
                           lineages, hn::LoadU(de, rows[q / kVectors] + q % kVectors * lanes)...);
}

// A panel's steps: how many, each one's pivot row, and what each did to each candidate row.
struct Panel {
  std::size_t first_pivot;
  std::size_t steps;
  const std::size_t* pivot_rows;
  // The entries of row first_pivot + 1 for the first of the steps, rows kPanelColumns apart.
  const Operation* operations;
  const double* multipliers;
  // Row first_pivot's lineage after the steps, then each row's below it.
  const Lineage* lineages;
};

// The panel replayed on the columns from `column` on that kVectors vectors of d cover, every
// candidate row in turn. Float pivot rows are widened once per segment, when their own
// operations are complete, rather than at every update that reads them.
template <std::size_t kVectors, class D, class E>
void ReplayColumns(D d, MatrixView<E> m, const Panel& panel, std::size_t column) {
  constexpr bool kWidens = !std::is_same_v<E, double>;
  constexpr std::size_t kCacheLine = 64;
  // Rows are a row's length apart, too far for the hardware prefetcher to follow.
  constexpr std::size_t kRowsAhead = 4;
  const hn::Rebind<E, D> de;
  const std::size_t lanes = hn::Lanes(d);
  E* pivots[kPanelColumns];
  double* widened[kPanelColumns];
  double widened_pivots[kWidens ? kPanelColumns * kSegmentVectors * kMaxLanes : 1];
  for (std::size_t t = 0; t < panel.steps; ++t) {
    pivots[t] = m.row(panel.pivot_rows[t]).data() + column;
    if constexpr (kWidens) {
      widened[t] = widened_pivots + t * kVectors * lanes;
    } else {
      widened[t] = pivots[t];
    }
  }
  std::size_t steps_widened = 0;
  const auto widen_pivots_of = [&](std::size_t k) {
    for (; steps_widened < panel.steps && panel.pivot_rows[steps_widened] == k; ++steps_widened) {
      for (std::size_t v = 0; v < kVectors; ++v) {
        hn::StoreU(Widened(de, hn::LoadU(de, pivots[steps_widened] + v * lanes)), d,
                   widened[steps_widened] + v * lanes);
      }
    }
  };
  if constexpr (kWidens) widen_pivots_of(panel.first_pivot);
  const std::size_t bytes = kVectors * lanes * sizeof(E);
  std::size_t steps_above = 0;  // the steps whose pivot row lies above row k
  for (std::size_t k = panel.first_pivot + 1; k < m.rows();) {
    while (steps_above < panel.steps && panel.pivot_rows[steps_above] < k) ++steps_above;
    // The pivot rows among the candidates are replayed alone: a later step reads them.
    const bool tile = steps_above == panel.steps && k + kTileRows <= m.rows();
    const std::size_t count = tile ? kTileRows : 1;
    E* rows[kTileRows];
    const Operation* operations[kTileRows];
    const double* multipliers[kTileRows];
    for (std::size_t r = 0; r < count; ++r) {
      if (k + r + kRowsAhead < m.rows()) {
        const auto* ahead =
            reinterpret_cast<const char*>(m.row(k + r + kRowsAhead).data() + column);
        for (std::size_t b = 0; b < bytes; b += kCacheLine) hwy::Prefetch(ahead + b);
      }
      const std::size_t entry = (k + r - panel.first_pivot - 1) * kPanelColumns;
      rows[r] = m.row(k + r).data() + column;
      operations[r] = panel.operations + entry;
      multipliers[r] = panel.multipliers + entry;
    }
    // A row below every pivot row has all of its operations here; the pivot rows receive
    // theirs until the last step, and are settled after it.
    const Lineage* lineages =
        steps_above == panel.steps ? panel.lineages + (k - panel.first_pivot) : nullptr;
    if (tile) {
      ReplayRows<kVectors>(d, std::make_index_sequence<kTileRows * kVectors>(), rows, pivots,
                           widened, operations, multipliers, steps_above, lineages);
    } else {
      ReplayRows<kVectors>(d, std::make_index_sequence<kVectors>(), rows, pivots, widened,
                           operations, multipliers, steps_above, lineages);
      if constexpr (kWidens) widen_pivots_of(k);
    }
    k += count;
  }
  for (std::size_t t = 0; t < panel.steps; ++t) {
    const Lineage lineage = panel.lineages[panel.pivot_rows[t] - panel.first_pivot];
    for (std::size_t v = 0; v < kVectors && lineage != kMoved; ++v) {
      hn::StoreU(Settled(de, hn::LoadU(de, pivots[t] + v * lanes), lineage), de,
                 pivots[t] + v * lanes);
    }
  }
}

// The columns from `column` on that fewer than 2 * kPartialLanes lanes cover, in ever narrower
// partial vectors; on scalable targets, those no narrower than the vector are skipped.
template <std::size_t kPartialLanes, class E>
void ReplayPartial(MatrixView<E> m, const Panel& panel, std::size_t& column, std::size_t end) {
  const hn::CappedTag<double, kPartialLanes> d;
  if (hn::Lanes(d) == kPartialLanes && column + kPartialLanes <= end) {
    ReplayColumns<1>(d, m, panel, column);
    column += kPartialLanes;
  }
  if constexpr (kPartialLanes > 1) ReplayPartial<kPartialLanes / 2>(m, panel, column, end);
}

// The columns from `column` on that fewer than 2 * kVectors vectors cover: segments halving
// down to a vector and then to a lane, so that each pass over the rows is as wide as the
// columns left allow.
template <std::size_t kVectors, class E>
void ReplayNarrowing(MatrixView<E> m, const Panel& panel, std::size_t& column, std::size_t end) {
  const std::size_t width = kVectors * hn::Lanes(Doubles());
  if (column + width <= end) {
    ReplayColumns<kVectors>(Doubles(), m, panel, column);
    column += width;
  }
  if constexpr (kVectors > 1) {
    ReplayNarrowing<kVectors / 2>(m, panel, column, end);
  } else if constexpr (kMaxLanes > 1) {
    ReplayPartial<kMaxLanes / 2>(m, panel, column, end);
  }
}

HWY_INLINE std::size_t SegmentWidth() { return kSegmentVectors * hn::Lanes(Doubles()); }

// Columns first_column .. end - 1: wide segments first; then the columns left over, in
// narrower ones.
template <class E>
void ReplayPanel(MatrixView<E> m, const Panel& panel, std::size_t first_column, std::size_t end) {
  static_assert(kSegmentVectors > 1);
  const std::size_t width = SegmentWidth();
  std::size_t c = first_column;
  for (; c + width <= end; c += width) ReplayColumns<kSegmentVectors>(Doubles(), m, panel, c);
  ReplayNarrowing<kSegmentVectors / 2>(m, panel, c, end);
}

// The columns of a leaf: at least 8, in whole vectors (more where vectors are longer than the
// target is sure of).
constexpr std::size_t kLeafVectors = kSureDoubleLanes >= 8 ? 1 : 8 / kSureDoubleLanes;
HWY_INLINE std::size_t LeafColumns() { return kLeafVectors * hn::Lanes(Doubles()); }

// EliminateLeafColumn's pass over the candidates, the pivot row's vectors widened in registers,
// one parameter each (scalable vectors make no arrays): vector v of `widened` holds columns
// leaf + v * L on.
template <class E, std::size_t... v, class... WidenedPivot>
HWY_INLINE bool LeafCandidates(std::index_sequence<v...>, MatrixView<E> m, std::size_t i,
                               std::size_t j, std::size_t leaf, const StepRecord& record,
                               WidenedPivot... widened) {
  const Doubles d;
  const hn::Rebind<E, Doubles> de;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t at = j - leaf;
  E* HWY_RESTRICT pivot_row = m.row(i).data() + leaf;
  // The lanes of the vector of the leaf's columns from `first` on that hold column `column` and
  // on. Compared, not FirstN, which the compiler leaves in the loop over the rows.
  const hn::RebindToSigned<decltype(de)> di;
  using Index = hn::TFromD<decltype(di)>;
  const auto from_column = [&](std::size_t column, std::size_t first) HWY_ATTR {
    return hn::RebindMask(de, hn::Gt(hn::Iota(di, static_cast<Index>(first)),
                                     hn::Set(di, static_cast<Index>(column) - 1)));
  };
  E pivot_entry = pivot_row[at];
  bool acted = false;
  for (std::size_t k = i + 1; k < m.rows(); ++k) {
    E* HWY_RESTRICT row = m.row(k).data() + leaf;
    const E entry = row[at];
    const bool exchange =
        !(detail::Magnitude(detail::Widen(entry)) <= detail::Magnitude(detail::Widen(pivot_entry)));
    const E entry_after = exchange ? detail::Negate(pivot_entry) : entry;
    const bool eliminate = entry_after != E{0};
    if (exchange) pivot_entry = entry;
    const double s = eliminate ? detail::Widen(entry_after) / detail::Widen(pivot_entry) : 0.0;
    // Vector `first` / L of the row, exchanged (the pivot row's vector written at once) and
    // eliminated.
    const auto apply = [&](std::size_t first, auto& widened_pivot) HWY_ATTR {
      const auto from_j = from_column(at, first);
      auto segment = hn::LoadU(de, row + first);
      if (exchange) {
        const auto pivot = hn::LoadU(de, pivot_row + first);
        const auto moving_down = hn::Xor(pivot, hn::SignBit(de));
        const auto moved_up = hn::IfThenElse(from_j, segment, pivot);
        hn::StoreU(moved_up, de, pivot_row + first);
        widened_pivot = Widened(de, moved_up);
        segment = hn::IfThenElse(from_j, moving_down, segment);
      }
      if (eliminate) {
        const auto after_j = from_column(at + 1, first);
        // The eliminated entry is stored +0, not computed: the difference could leave residue.
        const auto kept = hn::IfThenZeroElse(hn::AndNot(after_j, from_j), segment);
        segment = hn::IfThenElse(
            after_j, Canonical(de, Updated(de, segment, hn::Set(d, s), widened_pivot)), kept);
      }
      hn::StoreU(segment, de, row + first);
    };
    Operation done = kNone;
    if (exchange || eliminate) {
      (apply(v * lanes, widened), ...);
      done = static_cast<Operation>((exchange ? kExchanged : kNone) |
                                    (eliminate ? kEliminated : kNone));
    }
    record.Enter(i, k, done, s);
    acted |= done != kNone;
  }
  return acted;
}

// EliminateColumn on the LeafColumns() columns from `leaf`, which include j, with the pivot
// row's segment kept in registers, widened, while the candidates pass: each candidate row is
// read and, when exchanged or eliminated, written once. Lanes left of j are kept by every
// operation.
template <class E, std::size_t... v>
bool EliminateLeafColumn(std::index_sequence<v...> vectors, MatrixView<E> m, std::size_t i,
                         std::size_t j, std::size_t leaf, const StepRecord& record) {
  const hn::Rebind<E, Doubles> de;
  const std::size_t lanes = hn::Lanes(de);
  const E* pivot_row = m.row(i).data() + leaf;
  return LeafCandidates(vectors, m, i, j, leaf, record,
                        Widened(de, hn::LoadU(de, pivot_row + v * lanes))...);
}

// One step at pivot position (i, j) on columns j .. end - 1, and the pivot row it leaves next.
// With `total`, a column without a usable pivot does not consume the row.
template <class E>
void EliminateStep(MatrixView<E> m, bool total, std::size_t& i, std::size_t j, std::size_t end,
                   const StepRecord* record) {
  EliminateColumn(m, i, j, end, record);
  if (!total || m.row(i)[j] != E{0}) ++i;
}

// A panel as its steps are taken: each step's pivot row, and the record whose row 0 is the
// candidate below the panel's first pivot row.
struct PanelUnderway {
  std::size_t first_pivot;
  std::size_t steps;
  std::size_t* pivot_rows;
  Operation* operations;
  double* multipliers;
  Lineage* lineages;
  // Set by a step that changed rows yet leaves its pivot row to the next step (total, a NaN
  // pivot exchanged for a zero): replayed row by row, a row would meet that pivot row before
  // this step's exchanges with the rows below it, so the panel ends with this step.
  bool ended = false;

  // The steps from `first_step` on, whose first pivot row is `first_pivot_of_steps`. The
  // lineages are those after every step so far, from the panel's first: for the rows these
  // steps leave computed the same, and the others were settled before them.
  Panel StepsFrom(std::size_t first_step, std::size_t first_pivot_of_steps) const {
    const std::size_t entry = (first_pivot_of_steps - first_pivot) * kPanelColumns + first_step;
    return Panel{first_pivot_of_steps,    steps - first_step,
                 pivot_rows + first_step, operations + entry,
                 multipliers + entry,     lineages + (first_pivot_of_steps - first_pivot)};
  }
};

// The steps of columns j .. end - 1 from pivot row i on, until the rows run out or the panel
// ends: a leaf's step by step; a wider block's left part, then its replay on the right part,
// then the right part.
template <class E>
void EliminateBlock(MatrixView<E> m, bool total, std::size_t& i, std::size_t& j, std::size_t end,
                    PanelUnderway& panel) {
  const std::size_t width = end - j;
  const std::size_t leaf_columns = LeafColumns();
  if (width <= leaf_columns) {
    const bool whole_leaf = width == leaf_columns;
    const std::size_t leaf = j;
    for (; j < end && i + 1 < m.rows(); ++j, ++panel.steps) {
      panel.pivot_rows[panel.steps] = i;
      const StepRecord step{panel.operations + panel.steps, panel.multipliers + panel.steps,
                            panel.first_pivot, panel.lineages};
      const bool acted = whole_leaf ? EliminateLeafColumn(std::make_index_sequence<kLeafVectors>(),
                                                          m, i, j, leaf, step)
                                    : EliminateColumn(m, i, j, end, &step);
      if (!total || m.row(i)[j] != E{0}) {
        ++i;
      } else if (acted) {
        ++j;
        ++panel.steps;
        panel.ended = true;
        return;
      }
    }
    return;
  }
  const std::size_t mid = j + std::max(leaf_columns, width / 2 / leaf_columns * leaf_columns);
  const std::size_t first_pivot = i;
  const std::size_t first_step = panel.steps;
  EliminateBlock(m, total, i, j, mid, panel);
  ReplayPanel(m, panel.StepsFrom(first_step, first_pivot), mid, end);
  if (j == mid && i + 1 < m.rows() && !panel.ended) EliminateBlock(m, total, i, j, end, panel);
}

// The steps of a panel, columns j .. end - 1 from pivot row i on, entered in the record given.
template <class E>
Panel EliminatePanel(MatrixView<E> m, bool total, std::size_t& i, std::size_t& j, std::size_t end,
                     std::size_t* pivot_rows, Operation* operations, double* multipliers,
                     Lineage* lineages) {
  std::fill_n(lineages, m.rows() - i, kMoved);
  PanelUnderway panel{i, 0, pivot_rows, operations, multipliers, lineages};
  EliminateBlock(m, total, i, j, end, panel);
  return panel.StepsFrom(0, panel.first_pivot);
}

// The least replay worth a thread of its own, in updates.
constexpr std::size_t kUpdatesPerThread = std::size_t{1} << 20;

// The columns of the first panel: fewer than kPanelColumns when that makes every later panel,
// and the segments replayed, start on a cache line in row 0, and in every row whose length is
// a whole number of cache lines. Loads and stores then split no line.
template <class E>
std::size_t FirstPanelColumns(MatrixView<E> m) {
  constexpr std::size_t kCacheLine = 64;
  constexpr std::size_t kPerLine = kCacheLine / sizeof(E);
  const auto address = reinterpret_cast<std::uintptr_t>(m.row(0).data());
  if (address % sizeof(E) != 0) return kPanelColumns;
  const std::size_t to_line = (kCacheLine - address % kCacheLine) % kCacheLine / sizeof(E);
  return kPanelColumns - (kPerLine - to_line) % kPerLine;
}

// The most tiles of TriangularizeFlowing, whose state is kept on the stack: 16 Ki columns.
constexpr std::size_t kMostTiles = 256;

// Without total, where every panel's columns and first pivot row are known before any panel is
// eliminated: the columns in tiles, tile q the columns of panel q, and each tile past the last
// panel as wide as one. Each tile receives the panels to its left in order, from whichever
// thread holds it, and one thread at a time eliminates the next panel as soon as its tile has
// them all and the record of the panel kPanels before it is no longer read. No thread waits
// for the others at each panel: each takes what is ready, the next panel first, then the
// leftmost tile behind, so the eliminations run ahead of the replays on the far columns.
template <class E>
void TriangularizeFlowing(MatrixView<E> m, const EliminationRecord& record,
                          std::size_t first_end, std::size_t tiles, std::size_t parts) {
  constexpr std::size_t kPanels = EliminationRecord::kPanels;
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  const auto tile_begin = [&](std::size_t b) {
    return b == 0 ? 0 : std::min(cols, first_end + (b - 1) * kPanelColumns);
  };
  std::size_t panels = 0;  // the tiles whose first column has a pivot row
  while (panels < tiles && tile_begin(panels) + 1 < rows) ++panels;
  // The panels tile b receives.
  const auto panels_of = [&](std::size_t b) { return std::min(b, panels); };
  std::size_t pivot_rows[kPanels][kPanelColumns];
  Panel records[kPanels];
  std::atomic<std::size_t> applied[kMostTiles];  // the panels each tile has received
  std::atomic<bool> held[kMostTiles];
  std::size_t tasks = panels;
  for (std::size_t b = 0; b < tiles; ++b) {
    applied[b].store(0, std::memory_order_relaxed);
    held[b].store(false, std::memory_order_relaxed);
    tasks += panels_of(b);
  }
  // Per record, the tiles that have yet to receive its panel.
  std::atomic<std::size_t> unread[kPanels] = {};
  std::atomic<std::size_t> eliminated{0};
  std::atomic<bool> eliminating{false};
  std::atomic<std::size_t> tasks_left{tasks};
  std::atomic<std::size_t> tasks_done{0};
  const auto hold = [](std::atomic<bool>& flag) {
    bool free = false;
    return !flag.load(std::memory_order_relaxed) &&
           flag.compare_exchange_strong(free, true, std::memory_order_acquire);
  };
  // Tile b, held, receives the panels eliminated so far that it lacks; how many.
  const auto catch_up = [&](std::size_t b) {
    const std::size_t ready = std::min(eliminated.load(std::memory_order_acquire), panels_of(b));
    const std::size_t first = applied[b].load(std::memory_order_relaxed);
    for (std::size_t q = first; q < ready; ++q) {
      ReplayPanel(m, records[q % kPanels], tile_begin(b), tile_begin(b + 1));
      applied[b].store(q + 1, std::memory_order_release);
      unread[q % kPanels].fetch_sub(1, std::memory_order_release);
    }
    return ready > first ? ready - first : 0;
  };
  // The next panel, when its tile and its record are free (its tile first given the panels it
  // lacks); the tasks done.
  const auto eliminate_next = [&]() -> std::size_t {
    if (!hold(eliminating)) return 0;
    const std::size_t q = eliminated.load(std::memory_order_relaxed);
    std::size_t done = 0;
    if (q < panels && hold(held[q])) {
      done = catch_up(q);
      const std::size_t r = q % kPanels;
      if (unread[r].load(std::memory_order_acquire) == 0) {
        std::size_t i = tile_begin(q);
        std::size_t j = i;
        records[r] = EliminatePanel(m, false, i, j, tile_begin(q + 1), pivot_rows[r],
                                    record.operations(r), record.multipliers(r),
                                    record.lineages(r));
        unread[r].store(tiles - 1 - q, std::memory_order_relaxed);
        eliminated.store(q + 1, std::memory_order_release);
        ++done;
      }
      held[q].store(false, std::memory_order_release);
    }
    eliminating.store(false, std::memory_order_release);
    return done;
  };
  auto part = [&](std::size_t) {
    while (true) {
      // Read before the tasks left: a task done after it ends the wait below.
      const std::size_t seen = tasks_done.load(std::memory_order_acquire);
      if (tasks_left.load(std::memory_order_acquire) == 0) return;
      std::size_t done = eliminate_next();
      while (done == 0) {
        // Of the tiles that lack a panel eliminated and are free, the one furthest behind
        // (the leftmost of those): its panel's record is the first to be freed. The tiles left
        // of the next panel's are final.
        const std::size_t ready = eliminated.load(std::memory_order_acquire);
        std::size_t behind = tiles;
        std::size_t fewest = ready;
        for (std::size_t b = ready; b < tiles; ++b) {
          const std::size_t has = applied[b].load(std::memory_order_acquire);
          if (has < std::min(ready, panels_of(b)) && has < fewest &&
              !held[b].load(std::memory_order_relaxed)) {
            behind = b;
            fewest = has;
          }
        }
        if (behind == tiles) break;
        if (hold(held[behind])) {
          done = catch_up(behind);
          held[behind].store(false, std::memory_order_release);
        }
      }
      if (done == 0) {
        // Whatever is ready is held by threads at work: wait for one to finish.
        WaitUntilAtLeast(tasks_done, seen + 1);
        continue;
      }
      tasks_left.fetch_sub(done, std::memory_order_acq_rel);
      tasks_done.fetch_add(1, std::memory_order_acq_rel);
    }
  };
  RunParts(parts, part);
}

// With total (each panel starts where the one before ended), on one or two threads, or wider
// than TriangularizeFlowing's tiles: panel after panel, each one's replay on the trailing
// columns shared among threads while one of them, having replayed it on the next panel's
// columns first, eliminates the next panel.
// The columns of a block receive all their operations from one thread, in step order, and the
// next panel and the trailing blocks are disjoint, so the bits do not depend on the threads.
template <class E>
void TriangularizeOf(MatrixView<E> m, bool total) {
  const std::size_t rows = m.rows();
  const std::size_t cols = m.cols();
  EliminationRecord record;
  std::size_t i = 0;
  std::size_t j = 0;
  // Without the record every step runs on all of its columns, the row-by-row elimination.
  if (cols <= LeafColumns() || rows - 1 > kRecordRows || !record.Ready()) {
    for (; i + 1 < rows && j < cols; ++j) EliminateStep<E>(m, total, i, j, cols, nullptr);
    return;
  }
  const std::size_t first_end = std::min(cols, FirstPanelColumns(m));
  const std::size_t tiles = 1 + (cols - first_end + kPanelColumns - 1) / kPanelColumns;
  if (!total && tiles <= kMostTiles) {
    // About the updates of the whole elimination. On one or two threads, the replays panel by
    // panel over all the trailing columns measured faster than by tiles.
    const std::size_t parts = PartsFor(rows * cols / 3 * std::min(rows, cols), kUpdatesPerThread,
                                       std::max<std::size_t>(1, tiles - 1));
    if (parts > 2) {
      TriangularizeFlowing(m, record, first_end, tiles, parts);
      return;
    }
  }
  std::size_t pivot_rows[EliminationRecord::kPanels][kPanelColumns];
  const auto eliminate = [&](std::size_t r, std::size_t end) {
    return EliminatePanel(m, total, i, j, end, pivot_rows[r], record.operations(r),
                          record.multipliers(r), record.lineages(r));
  };
  std::size_t end = first_end;
  Panel panel = eliminate(0, end);
  // `end`: the first column that has yet to receive `panel`. A panel that ended early leaves its
  // own columns from j on with all of its operations; the next one starts there.
  for (std::size_t r = 1;; r ^= 1) {
    const bool next_panel = i + 1 < rows && j < cols;
    if (!next_panel && end == cols) return;
    // Without a next panel, the trailing columns start right here.
    const std::size_t next_end =
        next_panel ? std::max(end, std::min(cols, j + kPanelColumns)) : end;
    const std::size_t columns = cols - next_end;
    const std::size_t segment_width = SegmentWidth();
    const std::size_t segments = (columns + segment_width - 1) / segment_width;
    const std::size_t updates = (rows - panel.first_pivot) * columns * panel.steps;
    const std::size_t parts =
        PartsFor(updates, kUpdatesPerThread, std::max<std::size_t>(1, segments));
    std::atomic<std::size_t> next_segment{0};
    Panel next = panel;
    auto part = [&](std::size_t p) {
      if (p == 0 && next_panel) {
        ReplayPanel(m, panel, end, next_end);
        next = eliminate(r, next_end);
      }
      // A segment at a time, taken in turn by whichever thread is free: the threads end their
      // share of the panel at most a segment apart.
      for (std::size_t g = next_segment.fetch_add(1); g < segments;
           g = next_segment.fetch_add(1)) {
        const std::size_t begin = next_end + g * segment_width;
        ReplayPanel(m, panel, begin, std::min(cols, begin + segment_width));
      }
    };
    RunParts(parts, part);
    if (!next_panel) return;
    end = next_end;
    panel = next;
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
