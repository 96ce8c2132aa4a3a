/*
 * Packs the fields of a row into one byte string and turns them back into wide texts when they are
 * read. Fields have no stored offsets: they are found by scanning for end bytes, so access by
 * index walks from the start of the row, while the iterator keeps its position. The identifier's
 * end byte is in place before a field is added, and field positions are counted from it.
 */
#include "DirectoryRow.h"

#include <algorithm>

void AppendUtf8(const wchar_t* text, std::size_t length, std::string& bytes)
{
    for (std::size_t i = 0; i < length; ++i) {
        unsigned long c = static_cast<unsigned short>(text[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        // The length is tested before the next unit is read, so a high surrogate at the very end
        // of the text counts as lone.
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < length &&
                          static_cast<unsigned short>(text[i + 1]) >= 0xDC00 &&
                          static_cast<unsigned short>(text[i + 1]) < 0xE000;
        if (!pair) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
            continue;
        }
        // Joins the two halves and steps past the second: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600, written as F0 9F 98 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned short>(text[++i]) - 0xDC00);
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads only what AppendUtf8 writes.
std::wstring FromUtf8(const char* bytes, std::size_t length)
{
    std::wstring text;
    text.reserve(length);
    for (std::size_t i = 0; i < length;) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // Reads ahead without looking at length, so the input must end with a complete sequence.
        const auto next = [&](std::size_t k) { return static_cast<unsigned long>(bytes[i + k] & 0x3F); };
        if (lead < 0x80) {
            text += static_cast<wchar_t>(lead);
            i += 1;
        } else if (lead < 0xE0) {
            text += static_cast<wchar_t>(((lead & 0x1F) << 6) | next(1));
            i += 2;
        } else if (lead < 0xF0) {
            text += static_cast<wchar_t>(((lead & 0x0F) << 12) | (next(1) << 6) | next(2));
            i += 3;
        } else {
            // Undoes the joining: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and
            // 0x200, giving D83D DE00 again.
            const unsigned long c = (((lead & 0x07) << 18) | (next(1) << 12) | (next(2) << 6) | next(3)) - 0x10000;
            text += static_cast<wchar_t>(0xD800 + (c >> 10));
            text += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            i += 4;
        }
    }
    return text;
}

CDirectoryRow::CDirectoryRow(std::size_t fields) : m_data(1, kIdEnd)
{
    m_data.append(fields, kFieldEnd);
}

CDirectoryRow::CDirectoryRow(std::initializer_list<std::wstring> fields) : m_data(1, kIdEnd)
{
    for (const std::wstring& field : fields)
        AddField(field);
}

std::size_t CDirectoryRow::FieldCount() const
{
    std::size_t count = 0;
    for (std::size_t at = TypeIdBytes() + 1; at < m_data.size(); ++at)
        count += m_data[at] == kFieldEnd;
    return count;
}

std::size_t CDirectoryRow::FieldStart(std::size_t field) const
{
    std::size_t at = TypeIdBytes() + 1;
    // With the fields "a" and "b" the bytes are FE a FF b FF: field 0 starts at 1, field 1 at 3,
    // and field 2 gives 5, the size.
    for (; field > 0 && at < m_data.size(); --field)
        at = m_data.find(kFieldEnd, at) + 1;
    return std::min(at, m_data.size());
}

const std::wstring CDirectoryRow::operator[](std::size_t field) const
{
    return *const_iterator(&m_data, FieldStart(field));
}

void CDirectoryRow::Set(std::size_t field, const std::wstring& text)
{
    // Growing the row first ensures that the search below finds an end byte for this field.
    if (field >= FieldCount())
        SetFieldCount(field + 1);
    const std::size_t start = FieldStart(field);
    std::string bytes;
    AppendUtf8(text.data(), text.size(), bytes);
    m_data.replace(start, m_data.find(kFieldEnd, start) - start, bytes);
}

void CDirectoryRow::AddField(const wchar_t* text, std::size_t length)
{
    AppendUtf8(text, length, m_data);
    m_data += kFieldEnd;
}

void CDirectoryRow::SetFieldCount(std::size_t count)
{
    // A lone end byte is an empty field, so adding fields means appending end bytes.
    const std::size_t fields = FieldCount();
    if (count >= fields)
        m_data.append(count - fields, kFieldEnd);
    else
        m_data.erase(FieldStart(count));
}

std::wstring CDirectoryRow::TypeId() const
{
    return FromUtf8(m_data.data(), TypeIdBytes());
}

void CDirectoryRow::SetTypeId(const std::wstring& id)
{
    std::string bytes;
    AppendUtf8(id.data(), id.size(), bytes);
    m_data.replace(0, TypeIdBytes(), bytes);
}

bool CDirectoryRow::operator==(const CDirectoryRow& other) const
{
    // Both sides are compared from the identifier's end byte on, so identifiers of different
    // lengths do not matter.
    return m_data.compare(TypeIdBytes(), std::string::npos, other.m_data, other.TypeIdBytes(), std::string::npos) == 0;
}

std::wstring CDirectoryRow::const_iterator::operator*() const
{
    const std::size_t end = m_data->find(kFieldEnd, m_at);
    // This is the case of a position at the end of the data, which operator[] passes for a field
    // the row does not have.
    if (end == std::string::npos)
        return std::wstring();
    return FromUtf8(m_data->data() + m_at, end - m_at);
}

CDirectoryRow::const_iterator& CDirectoryRow::const_iterator::operator++()
{
    // Must not be called at end(): with no end byte left to find, the position would wrap round to
    // 0.
    m_at = m_data->find(kFieldEnd, m_at) + 1;
    return *this;
}
