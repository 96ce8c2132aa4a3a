// The readers of the operator's files, which need Windows and so cannot go to libFuzzer:
// seeded mutations of the seed files, for a bounded time, through the directory line
// reader and the CSV import. The seed is printed; RELIABILITY_SEED=n repeats a run.
//   directory_files_fuzz line-reader|csv-import SEEDS SECONDS FULL_SWEEP_SECONDS
#include "catalog/DirectoryLineReader.h"
#include "loader/DirectoryFile.h"

#include "RandomInput.h"
#include "TempFolder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Seeds(const std::wstring& folder)
{
    std::vector<std::string> seeds;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return seeds;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            seeds.push_back(testing_support::ReadFileBytes(folder + L"\\" + found.cFileName));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return seeds;
}

// Bytes that the readers treat apart: line ends, separators, quotes, the byte-order mark.
const char* const kSpecial[] = {"\r", "\n", "\r\n", ";", ",", "\t", "\"", "\"\"", "\xEF\xBB\xBF", "\0", "\xFF",
                                "\xC3\xA9", "\xD0", " "};

std::string Mutate(std::mt19937& random, std::string bytes)
{
    for (int steps = 1 + static_cast<int>(random() % 8); steps > 0; --steps) {
        const size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
        switch (random() % 6) {
        case 0: {
            const char* special = kSpecial[random() % (sizeof kSpecial / sizeof kSpecial[0])];
            bytes.insert(at, special, special[0] ? std::strlen(special) : 1);
            break;
        }
        case 1:
            if (!bytes.empty())
                bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
            break;
        case 2:
            bytes.erase(at, random() % 16);
            break;
        case 3:
            bytes.insert(at, bytes.substr(at, random() % 64));
            break;
        case 4:
            // A line longer than the reader's buffer.
            bytes.insert(at, std::string(random() % 3000, static_cast<char>('a' + random() % 26)));
            break;
        default:
            bytes = bytes.substr(0, at);
            break;
        }
    }
    return bytes;
}

bool Fail(const char* what, const std::string& bytes, const std::wstring& keep)
{
    testing_support::WriteFileBytes(keep, bytes);
    std::printf("FAILED: %s; the input is kept in %ls\n", what, keep.c_str());
    return false;
}

// The pieces give the file back with CR LF read as LF, each piece at most the buffer's
// length less one, a line feed only at a piece's end.
bool CheckLineReader(std::mt19937& random, const std::wstring& path, const std::string& bytes,
                     const std::wstring& keep)
{
    std::string expected;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        expected += bytes[i];
    }
    const size_t bufferSize = 1 + random() % 1100;
    CDirectoryLineReader reader(bufferSize);
    if (!reader.Open(path))
        return Fail("the file did not open", bytes, keep);
    const size_t limit = bufferSize < 2 ? 1 : bufferSize - 1;
    std::string joined;
    std::string piece;
    while (reader.ReadPiece(piece)) {
        if (piece.size() > limit)
            return Fail("a piece longer than the buffer", bytes, keep);
        const size_t feed = piece.find('\n');
        if (feed != std::string::npos && feed + 1 != piece.size())
            return Fail("a line feed inside a piece", bytes, keep);
        joined += piece;
    }
    if (reader.Failed())
        return Fail("a read error", bytes, keep);
    if (joined != expected)
        return Fail("the pieces do not give the file back", bytes, keep);
    return true;
}

// Whatever the file holds, the import ends with one of its results; what it reads can
// be written to a directory file.
bool CheckImport(std::mt19937& random, const std::wstring& path, const std::string& bytes, const std::wstring& keep)
{
    static const DirectoryKind kinds[] = {DirectoryKind::Operations, DirectoryKind::Wares, DirectoryKind::Addresses};
    const DirectoryKind kind = kinds[random() % 3];
    const char separator = random() % 2 ? ';' : ',';
    CDirectoryFile file(kind);
    const OperationTypeLookup lookup = [](const std::wstring& key, std::wstring& value) {
        value = L"Тип " + key;
        return key == L"1";
    };
    const DirectoryReadResult result = file.Import(path, separator, lookup);
    if (result != DirectoryReadResult::Read && result != DirectoryReadResult::FormatError &&
        result != DirectoryReadResult::NotOpened)
        return Fail("an unknown result", bytes, keep);
    if (result == DirectoryReadResult::Read) {
        for (const CDirectoryFile::Row& row : file.Rows()) {
            for (const std::wstring& field : row) {
                if (!CDirectoryFile::IsWritable(field))
                    return Fail("a field no directory file can carry was read", bytes, keep);
            }
        }
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    const std::wstring target = argv[1];
    const bool lineReader = target == L"line-reader";
    const std::vector<std::string> seeds = Seeds(argv[2]);
    const int seconds = _wtoi(testing_support::FullSweep() ? argv[4] : argv[3]);
    if (seeds.empty() || (!lineReader && target != L"csv-import"))
        return 2;

    std::mt19937 random(testing_support::RunSeed(lineReader ? "fuzz_directory_line_reader" : "fuzz_csv_import"));
    testing_support::TempFolder folder;
    const std::wstring path = folder.File(L"input.txt");
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    const std::wstring keep = std::wstring(current) + L"\\" + target + L"-failure.txt";
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    long runs = 0;
    for (; ::GetTickCount64() < end; ++runs) {
        const std::string bytes = Mutate(random, seeds[random() % seeds.size()]);
        testing_support::WriteFileBytes(path, bytes);
        if (!(lineReader ? CheckLineReader(random, path, bytes, keep) : CheckImport(random, path, bytes, keep)))
            return 1;
    }
    std::printf("%ls: %ld runs in %d s, no failure\n", target.c_str(), runs, seconds);
    return 0;
}
