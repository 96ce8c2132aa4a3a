#include "ResultReport.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct CodeText {
    int code;
    const wchar_t* text;
};

const CodeText kCodeTexts[] = {
    {0, L"Нет ошибок"},
    {1, L"Компонента Telecom.dll не зарегистрирована"},
    {2, L"Ошибка создания объекта Telecom"},
    {3, L"Ошибка открытия порта"},
    {4, L"Ошибка обмена - терминал не отвечает"},
    {5, L"Ошибка обмена, таймаут синхронизации 100 сек"},
    {10, L"Ошибка создания файла журнала"},
    {11, L"Ошибка создания файла"},
    {12, L"Ошибка обмена - выгружено штрихкодов меньше заявленного"},
    {20, L"Ошибка открытия файла"},
    {21, L"Ошибка открытия файла исполнителей"},
    {22, L"Ошибка открытия файла адресов"},
    {23, L"Ошибка открытия файла товаров"},
    {24, L"Ошибка открытия файла товаров - S/N"},
    {25, L"Ошибка открытия файла документов"},
    {26, L"Ошибка открытия файла документов - план"},
    {30, L"Ошибка чтения файла операций"},
    {31, L"Ошибка чтения файла исполнителей"},
    {32, L"Ошибка чтения файла адресов"},
    {33, L"Ошибка чтения файла товаров"},
    {34, L"Ошибка чтения файла товаров - S/N"},
    {35, L"Ошибка чтения файла документов"},
    {36, L"Ошибка чтения файла документов - план"},
    {40, L"Ошибка чтения файла информационной таблицы"},
    {50, L"Ошибка - журнал пуст"},
    {55, L"Ошибка - терминал не готов"},
    {57, L"Ошибка - в терминал загружена слишком старая версия прошивки"},
    {59, L"Ошибка открытия файла информационной таблицы"},
    {69, L"Ошибка создания файла информационной таблицы"},
    {100, L"Ошибка в параметрах командной строки Dravlink"},
    {105, L"Ошибка - неизвестный ключ в параметрах командной строки Dravlink"},
    {110, L"Ошибка - неправильный формат ответа терминала при синхронизации"},
    {150, L"Ошибка открытия/чтения конфигурации"},
    {200, L"Ошибка в формате справочника"},
};

}  // namespace

const wchar_t* ResultCodeText(int code)
{
    for (const CodeText& entry : kCodeTexts)
        if (entry.code == code)
            return entry.text;
    return L"Неизвестный код ошибки";
}

std::wstring ReportLine(int code, const std::wstring& diagnosticText)
{
    return std::to_wstring(code) + L";" + ResultCodeText(code) + L";" + diagnosticText + L"\n";
}

bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text, bool alsoForReading)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(path.c_str(), alsoForReading ? L"w+t" : L"wt"), &std::fclose);
    if (!file)
        return false;
    if (text.empty())
        return true;
    const int length = static_cast<int>(text.size());
    const int bytes = ::WideCharToMultiByte(1251, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(1251, 0, text.data(), length, &converted[0], bytes, nullptr, nullptr);
    return std::fwrite(converted.data(), 1, converted.size(), file.get()) == converted.size();
}
