#pragma once
#include "ParamKind.h"

#include <windows.h>

#include <functional>
#include <string>

namespace config {

// Takes an editor's result: text, or a choice's position; true when it was stored.
using ParamCommit = std::function<bool(const std::wstring& text)>;

// Opens the editor of a parameter's kind over the value cell of a list row. Returns the
// choice list that a combobox opens, for the caller to fill; nullptr for the other kinds.
HWND OpenParamEditor(HWND list, int row, ParamKind kind, const std::wstring& value, HFONT font,
                     const ParamCommit& commit);

}  // namespace config
