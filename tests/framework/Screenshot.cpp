/*
 * Copies windows, or a window with its open menu, from the screen into 24-bit PNG files, using a
 * small encoder of its own. Painting is brought up to date first, then the screen area is copied
 * into a bitmap whose bytes WritePng turns into chunks. The pixels come from the screen and not
 * from the window, so anything lying over the window is in the picture too. File names join the
 * build tree's folder, the given name, the DPI and an optional suffix from the environment.
 */
#include "Screenshot.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {
namespace {

const DWORD kOwnThreadRedrawMs = 150;

// The CRC-32 that PNG uses, one bit at a time. The subtraction gives a mask of all ones when the
// low bit is set and zero otherwise, so the polynomial is applied only then. The inversion at both
// ends lets an earlier result be passed as crc to continue over more data.
std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data, hence the joined
// body. An empty chunk such as IEND takes 12 bytes.
void PutChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data)
{
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBigEndian(png, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks: enough for test pictures.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> out = {0x78, 0x01};
    size_t offset = 0;
    // Runs once even for empty input, since the stream needs a final block. A stored block's
    // length has 16 bits: 70000 bytes become a block of 65535 and a last one of 4465.
    do {
        const size_t length = std::min<size_t>(65535, raw.size() - offset);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // Length, then its complement, both low byte first: 4465 is 0x1171 and gives 71 11 8E EE.
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
        offset += length;
    } while (offset < raw.size());
    // Adler-32 of the uncompressed bytes. The remainders keep both sums within 16 bits, and the
    // result is stored high byte first, unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// Expects four bytes a pixel, top row first, without padding. The fourth byte is dropped and blue
// and red change places. Each row grows by its filter byte: 100 pixels take 301 bytes.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<std::uint8_t>& bgra)
{
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            raw.push_back(pixel[2]);
            raw.push_back(pixel[1]);
            raw.push_back(pixel[0]);
        }
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    std::ofstream file(path.c_str(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

// Under Wine a themed button may ask to be painted again after the redraw (the last one of
// a dialog was missing from the pictures); only paint messages run here, no timers or input.
void PaintPending()
{
    // All ten rounds run even when nothing is waiting, because a control may ask for painting only
    // in a later one; this takes about 100 ms or more.
    for (int round = 0; round < 10; ++round) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT))
            ::DispatchMessageW(&msg);
        ::Sleep(10);
    }
}

// "" at 96 DPI, "-144dpi" and the like otherwise.
std::wstring DpiSuffix()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi == 96 ? L"" : L"-" + std::to_wstring(dpi) + L"dpi";
}

// A run of window tests beside the usual one (DRAV_SCREENSHOT_SUFFIX=-vendor) keeps its
// screenshots apart.
std::wstring RunSuffix()
{
    wchar_t suffix[32] = {};
    // The call returns the length without the terminator when the value fits, but the size needed
    // when it does not. So 31 characters are accepted, while a longer or unset value gives no
    // suffix.
    const DWORD length = ::GetEnvironmentVariableW(L"DRAV_SCREENSHOT_SUFFIX", suffix, ARRAYSIZE(suffix));
    return length > 0 && length < ARRAYSIZE(suffix) ? suffix : L"";
}

}  // namespace

std::wstring ScreenshotFolder()
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // The first cut removes the backslash as well, so that the second finds the one before it;
    // that one is kept for the name that follows.
    folder.erase(folder.find_last_of(L'\\'));      // build\bin
    folder.erase(folder.find_last_of(L'\\') + 1);  // build\ .
    return folder + L"screenshots\\";
}

bool SaveWindowScreenshot(HWND window, const std::wstring& pngPath)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PaintPending();
    // Controls that draw from threads of their own (an animation) draw again meanwhile.
    ::Sleep(kOwnThreadRedrawMs);
    RECT rect;
    ::GetWindowRect(window, &rect);
    return SaveScreenArea(rect, pngPath);
}

bool SaveScreenArea(const RECT& rect, const std::wstring& pngPath)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An empty or reversed rectangle is refused before any GDI object is created.
    if (width <= 0 || height <= 0)
        return false;

    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::GdiFlush();
    // The bitmap owns the memory behind bits, so the pixels are copied out before it is deleted.
    // The GdiFlush above completes batched drawing before this direct read. Rows of 32-bit pixels
    // have no padding, so the size is exactly width * height * 4.
    std::vector<std::uint8_t> pixels(static_cast<const std::uint8_t*>(bits),
                                     static_cast<const std::uint8_t*>(bits) + static_cast<size_t>(width) * height * 4);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);

    // Only the last folder level is created, so its parent must exist. A folder that is already
    // there makes the call fail, which is ignored.
    const std::wstring folder = pngPath.substr(0, pngPath.find_last_of(L'\\'));
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return WritePng(pngPath, width, height, pixels);
}

namespace {

// Windows calls it with its own calling convention: a lambda would not have it on 32-bit.
BOOL CALLBACK MatchOpenPopupMenu(HWND window, LPARAM result)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32768" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    // FALSE ends the enumeration at the first visible match; TRUE above moves on to the next
    // window.
    return FALSE;
}

}  // namespace

HWND OpenPopupMenu()
{
    HWND found = nullptr;
    ::EnumWindows(MatchOpenPopupMenu, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool SaveScreenshotWithMenu(HWND window, const std::wstring& name)
{
    const HWND menu = OpenPopupMenu();
    if (!menu)
        return false;
    PaintPending();
    ::Sleep(kOwnThreadRedrawMs);
    // The picture spans both windows: (0,0)-(300,200) with a menu at (250,150)-(400,260) gives
    // (0,0)-(400,260), including whatever the screen shows in the corners between.
    RECT windowRect, menuRect, both;
    ::GetWindowRect(window, &windowRect);
    ::GetWindowRect(menu, &menuRect);
    ::UnionRect(&both, &windowRect, &menuRect);
    return SaveScreenArea(both, ScreenshotFolder() + name + DpiSuffix() + RunSuffix() + L".png");
}

bool SaveScreenshot(HWND window, const std::wstring& name)
{
    return SaveWindowScreenshot(window, ScreenshotFolder() + name + DpiSuffix() + RunSuffix() + L".png");
}

}  // namespace testing_support
