// SPDX-License-Identifier: MIT
// The matrix products, compiled once per target. Every sum is one double lane of one register,
// from +0.0, receiving widen(m[i][k]) * widen(n[k][j]) for k increasing: a multiply, then an
// add, never fused. Blocking, packing and tiling choose only which sums progress together.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kernels/products.cc"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Before foreach_target.h's first pass ends:
#include <hwy/highway.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>

#include "ieee.h"
#include "kernels/lanes-inl.h"
#include "kernels/narrowing-inl.h"
#include "kernels/parallel.h"
#include "kernels/products.h"
#include "loops.h"
#include "thread_blocks.h"

#ifndef TARVEX_SRC_KERNELS_PRODUCTS_ONCE_
#define TARVEX_SRC_KERNELS_PRODUCTS_ONCE_
namespace tarvex::kernels {

// Blocks of the packed product, the same on every target so that one workspace serves them
// all: MC rows of m and KC of its columns (in the second-level cache), KC rows of n and NC of
// its columns. MC is a multiple of every tile height, NC of every tile width.
inline constexpr std::size_t kBlockRows = 144;
inline constexpr std::size_t kBlockInner = 384;
inline constexpr std::size_t kBlockCols = 960;
// The packed rows of m's block lie this many doubles apart, a line more than the block's terms,
// so that the rows a tile reads at once fall into sets of the first-level cache of their own
// (3 KiB apart, every fourth would share one).
inline constexpr std::size_t kLeftStride = kBlockInner + 64 / sizeof(double);

// Matrices up to this size are taken to stay in the last-level cache from one pass to the
// next; larger ones stream from memory, which wants long runs of each row.
inline constexpr std::size_t kCachedMatrixBytes = std::size_t{16} << 20;

// Per thread, allocated at the first product that needs it: m's block, n's block and, for
// float outputs, the double sums of an MC x NC block of r between blocks of the inner index
// (or MapRow's sums, on matrices that stream from memory).
struct ProductWorkspace {
  static constexpr std::size_t kLeft = kBlockRows * kLeftStride;
  static constexpr std::size_t kRight = kBlockInner * kBlockCols;
  static constexpr std::size_t kSums = kBlockRows * kBlockCols;
  static constexpr std::size_t kBytes = (kLeft + kRight + kSums) * sizeof(double);

  double* storage = nullptr;

  // Whether the calling thread's workspace is at storage.
  bool Ready();
  double* left() const { return storage; }
  double* right() const { return storage + kLeft; }
  double* sums() const { return storage + kLeft + kRight; }
};

const detail::ThreadBlocks product_workspaces(ProductWorkspace::kBytes);

inline bool ProductWorkspace::Ready() {
  storage = static_cast<double*>(product_workspaces.OfThisThread());
  return storage != nullptr;
}

// The least work worth a thread of its own: some hundred microseconds, against the few
// microseconds of waking one.
inline constexpr std::size_t kProductTermsPerThread = std::size_t{1} << 20;

// What the threads of one product of doubles share: buffers for n's blocks, each packed once
// for all of them (the next block goes into one while the last is still read, and a third
// lets a thread that lags behind finish with its block before that buffer is packed again),
// and how far the work has come. Counts only grow during a product, so that a thread waits for
// a count to reach a value, never for it to be reset.
struct SharedBlocks {
  static constexpr std::size_t kBuffers = 3;
  static constexpr std::align_val_t kAlignment{64};

  double* right = nullptr;
  // Counts of the product's own, as many as it asks for.
  std::atomic<std::size_t>* progress = nullptr;
  std::size_t capacity = 0;
  // Per buffer, over all its uses so far: the slices packed into it, the items multiplied with it.
  std::atomic<std::size_t> slices_packed[kBuffers];
  std::atomic<std::size_t> items_multiplied[kBuffers];

  SharedBlocks() = default;
  SharedBlocks(const SharedBlocks&) = delete;
  SharedBlocks& operator=(const SharedBlocks&) = delete;
  ~SharedBlocks() {
    ::operator delete[](right, kAlignment);
    delete[] progress;
  }

  // Ready for a product with `counts` counts of its own, all 0; false if the space cannot be
  // allocated.
  bool ReadyFor(std::size_t counts) {
    if (right == nullptr) {
      right = static_cast<double*>(::operator new[](
          kBuffers * ProductWorkspace::kRight * sizeof(double), kAlignment, std::nothrow));
      if (right == nullptr) return false;
    }
    if (capacity < counts) {
      delete[] progress;
      progress = new (std::nothrow) std::atomic<std::size_t>[counts];
      capacity = progress != nullptr ? counts : 0;
      if (progress == nullptr) return false;
    }
    for (std::size_t c = 0; c < counts; ++c) progress[c].store(0, std::memory_order_relaxed);
    for (std::size_t b = 0; b < kBuffers; ++b) {
      slices_packed[b].store(0, std::memory_order_relaxed);
      items_multiplied[b].store(0, std::memory_order_relaxed);
    }
    return true;
  }
  double* buffer(std::size_t b) const { return right + b * ProductWorkspace::kRight; }
};

// The shared blocks of the last product, kept for the next: a product takes them, or makes its
// own if another product running at the same time has them, and leaves its own for the next.
class SpareSharedBlocks {
 public:
  SpareSharedBlocks() = default;
  SpareSharedBlocks(const SpareSharedBlocks&) = delete;
  SpareSharedBlocks& operator=(const SpareSharedBlocks&) = delete;
  ~SpareSharedBlocks() { delete spare_.load(); }

  SharedBlocks* Take() {
    SharedBlocks* blocks = spare_.exchange(nullptr);
    return blocks != nullptr ? blocks : new (std::nothrow) SharedBlocks;
  }
  void Leave(SharedBlocks* blocks) { delete spare_.exchange(blocks); }

