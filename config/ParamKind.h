#pragma once
#include <string>

namespace config {

// The kinds of parameter the configurator shows and edits (the type column of a
// parameter-list table); any other type shows nothing and opens no editor.
enum class ParamKind { Text, Integer, MultilineText, Combobox, Path, Other };

inline ParamKind KindOf(const std::wstring& type)
{
    static const struct {
        const wchar_t* type;
        ParamKind kind;
    } kKinds[] = {{L"text", ParamKind::Text},
                  {L"integer", ParamKind::Integer},
                  {L"multiline text", ParamKind::MultilineText},
                  {L"combobox", ParamKind::Combobox},
                  {L"path", ParamKind::Path}};
    for (const auto& entry : kKinds)
        if (type == entry.type)
            return entry.kind;
    return ParamKind::Other;
}

// Kinds whose value is stored and shown as the text itself.
inline bool IsTextKind(ParamKind kind)
{
    return kind == ParamKind::Text || kind == ParamKind::Integer || kind == ParamKind::MultilineText ||
           kind == ParamKind::Path;
}

}  // namespace config
