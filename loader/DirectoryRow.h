#pragma once
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>

// One row of a directory file: its fields, and for an operations row the type identifier
// it was read with. A wares file has a million rows, so a row is one block of memory: the
// texts in UTF-8 (lone surrogates kept as they are), the type identifier first, ended by
// byte FE, each field ended by byte FF; neither byte occurs in UTF-8.
class CDirectoryRow {
public:
    CDirectoryRow() : m_data(1, kIdEnd) {}
    // That many empty fields.
    explicit CDirectoryRow(std::size_t fields);
    CDirectoryRow(std::initializer_list<std::wstring> fields);

    std::size_t FieldCount() const;
    bool HasNoFields() const { return m_data.size() == 1 + TypeIdBytes(); }
    // A copy of the field's text (const, so that assigning to it does not compile); empty
    // beyond the last field. Set changes a field.
    const std::wstring operator[](std::size_t field) const;
    // Sets a field, adding empty fields up to it.
    void Set(std::size_t field, const std::wstring& text);
    void AddField(const std::wstring& text) { AddField(text.data(), text.size()); }
    void AddField(const wchar_t* text, std::size_t length);
    // No fields and no type identifier; the memory stays for the next row.
    void Clear() { m_data.assign(1, kIdEnd); }
    // Drops the fields beyond count, or adds empty ones up to it.
    void SetFieldCount(std::size_t count);

    std::wstring TypeId() const;
    void SetTypeId(const std::wstring& id);

    // Rows are equal when their fields are; the type identifier does not count.
    bool operator==(const CDirectoryRow& other) const;
    bool operator!=(const CDirectoryRow& other) const { return !(*this == other); }

    // The fields in order, each as a text of its own.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::wstring;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::wstring;

        const_iterator(const std::string* data, std::size_t at) : m_data(data), m_at(at) {}
        std::wstring operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        const std::string* m_data;
        std::size_t m_at;
    };
    using iterator = const_iterator;
    using value_type = std::wstring;
    const_iterator begin() const { return const_iterator(&m_data, TypeIdBytes() + 1); }
    const_iterator end() const { return const_iterator(&m_data, m_data.size()); }

    static constexpr char kIdEnd = '\xFE';
    static constexpr char kFieldEnd = '\xFF';

private:
    std::size_t TypeIdBytes() const { return m_data.find(kIdEnd); }
    // Where the field begins, or the end of the data when the row has fewer fields.
    std::size_t FieldStart(std::size_t field) const;

    std::string m_data;
};

// UTF-16 to UTF-8 and back; a lone surrogate is encoded as its own three bytes.
void AppendUtf8(const wchar_t* text, std::size_t length, std::string& bytes);
std::wstring FromUtf8(const char* bytes, std::size_t length);