 private:
  std::atomic<SharedBlocks*> spare_{nullptr};
};

inline SpareSharedBlocks& TheSpareSharedBlocks() {
  static SpareSharedBlocks spare;
  return spare;
}

}  // namespace tarvex::kernels
#endif  // TARVEX_SRC_KERNELS_PRODUCTS_ONCE_

HWY_BEFORE_NAMESPACE();
namespace tarvex::kernels::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Doubles = hn::ScalableTag<double>;
using Vector = hn::Vec<Doubles>;

// The register tile: kTileRows x kTileVectors vectors of running sums, enough to cover the
// latency of the additions and few enough to leave registers for the operands. With AVX-512,
// one vector a row: each element of m then feeds one multiply, which reads it broadcast from
// memory, where a broadcast of its own costs an issue slot the multiplies and additions need
// (measured 10-20 % faster than 8 x 24 on Zen 4).
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
constexpr std::size_t kTileRows = 16;
constexpr std::size_t kTileVectors = 1;
#else
constexpr std::size_t kTileRows = 6;
constexpr std::size_t kTileVectors = 2;
#endif
constexpr std::size_t kTileSums = kTileRows * kTileVectors;
// Lanes are a power of two up to the bound, so every tile width divides the block's.
constexpr std::size_t kMaxTileCols = kTileVectors * hn::MaxLanes(Doubles());
static_assert(kBlockRows % kTileRows == 0 && kBlockCols % kMaxTileCols == 0);

// The columns of a tile, known at run time on scalable targets.
HWY_INLINE std::size_t TileCols() { return kTileVectors * hn::Lanes(Doubles()); }

// Where sum `s` of a tile (row s / kTileVectors, vector s % kTileVectors) lies in rows `stride`
// apart.
HWY_INLINE std::size_t SumOffset(std::size_t s, std::size_t stride) {
  return s / kTileVectors * stride + s % kTileVectors * hn::Lanes(Doubles());
}

// The tile's loop over its terms, each sum a parameter of its own rather than an element of an
// array, which scalable vectors cannot be.
template <std::size_t... kSum, class... Sums>
HWY_INLINE void TileTerms(std::index_sequence<kSum...>, const double* HWY_RESTRICT left,
                          const double* HWY_RESTRICT right, std::size_t inner, double* sums,
                          std::size_t stride, bool last, Sums... acc) {
  const Doubles d;
  const std::size_t cols = TileCols();
  for (std::size_t k = 0; k < inner; ++k) {
    const double* column = right + k * cols;
    ((acc = hn::Add(acc, hn::Mul(hn::Set(d, left[kSum / kTileVectors * kLeftStride + k]),
                                 hn::Load(d, column + SumOffset(kSum, 0))))),
     ...);
  }
  (hn::StoreU(last ? Canonical(d, acc) : acc, d, sums + SumOffset(kSum, stride)), ...);
}

// One tile of sums over `inner` terms: left holds the tile's rows (element k of row i at
// i * kLeftStride + k), right its columns interleaved (k * TileCols() + j). The sums start at
// +0.0 when `first`, else from the values parked at `sums` (row stride `stride`), and are
// parked there again; when `last`, they are complete, and stored with their NaNs canonical.
template <std::size_t... kSum>
HWY_INLINE void TileOf(std::index_sequence<kSum...> all, const double* HWY_RESTRICT left,
                       const double* HWY_RESTRICT right, std::size_t inner, double* sums,
                       std::size_t stride, bool first, bool last) {
  const Doubles d;
  TileTerms(all, left, right, inner, sums, stride, last,
            (first ? hn::Zero(d) : hn::LoadU(d, sums + SumOffset(kSum, stride)))...);
}

HWY_INLINE void Tile(const double* HWY_RESTRICT left, const double* HWY_RESTRICT right,
                     std::size_t inner, double* sums, std::size_t stride, bool first,
                     bool last) {
  TileOf(std::make_index_sequence<kTileSums>(), left, right, inner, sums, stride, first, last);
}

// m[first_row ..][first_k ..] widened, its rows kLeftStride apart; the rows that fill the last
// tile are zero. Kept as rows, it is copied a vector at a time (interleaved for the tile, it
// was copied element by element, in an eighth of the time of a product of n = 64).
template <class E>
void PackLeft(MatrixView<const E> m, std::size_t first_row, std::size_t rows,
              std::size_t first_k, std::size_t inner, double* HWY_RESTRICT to) {
  const Doubles d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t vector_inner = inner - inner % lanes;
  for (std::size_t i = 0; i < rows; ++i) {
    const E* from = m.row(first_row + i).data() + first_k;
    double* row = to + i * kLeftStride;
    for (std::size_t k = 0; k < vector_inner; k += lanes) {
      hn::StoreU(LoadWidened(d, from + k), d, row + k);
    }
    for (std::size_t k = vector_inner; k < inner; ++k) row[k] = detail::Widen(from[k]);
  }
  for (std::size_t i = rows; i % kTileRows != 0; ++i) std::fill_n(to + i * kLeftStride, inner, 0.0);
}

