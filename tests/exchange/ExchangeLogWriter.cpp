// Appends lines to an exchange log from several threads at once, for the test of many
// writers in several processes: exchange_log_writer <data folder> <process tag> <threads> <lines>.
// Each line's port is "<tag>-<thread>" and its record count the line's number.
#include "exchange/ExchangeLog.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <thread>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5)
        return 2;
    const std::wstring folder = argv[1];
    const std::wstring tag = argv[2];
    const int threads = std::wcstol(argv[3], nullptr, 10);
    const int lines = std::wcstol(argv[4], nullptr, 10);
    std::vector<std::thread> writers;
    std::vector<int> failures(static_cast<size_t>(threads), 0);
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            ExchangeLogEntry entry;
            entry.port = tag + L"-" + std::to_wstring(t);
            entry.text = std::wstring(200, L'ж');  // long enough that a torn write would show
            for (int n = 0; n < lines; ++n) {
                ::GetLocalTime(&entry.time);
                entry.records = n;
                if (!AppendToExchangeLog(folder, entry).written)
                    ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (const int failed : failures)
        if (failed)
            return 1;
    return 0;
}
