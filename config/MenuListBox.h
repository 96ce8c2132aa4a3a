#pragma once
// The lines of the menu dialog's list boxes: a point's name with its point_id as item data
// (0 for a separator).
#include "MenuPoints.h"

#include <windows.h>

#include <string>
#include <vector>

namespace config {

int MenuLineCount(HWND list);
MenuLine GetMenuLine(HWND list, int index);
std::vector<MenuLine> GetMenuLines(HWND list);
// Inserts at index, or appends with index -1; returns the line's index.
int InsertMenuLine(HWND list, const MenuLine& line, int index = -1);
void SetMenuLines(HWND list, const std::vector<MenuLine>& lines);

}  // namespace config