// n[first_k ..][first_col ..] as tiles of TileCols() columns, widened; columns past the end
// are zero.
template <class E>
void PackRight(MatrixView<const E> n, std::size_t first_k, std::size_t inner,
               std::size_t first_col, std::size_t cols, double* HWY_RESTRICT to) {
  const Doubles d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t tile_cols = TileCols();
  for (std::size_t tile = 0; tile < cols; tile += tile_cols) {
    const std::size_t width = std::min(tile_cols, cols - tile);
    for (std::size_t k = 0; k < inner; ++k) {
      const E* from = n.row(first_k + k).data() + first_col + tile;
      double* row = to + k * tile_cols;
      if (width == tile_cols) {
        for (std::size_t v = 0; v < kTileVectors; ++v) {
          hn::Store(LoadWidened(d, from + v * lanes), d, row + v * lanes);
        }
        continue;
      }
      for (std::size_t j = 0; j < width; ++j) row[j] = detail::Widen(from[j]);
      for (std::size_t j = width; j < tile_cols; ++j) row[j] = 0.0;
    }
    to += inner * tile_cols;
  }
}

// Fetches a tile's rows of parked sums into the second-level cache.
HWY_INLINE void PrefetchSums(double* sums, std::size_t stride, std::size_t height,
                             std::size_t width) {
  for (std::size_t r = 0; r < height; ++r) {
    __builtin_prefetch(sums + r * stride, 1, 2);
    __builtin_prefetch(sums + r * stride + width - 1, 1, 2);
  }
}

// The tiles of one block: rows x cols sums parked at `sums` (row stride `stride`), over the
// packed blocks left and right of `inner` terms. Edge tiles run on a full tile of their own.
// Tiles go row by row across a few columns of tiles at a time, so that one tile's sums and the
// next one's lie side by side, not a row of r apart, where at power-of-two strides they share
// cache sets (measured 2-7 % faster at every order tried; n = 4096 went from 0.91 to 0.99 of
// the rate of n = 4104).
void BlockOfTiles(const double* left, const double* right, std::size_t rows, std::size_t cols,
                  std::size_t inner, double* sums, std::size_t stride, bool first, bool last) {
  const std::size_t tile_cols = TileCols();
  const std::size_t group_cols = 4 * tile_cols;
  constexpr std::size_t kLineDoubles = 64 / sizeof(double);
  for (std::size_t group = 0; group < cols; group += group_cols) {
    const std::size_t group_end = std::min(cols, group + group_cols);
    // The next group's packed columns, fetched into the second-level cache a share at each row
    // of tiles: another thread may have packed them, into caches far from this one.
    const double* next_right = right + group_end * inner;
    const std::size_t next_doubles = (std::min(cols, group_end + group_cols) - group_end) * inner;
    const std::size_t row_tiles = (rows + kTileRows - 1) / kTileRows;
    const std::size_t share =
        (next_doubles / row_tiles + kLineDoubles) / kLineDoubles * kLineDoubles;
    std::size_t fetched = 0;
    for (std::size_t i = 0; i < rows; i += kTileRows) {
      const std::size_t height = std::min(kTileRows, rows - i);
      for (const std::size_t until = std::min(next_doubles, fetched + share); fetched < until;
           fetched += kLineDoubles) {
        __builtin_prefetch(next_right + fetched, 0, 2);
      }
      for (std::size_t j = group; j < group_end; j += tile_cols) {
        const std::size_t width = std::min(tile_cols, cols - j);
        const bool row_goes_on = j + tile_cols < group_end;
        const bool group_goes_on = i + kTileRows < rows;
        const std::size_t next_i = row_goes_on ? i : group_goes_on ? i + kTileRows : 0;
        const std::size_t next_j = row_goes_on ? j + tile_cols : group_goes_on ? group : group_end;
        if (next_j < cols) {
          PrefetchSums(sums + next_i * stride + next_j, stride,
                       std::min(kTileRows, rows - next_i), std::min(tile_cols, cols - next_j));
        }
        const double* tile_left = left + i * kLeftStride;
        const double* tile_right = right + j * inner;
        double* tile_sums = sums + i * stride + j;
        if (height == kTileRows && width == tile_cols) {
          Tile(tile_left, tile_right, inner, tile_sums, stride, first, last);
          continue;
        }
        HWY_ALIGN double edge[kTileRows * kMaxTileCols];
        for (std::size_t r = 0; r < height && !first; ++r) {
          std::copy_n(tile_sums + r * stride, width, edge + r * tile_cols);
        }
        Tile(tile_left, tile_right, inner, edge, tile_cols, first, last);
        for (std::size_t r = 0; r < height; ++r) {
          std::copy_n(edge + r * tile_cols, width, tile_sums + r * stride);
        }
      }
    }
  }
}

// The product of doubles in steps, the blocks of n (NC of its columns by KC of its rows, the
// columns outermost), each packed once for all the threads, in slices of whole tiles that the
// threads take in turn, into a shared buffer. A step's items of output, a row block of m by a
// part of the block's columns, are each packed from m by the thread that runs it and
// multiplied with the block. Each thread has its own items of output, the same rows at every
// step, so that the sums it parks in r stay in its caches; before its items of a step it takes
// slices of the next step's block, so that the block is ready when the others come to it. A
// thread that finds itself waiting for another's items takes those that are free, and at the
// end every thread takes what is left: one that falls behind, or never starts, holds no one
// up. The sums are parked in r, so an item of output receives the blocks of n one after
// another, in order.
class ProductItems {
 public:
  // With `shared`, for `parts` threads; without, for the calling thread alone, which packs n's
  // blocks into `right`.
  ProductItems(MatrixView<const double> m, MatrixView<const double> n, MatrixView<double> r,
               std::size_t parts, SharedBlocks* shared, double* right)
      : m_(m), n_(n), r_(r), shared_(shared), right_(right), parts_(parts) {
    // Row blocks of equal shares of m's tiles, no taller than the block, as many for each
    // thread; where there are fewer tiles than threads, column parts as well.
    tiles_ = (m.rows() + kTileRows - 1) / kTileRows;
    const std::size_t least_blocks = (tiles_ * kTileRows + kBlockRows - 1) / kBlockRows;
    row_blocks_ = std::min(tiles_, (least_blocks + parts - 1) / parts * parts);
    slice_cols_ = 4 * TileCols();
    slices_ = (kBlockCols + slice_cols_ - 1) / slice_cols_;
    col_parts_ = std::min(slices_, (parts + row_blocks_ - 1) / row_blocks_);
    outputs_ = row_blocks_ * col_parts_;
    inner_blocks_ = (n.rows() + kBlockInner - 1) / kBlockInner;
    steps_ = (n.cols() + kBlockCols - 1) / kBlockCols * inner_blocks_;
  }

