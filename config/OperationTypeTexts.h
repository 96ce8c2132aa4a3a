#pragma once

namespace config {

// Said both by the copy button and by the copy command itself.
inline const wchar_t kSelectTypeToCopy[] = L"Выделите сначала тип операции!\nА затем нажмите кнопку копирования!";

}  // namespace config
