/*
 * Converts dialog units into character cells. The frame's size sets the grid, and each item is
 * mapped into it. Item y counts from the bottom while rows count from the top, so the item's top
 * edge is flipped. Every value is clamped to stay inside the frame.
 */
#include "geometry.h"

#include <algorithm>

namespace kelpo::pm {

CellBox frameInside(const PMDLGITEM &frame) {
  CellBox box;
  box.rows = std::max(1, frame.cy / kUnitsPerRow);
  box.cols = std::max(1, frame.cx / kUnitsPerColumn);
  return box;
}

CellBox controlCells(const PMDLGITEM &frame, const PMDLGITEM &item) {
  CellBox inside = frameInside(frame);
  CellBox box;
  // The distance from the frame's top down to the item's top edge, in units.
  int top = frame.cy - (item.y + item.cy);
  box.row = std::clamp(top / kUnitsPerRow, 0, inside.rows - 1);
  box.col = std::clamp(item.x / kUnitsPerColumn, 0, inside.cols - 1);
  // Each control gets at least one row and one column and never runs past the frame's edge.
  box.rows = std::clamp(item.cy / kUnitsPerRow, 1, inside.rows - box.row);
  box.cols = std::clamp(item.cx / kUnitsPerColumn, 1, inside.cols - box.col);
  return box;
}

bool listHasBorder(const CellBox &list) { return list.rows >= 3 && list.cols >= 4; }

CellBox listItemCells(const CellBox &list) {
  if (!listHasBorder(list)) return list;
  // The border takes one cell on each side.
  return CellBox{list.row + 1, list.col + 1, list.rows - 2, list.cols - 2};
}

}  // namespace kelpo::pm