  // The counts the shared blocks are to have: per item of output, the steps claimed and those
  // complete; per step, the slices claimed.
  std::size_t counts() const { return 2 * outputs_ + steps_; }

  // Part `part`'s work, m's blocks packed into `left`, `left_rows` rows at a time.
  void Run(std::size_t part, double* left, std::size_t left_rows) {
    if (shared_ == nullptr) {
      for (std::size_t step = 0; step < steps_; ++step) {
        for (std::size_t slice = 0; slice < slices_; ++slice) PackSlice(step, slice);
        for (std::size_t output = 0; output < outputs_; ++output) {
          Multiply(step, output, left, left_rows);
        }
      }
      return;
    }
    const std::size_t own = ShareBegin(outputs_, parts_, part);
    const std::size_t own_end = ShareBegin(outputs_, parts_, part + 1);
    PackSlices(0, left, left_rows);
    for (std::size_t step = 0; step < steps_; ++step) {
      if (step + 1 < steps_) PackSlices(step + 1, left, left_rows);
      for (std::size_t output = own; output < own_end; ++output) {
        TakeOwn(output, step, left, left_rows);
      }
    }
    while (TakeFree(steps_ - 1, left, left_rows)) {
    }
  }

 private:
  struct Block {
    std::size_t jc, pc, nc, kc, buffer, use;
    double* right;
  };

  std::atomic<std::size_t>& claimed(std::size_t output) const { return shared_->progress[output]; }
  std::atomic<std::size_t>& received(std::size_t output) const {
    return shared_->progress[outputs_ + output];
  }
  std::atomic<std::size_t>& slices_claimed(std::size_t step) const {
    return shared_->progress[2 * outputs_ + step];
  }

  Block BlockOf(std::size_t step) const {
    const std::size_t jc = step / inner_blocks_ * kBlockCols;
    const std::size_t pc = step % inner_blocks_ * kBlockInner;
    // Step s packs into buffer s % kBuffers for its (s / kBuffers)-th time.
    const std::size_t buffer = step % SharedBlocks::kBuffers;
    return Block{jc,
                 pc,
                 std::min(kBlockCols, n_.cols() - jc),
                 std::min(kBlockInner, n_.rows() - pc),
                 buffer,
                 step / SharedBlocks::kBuffers,
                 shared_ != nullptr ? shared_->buffer(buffer) : right_};
  }

  // Slices of the step's block until none is left to take. The buffer's last block is read by
  // every item of output before it is overwritten; while it is not, free items are taken.
  void PackSlices(std::size_t step, double* left, std::size_t left_rows) {
    const Block b = BlockOf(step);
    for (std::size_t slice = slices_claimed(step).fetch_add(1); slice < slices_;
         slice = slices_claimed(step).fetch_add(1)) {
      if (b.use > 0) {
        const std::size_t last = step - SharedBlocks::kBuffers;
        while (shared_->items_multiplied[b.buffer].load(std::memory_order_acquire) <
               b.use * outputs_) {
          if (!TakeFree(last, left, left_rows)) std::this_thread::yield();
        }
      }
      PackSlice(step, slice);
      shared_->slices_packed[b.buffer].fetch_add(1, std::memory_order_release);
    }
  }

  void PackSlice(std::size_t step, std::size_t slice) {
    const Block b = BlockOf(step);
    const std::size_t first = slice * slice_cols_;
    if (first < b.nc) {
      PackRight(n_, b.pc, b.kc, b.jc + first, std::min(slice_cols_, b.nc - first),
                b.right + first * b.kc);
    }
  }

  // The output's steps up to `step`, waiting for any another thread has.
  void TakeOwn(std::size_t output, std::size_t step, double* left, std::size_t left_rows) {
    for (std::size_t c = claimed(output).load(); c <= step; c = claimed(output).load()) {
      WaitUntilAtLeast(received(output), c);
      if (claimed(output).compare_exchange_strong(c, c + 1)) {
        Multiply(c, output, left, left_rows);
      }
    }
  }

  // One step of any output up to `step` that needs no wait, if there is one.
  bool TakeFree(std::size_t step, double* left, std::size_t left_rows) {
    for (std::size_t output = 0; output < outputs_; ++output) {
      std::size_t c = claimed(output).load();
      if (c <= step && received(output).load(std::memory_order_acquire) == c &&
          claimed(output).compare_exchange_strong(c, c + 1)) {
        Multiply(c, output, left, left_rows);
        return true;
      }
    }
    return false;
  }

