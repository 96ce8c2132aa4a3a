#pragma once
// The fixed points of the terminal's main menu and their names in a new project.
#include <string>

namespace config {

struct MenuPoint {
    int pointId;
    const wchar_t* defaultName;
};

// In the order of the ChoiceNames rows of a new project.
inline constexpr MenuPoint kMenuPoints[] = {
    {1, L"Операции"}, {2, L"Исполнители"}, {3, L"Адреса"},    {4, L"Документы"},    {5, L"Товары"},
    {7, L"Информация"}, {6, L"Журнал"},    {8, L"Настройки"}, {9, L"Удаление шк"}, {10, L"Отчет факт/план"},
};

// The point whose menu row opens the settings menu of the terminal.
inline constexpr int kSettingsPoint = 8;
inline constexpr wchar_t kSettingsTarget[] = L"m_configmenu";

// A point's default name; empty text for a number that is no point.
inline const wchar_t* DefaultPointName(int pointId)
{
    for (const MenuPoint& point : kMenuPoints)
        if (point.pointId == pointId)
            return point.defaultName;
    return L"";
}

// A line of the menu or of the points it lacks: a point's name, or a separator.
constexpr int kSeparatorPoint = 0;
inline constexpr wchar_t kSeparatorText[] = L"-----------------";

struct MenuLine {
    std::wstring text;
    int pointId = kSeparatorPoint;

    bool IsSeparator() const { return pointId == kSeparatorPoint; }
};

}  // namespace config
