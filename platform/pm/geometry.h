// Where a dialog and its controls lie on a character screen. Templates are
// in dialog units with the origin at the lower left; a cell is about 4
// units wide and 8 high, and rows count from the top.
#pragma once

#include "pm.h"

namespace kelpo::pm {

constexpr int kUnitsPerColumn = 4;
constexpr int kUnitsPerRow = 8;

struct CellBox {
  int row = 0;  // from the top of the dialog's inside
  int col = 0;
  int rows = 1;
  int cols = 1;
};

// The inside of the dialog's frame (border and title excluded).
CellBox frameInside(const PMDLGITEM &frame);

// A control's cells inside the frame, at least one cell, cut to the frame.
// The row is that of the control's top edge, so that a label and the entry
// field beside it, a few units apart, share a row.
CellBox controlCells(const PMDLGITEM &frame, const PMDLGITEM &item);

}  // namespace kelpo::pm