  void Multiply(std::size_t step, std::size_t output, double* left, std::size_t left_rows) {
    const Block b = BlockOf(step);
    if (shared_ != nullptr) {
      WaitUntilAtLeast(shared_->slices_packed[b.buffer], (b.use + 1) * slices_);
    }
    const std::size_t row_block = output / col_parts_;
    const std::size_t ic = ShareBegin(tiles_, row_blocks_, row_block) * kTileRows;
    const std::size_t ic_end =
        std::min(m_.rows(), ShareBegin(tiles_, row_blocks_, row_block + 1) * kTileRows);
    const std::size_t col_part = output % col_parts_;
    const std::size_t slices_here = (b.nc + slice_cols_ - 1) / slice_cols_;
    const std::size_t first = ShareBegin(slices_here, col_parts_, col_part) * slice_cols_;
    const std::size_t end =
        std::min(b.nc, ShareBegin(slices_here, col_parts_, col_part + 1) * slice_cols_);
    for (std::size_t i = ic; i < ic_end && first < end; i += left_rows) {
      const std::size_t height = std::min(left_rows, ic_end - i);
      PackLeft(m_, i, height, b.pc, b.kc, left);
      BlockOfTiles(left, b.right + first * b.kc, height, end - first, b.kc,
                   r_.row(i).data() + b.jc + first, r_.stride(), b.pc == 0,
                   b.pc + b.kc == n_.rows());
    }
    if (shared_ != nullptr) {
      received(output).store(step + 1, std::memory_order_release);
      shared_->items_multiplied[b.buffer].fetch_add(1, std::memory_order_release);
    }
  }

  MatrixView<const double> m_;
  MatrixView<const double> n_;
  MatrixView<double> r_;
  SharedBlocks* shared_;
  double* right_;
  std::size_t parts_;
  std::size_t tiles_, row_blocks_, slice_cols_, slices_, col_parts_, outputs_;
  std::size_t inner_blocks_, steps_;
};

// Double outputs park their sums in r itself, so each of n's blocks is packed once for all of
// m's rows, and, on several threads, once for all the threads.
void PackedProduct(MatrixView<const double> m, MatrixView<const double> n, MatrixView<double> r,
                   const ProductWorkspace& workspace) {
  const std::size_t parts =
      PartsFor(m.rows() * n.rows() * n.cols(), kProductTermsPerThread, m.rows() * n.cols());
  SharedBlocks* shared = parts > 1 ? TheSpareSharedBlocks().Take() : nullptr;
  if (shared != nullptr) {
    ProductItems items(m, n, r, parts, shared, nullptr);
    if (shared->ReadyFor(items.counts())) {
      // A thread without a workspace of its own packs m a tile's rows at a time, on its stack.
      auto part = [&](std::size_t p) {
        ProductWorkspace own;
        if (own.Ready()) {
          items.Run(p, own.left(), kBlockRows);
          return;
        }
        HWY_ALIGN double tile_rows[kTileRows * kLeftStride];
        items.Run(p, tile_rows, kTileRows);
      };
      RunParts(parts, part);
      TheSpareSharedBlocks().Leave(shared);
      return;
    }
    TheSpareSharedBlocks().Leave(shared);
  }
  ProductItems items(m, n, r, 1, nullptr, workspace.right());
  items.Run(0, workspace.left(), kBlockRows);
}

// Float outputs park an MC x NC block's sums in double, and round them once at the end.
void PackedProduct(MatrixView<const float> m, MatrixView<const float> n, MatrixView<float> r,
                   const ProductWorkspace& workspace) {
  const std::size_t rows = m.rows();
  const std::size_t inner = n.rows();
  const std::size_t cols = n.cols();
  for (std::size_t jc = 0; jc < cols; jc += kBlockCols) {
    const std::size_t nc = std::min(kBlockCols, cols - jc);
    for (std::size_t ic = 0; ic < rows; ic += kBlockRows) {
      const std::size_t mc = std::min(kBlockRows, rows - ic);
      for (std::size_t pc = 0; pc < inner; pc += kBlockInner) {
        const std::size_t kc = std::min(kBlockInner, inner - pc);
        PackRight(n, pc, kc, jc, nc, workspace.right());
        PackLeft(m, ic, mc, pc, kc, workspace.left());
        BlockOfTiles(workspace.left(), workspace.right(), mc, nc, kc, workspace.sums(),
                     kBlockCols, pc == 0, false);
      }
      const Doubles d;
      const hn::Rebind<float, Doubles> df;
      const std::size_t lanes = hn::Lanes(d);
      for (std::size_t i = 0; i < mc; ++i) {
        const double* sums = workspace.sums() + i * kBlockCols;
        float* to = r.row(ic + i).data() + jc;
        std::size_t j = 0;
        for (; j + lanes <= nc; j += lanes) {
          hn::StoreU(Narrowed(df, Canonical(d, hn::LoadU(d, sums + j))), df, to + j);
        }
        for (; j < nc; ++j) to[j] = detail::Result<float>(sums[j]);
      }
    }
  }
}

// Products too small to repay packing: sixteen sums at a time, read in place.
template <class E>
void DirectProduct(MatrixView<const E> m, MatrixView<const E> n, MatrixView<E> r) {
  constexpr std::size_t kSums = 16;
  const std::size_t inner = n.rows();
  const std::size_t cols = n.cols();
  std::size_t j = 0;
  for (; j + kSums <= cols; j += kSums) {
    for (std::size_t i = 0; i < m.rows(); ++i) {
      const E* m_row = m.row(i).data();
      double sums[kSums] = {};
      for (std::size_t k = 0; k < inner; ++k) {
        const double x = detail::Widen(m_row[k]);
        const E* n_row = n.row(k).data() + j;
        for (std::size_t c = 0; c < kSums; ++c) sums[c] = sums[c] + x * detail::Widen(n_row[c]);
      }
      E* r_row = r.row(i).data() + j;
      for (std::size_t c = 0; c < kSums; ++c) r_row[c] = detail::Result<E>(sums[c]);
    }
  }
  for (; j < cols; ++j) {
    for (std::size_t i = 0; i < m.rows(); ++i) {
      r.row(i)[j] = detail::Result<E>(detail::DotProductDown(m.row(i), n, j));
    }
  }
}

