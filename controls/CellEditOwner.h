#pragma once
#include <string>

// The window whose grid cell an in-place editor covers; the editor reports through this.
class ICellEditOwner {
public:
    // text: the editor's text; changed: the cell takes the text; advance: open the editor on
    // the next cell.
    virtual void EndCellEdit(const std::wstring& text, bool changed, bool advance) = 0;

protected:
    ~ICellEditOwner() = default;
};
