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

// Where a list box's items go: inside a border of its own when the list is
// big enough for one (so that an empty list still shows), else its cells.
CellBox listItemCells(const CellBox &list);
bool listHasBorder(const CellBox &list);

}  // namespace kelpo::pm