template <class E>
void Product(MatrixView<const E> m, MatrixView<const E> n, MatrixView<E> r) {
  // Below this many terms packing costs more than it saves.
  constexpr std::size_t kPackedTerms = std::size_t{48} * 48 * 48;
  ProductWorkspace workspace;
  if (m.rows() * n.rows() * n.cols() < kPackedTerms || !workspace.Ready()) {
    DirectProduct(m, n, r);
    return;
  }
  PackedProduct(m, n, r, workspace);
}

void ProductOfFloats(MatrixView<const float> m, MatrixView<const float> n, MatrixView<float> r) {
  Product(m, n, r);
}
void ProductOfDoubles(MatrixView<const double> m, MatrixView<const double> n,
                      MatrixView<double> r) {
  Product(m, n, r);
}

// r[first .. end - 1] of r := a · m. The running sums of a strip of columns stay in the
// first-level cache while m goes by, four rows at a time, so that each strip of sums is loaded
// and stored once per four terms. A matrix that streams from memory is read in strips of 4096
// columns instead, the sums parked in the thread's workspace, in the second-level cache: there
// short runs of each row cost more than the sums' misses (measured 12-16 % faster at
// n = 1536 and 2048, 25-28 % at 4096; at 1024, from the last-level cache, strips of 1024 or
// 2048 were 7-11 % slower).
template <class E>
void RowTimesMatrixOf(std::span<const E> a, MatrixView<const E> m, std::span<E> r,
                      std::size_t first, std::size_t end) {
  constexpr std::size_t kCachedStrip = 512;
  constexpr std::size_t kStreamedStrip = 4096;
  static_assert(kStreamedStrip <= ProductWorkspace::kSums);
  constexpr std::size_t kRowsAtOnce = 4;
  const Doubles d;
  const std::size_t rows = a.size();
  double cached_sums[kCachedStrip];
  double* sums = cached_sums;
  std::size_t strip = kCachedStrip;
  if (end - first > kCachedStrip && rows * m.cols() * sizeof(E) > kCachedMatrixBytes) {
    ProductWorkspace workspace;
    if (workspace.Ready()) {
      sums = workspace.sums();
      strip = kStreamedStrip;
    }
  }
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t j0 = first; j0 < end; j0 += strip) {
    const std::size_t width = std::min(strip, end - j0);
    const std::size_t vector_width = width - width % lanes;
    std::fill_n(sums, width, 0.0);
    std::size_t k = 0;
    for (; k + kRowsAtOnce <= rows; k += kRowsAtOnce) {
      const E* row[kRowsAtOnce];
      double x[kRowsAtOnce];
      for (std::size_t t = 0; t < kRowsAtOnce; ++t) {
        row[t] = m.row(k + t).data() + j0;
        x[t] = detail::Widen(a[k + t]);
      }
      for (std::size_t j = 0; j < vector_width; j += lanes) {
        Vector s = hn::LoadU(d, sums + j);
        for (std::size_t t = 0; t < kRowsAtOnce; ++t) {
          s = hn::Add(s, hn::Mul(hn::Set(d, x[t]), LoadWidened(d, row[t] + j)));
        }
        hn::StoreU(s, d, sums + j);
      }
      for (std::size_t j = vector_width; j < width; ++j) {
        for (std::size_t t = 0; t < kRowsAtOnce; ++t) {
          sums[j] = sums[j] + x[t] * detail::Widen(row[t][j]);
        }
      }
    }
    for (; k < rows; ++k) {
      const double x = detail::Widen(a[k]);
      const E* row = m.row(k).data() + j0;
      for (std::size_t j = 0; j < width; ++j) sums[j] = sums[j] + x * detail::Widen(row[j]);
    }
    for (std::size_t j = 0; j < width; ++j) r[j0 + j] = detail::Result<E>(sums[j]);
  }
}

// Four (or fewer) doubles a vector, as many as every vector of the target has: one row's sum a
// lane.
constexpr std::size_t kQuadLanes = std::min<std::size_t>(4, kSureDoubleLanes);
using Quad = hn::CappedTag<double, kQuadLanes>;
using QuadVector = hn::Vec<Quad>;
constexpr auto kQuadColumns = std::make_index_sequence<kQuadLanes>();

// c[t] holds elements k .. k + L - 1 of row t; afterwards c[t] holds element k + t of every
// row, one row a lane. (One lane is its own transpose; with fewer, the last rows are unused.)
HWY_INLINE void Transpose(Quad d, QuadVector& c0, QuadVector& c1, QuadVector& c2,
                          QuadVector& c3) {
#if HWY_TARGET != HWY_SCALAR
  if constexpr (kQuadLanes == 4) {
    const auto t0 = hn::InterleaveLower(d, c0, c1);
    const auto t1 = hn::InterleaveUpper(d, c0, c1);
    const auto t2 = hn::InterleaveLower(d, c2, c3);
    const auto t3 = hn::InterleaveUpper(d, c2, c3);
    c0 = hn::ConcatLowerLower(d, t2, t0);
    c1 = hn::ConcatLowerLower(d, t3, t1);
    c2 = hn::ConcatUpperUpper(d, t2, t0);
    c3 = hn::ConcatUpperUpper(d, t3, t1);
  } else if constexpr (kQuadLanes == 2) {
    const auto t0 = hn::InterleaveLower(d, c0, c1);
    c1 = hn::InterleaveUpper(d, c0, c1);
    c0 = t0;
  }
#endif
  (void)d;
  (void)c0;
  (void)c1;
  (void)c2;
  (void)c3;
}

