// SPDX-License-Identifier: MIT
// Internal: the elimination of the kernel layer. Every element receives the same exchanges and
// updates, with the same operands and in the same order, as the row-by-row elimination gives
// it, so the result is bit-identical to it on every target; only which elements progress
// together changes.
#ifndef TARVEX_SRC_KERNELS_ELIMINATION_H_
#define TARVEX_SRC_KERNELS_ELIMINATION_H_

#include "tarvex/matrix_view.h"

namespace tarvex::kernels {

// The elimination of GaussElim::Triangularize on a matrix with at least one row and shapes that
// fit 32-bit indices. Wide matrices run a panel of columns at a time and replay its row
// operations on the columns to its right, from a record kept per thread (allocated at the first
// such call, freed when the thread ends); matrices too tall for that record, or a thread that
// cannot have it, run row by row, with the same bits.
void Triangularize(MatrixView<float> m, bool total);
void Triangularize(MatrixView<double> m, bool total);

}  // namespace tarvex::kernels

#endif  // TARVEX_SRC_KERNELS_ELIMINATION_H_
