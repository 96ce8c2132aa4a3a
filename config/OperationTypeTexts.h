#pragma once

namespace config {

// Said both by the copy button and by the copy command itself.
inline const wchar_t kSelectTypeToCopy[] = L"Выделите сначала тип операции!\nА затем нажмите кнопку копирования!";

// Said when a new, copied or renamed type would take another type's name (caption "Ошибка!").
inline const wchar_t kTypeNameTaken[] = L"Тип операции с таким именем уже существует!";

}  // namespace config