// Column t of a group, as Transpose leaves them.
template <std::size_t t>
HWY_INLINE QuadVector ColumnOf(QuadVector c0, QuadVector c1, QuadVector c2, QuadVector c3) {
  if constexpr (t == 0) {
    return c0;
  } else if constexpr (t == 1) {
    return c1;
  } else if constexpr (t == 2) {
    return c2;
  } else {
    return c3;
  }
}

// r := m · a. Groups of rows go together, one row's running sum a lane: each group's rows are
// read along in steps of L, transposed in registers, and each sum receives its terms in order.
// Two groups, eight rows at once (four with two lanes); more groups, more streams of rows,
// which often share cache sets (rows 4 KiB apart), measured slower at n = 1024 on AVX-512.
//
// Rows that start within a few lines of one another modulo 4 KiB (any length a multiple of
// 4 KiB, a power of two from 512 doubles on) put all eight rows' lines in one set of the
// first-level cache at once, as many as it has ways, and the lines fetched ahead in the next
// (four rows, two lanes a group, fit, and measured 11 % slower lagged). There the second group
// runs kLagBytes of its rows behind the first, and the first goes on with the next block of
// rows while the second finishes, so that both go all the time: measured 10-26 % faster at
// n = 512 and 1024 (a lag of one to four lines gained less). Larger matrices are not lagged:
// n = 1536 (18 MiB) measured the same, n = 2048 and 4096 3-10 % slower, for reasons we have
// not found.
constexpr std::size_t kLagBytes = 1024;
constexpr std::size_t kSetSpanBytes = 4096;
constexpr std::size_t kCacheWays = 8;

template <class E>
std::size_t LagFor(std::size_t rows, std::size_t cols) {
  const std::size_t row_bytes = cols * sizeof(E);
  const std::size_t offset = row_bytes % kSetSpanBytes;
  const std::size_t drift = std::min(offset, kSetSpanBytes - offset) * (2 * kQuadLanes - 1);
  const bool lagged = 2 * kQuadLanes >= kCacheWays && row_bytes >= 4 * kLagBytes &&
                      drift < kLagBytes && rows * row_bytes <= kCachedMatrixBytes;
  return lagged ? kLagBytes / sizeof(E) : 0;
}

template <class E>
void MatrixTimesColumnOf(MatrixView<const E> m, std::span<const E> a, std::span<E> r) {
  constexpr std::size_t kRowsAtOnce = 2 * kQuadLanes;
  const Quad d;
  const std::size_t cols = a.size();
  const std::size_t stepped_cols = cols - cols % kQuadLanes;
  const std::size_t blocks = m.rows() / kRowsAtOnce;
  const std::size_t lag = LagFor<E>(m.rows(), cols);
  // The two groups' sums, one row a lane.
  QuadVector first_sums = hn::Zero(d);
  QuadVector second_sums = hn::Zero(d);

  // Columns k .. k + L - 1 of the group of rows from `row` on, one column a vector.
  const auto columns_of = [&](std::size_t row, std::size_t k, QuadVector& c0, QuadVector& c1,
                              QuadVector& c2, QuadVector& c3) HWY_ATTR {
    const auto row_at = [&](std::size_t t) HWY_ATTR {
      return t < kQuadLanes ? LoadWidened(d, m.row(row + t).data() + k) : hn::Zero(d);
    };
    c0 = row_at(0);
    c1 = row_at(1);
    c2 = row_at(2);
    c3 = row_at(3);
    Transpose(d, c0, c1, c2, c3);
  };
  // The group's sums with column k's terms added.
  const auto plus = [&](QuadVector sums, QuadVector column, std::size_t k) HWY_ATTR {
    return hn::Add(sums, hn::Mul(column, hn::Set(d, detail::Widen(a[k]))));
  };
  const auto step = [&](QuadVector sums, std::size_t row, std::size_t k) HWY_ATTR {
    QuadVector c0, c1, c2, c3;
    columns_of(row, k, c0, c1, c2, c3);
    [&]<std::size_t... t>(std::index_sequence<t...>) HWY_ATTR {
      ((sums = plus(sums, ColumnOf<t>(c0, c1, c2, c3), k + t)), ...);
    }(kQuadColumns);
    return sums;
  };
  // Both groups' columns first, so that their additions interleave.
  const auto both = [&](std::size_t row0, std::size_t k0, std::size_t row1,
                        std::size_t k1) HWY_ATTR {
    QuadVector f0, f1, f2, f3, s0, s1, s2, s3;
    columns_of(row0, k0, f0, f1, f2, f3);
    columns_of(row1, k1, s0, s1, s2, s3);
    [&]<std::size_t... t>(std::index_sequence<t...>) HWY_ATTR {
      ((first_sums = plus(first_sums, ColumnOf<t>(f0, f1, f2, f3), k0 + t),
        second_sums = plus(second_sums, ColumnOf<t>(s0, s1, s2, s3), k1 + t)),
       ...);
    }(kQuadColumns);
  };
  // The last terms of a group's sums, the columns past the steps; then the sums go to r.
  const auto finish = [&](QuadVector sums, std::size_t row) HWY_ATTR {
    alignas(64) double lanes[kQuadLanes];
    for (std::size_t k = stepped_cols; k < cols; ++k) {
      for (std::size_t t = 0; t < kQuadLanes; ++t) lanes[t] = detail::Widen(m.row(row + t)[k]);
      sums = plus(sums, hn::Load(d, lanes), k);
    }
    hn::Store(sums, d, lanes);
    for (std::size_t t = 0; t < kQuadLanes; ++t) r[row + t] = detail::Result<E>(lanes[t]);
  };

  for (std::size_t k = 0; blocks != 0 && k < lag; k += kQuadLanes) {
    first_sums = step(first_sums, 0, k);
  }
  for (std::size_t block = 0; block < blocks; ++block) {
    const std::size_t row0 = block * kRowsAtOnce;
    const std::size_t row1 = row0 + kQuadLanes;
    for (std::size_t k = lag; k < stepped_cols; k += kQuadLanes) both(row0, k, row1, k - lag);
    finish(first_sums, row0);
    first_sums = hn::Zero(d);
    const bool next = block + 1 < blocks;
    for (std::size_t k = 0; k < lag; k += kQuadLanes) {
      if (next) {
        both(row0 + kRowsAtOnce, k, row1, stepped_cols - lag + k);
      } else {
        second_sums = step(second_sums, row1, stepped_cols - lag + k);
      }
    }
    finish(second_sums, row1);
    second_sums = hn::Zero(d);
  }
  for (std::size_t i = blocks * kRowsAtOnce; i < m.rows(); ++i) {
    r[i] = detail::Result<E>(detail::DotProduct(m.row(i), a));
  }
}

void RowTimesFloats(std::span<const float> a, MatrixView<const float> m, std::span<float> r,
                    std::size_t first, std::size_t end) {
  RowTimesMatrixOf(a, m, r, first, end);
}
void RowTimesDoubles(std::span<const double> a, MatrixView<const double> m, std::span<double> r,
                     std::size_t first, std::size_t end) {
  RowTimesMatrixOf(a, m, r, first, end);
}
void FloatsTimesColumn(MatrixView<const float> m, std::span<const float> a, std::span<float> r) {
  MatrixTimesColumnOf(m, a, r);
}
void DoublesTimesColumn(MatrixView<const double> m, std::span<const double> a,
                        std::span<double> r) {
  MatrixTimesColumnOf(m, a, r);
}

}  // namespace tarvex::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "kernels/parallel.h"
#include "kernels/target.h"

namespace tarvex::kernels {

HWY_EXPORT(ProductOfFloats);
HWY_EXPORT(ProductOfDoubles);
HWY_EXPORT(RowTimesFloats);
HWY_EXPORT(RowTimesDoubles);
HWY_EXPORT(FloatsTimesColumn);
HWY_EXPORT(DoublesTimesColumn);

namespace {

// As kProductTermsPerThread, for the products with a vector.
constexpr std::size_t kMatrixVectorTermsPerThread = std::size_t{1} << 17;

// Rows of m and r split among threads, each packing n's blocks for itself: float outputs park
// a row block's sums in the thread's workspace across all of n's rows.
template <class E, class Kernel>
void ProductByRows(MatrixView<const E> m, MatrixView<const E> n, MatrixView<E> r, Kernel kernel) {
  const std::size_t rows = m.rows();
  const std::size_t parts = PartsFor(rows * n.rows() * n.cols(), kProductTermsPerThread, rows);
  auto part = [&](std::size_t p) {
    const std::size_t begin = ShareBegin(rows, parts, p);
    const std::size_t count = ShareBegin(rows, parts, p + 1) - begin;
    kernel(m.block(begin, 0, count, m.cols()), n, r.block(begin, 0, count, r.cols()));
  };
  RunParts(parts, part);
}

// Columns of m and elements of r split among threads; a is read by all.
template <class E, class Kernel>
void RowTimesByColumns(std::span<const E> a, MatrixView<const E> m, std::span<E> r,
                       Kernel kernel) {
  const std::size_t cols = r.size();
  const std::size_t parts = PartsFor(a.size() * cols, kMatrixVectorTermsPerThread, cols);
  auto part = [&](std::size_t p) {
    kernel(a, m, r, ShareBegin(cols, parts, p), ShareBegin(cols, parts, p + 1));
  };
  RunParts(parts, part);
}

// Rows of m and elements of r split among threads; a is read by all.
template <class E, class Kernel>
void ColumnByRows(MatrixView<const E> m, std::span<const E> a, std::span<E> r, Kernel kernel) {
  const std::size_t rows = m.rows();
  const std::size_t parts = PartsFor(rows * a.size(), kMatrixVectorTermsPerThread, rows);
  auto part = [&](std::size_t p) {
    const std::size_t begin = ShareBegin(rows, parts, p);
    const std::size_t count = ShareBegin(rows, parts, p + 1) - begin;
    kernel(m.block(begin, 0, count, m.cols()), a, r.subspan(begin, count));
  };
  RunParts(parts, part);
}

}  // namespace

void MatrixProduct(MatrixView<const float> m, MatrixView<const float> n, MatrixView<float> r) {
  ProductByRows(m, n, r, TARVEX_DISPATCH(ProductOfFloats));
}
// The product of doubles shares its threads' work itself.
void MatrixProduct(MatrixView<const double> m, MatrixView<const double> n,
                   MatrixView<double> r) {
  TARVEX_DISPATCH(ProductOfDoubles)(m, n, r);
}

void RowTimesMatrix(std::span<const float> a, MatrixView<const float> m, std::span<float> r) {
  RowTimesByColumns(a, m, r, TARVEX_DISPATCH(RowTimesFloats));
}
void RowTimesMatrix(std::span<const double> a, MatrixView<const double> m, std::span<double> r) {
  RowTimesByColumns(a, m, r, TARVEX_DISPATCH(RowTimesDoubles));
}

void MatrixTimesColumn(MatrixView<const float> m, std::span<const float> a, std::span<float> r) {
  ColumnByRows(m, a, r, TARVEX_DISPATCH(FloatsTimesColumn));
}
void MatrixTimesColumn(MatrixView<const double> m, std::span<const double> a,
                       std::span<double> r) {
  ColumnByRows(m, a, r, TARVEX_DISPATCH(DoublesTimesColumn));
}

}  // namespace tarvex::kernels
#endif  // HWY_ONCE
