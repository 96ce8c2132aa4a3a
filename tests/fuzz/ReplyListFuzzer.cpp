// The reader of the terminal's reply lists (journal, info table): its limits, its end
// line, a receiver that cannot keep a line and a terminal that falls silent.
#include "exchange/ReplyList.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr std::uint8_t kEndOfReply = 0xFF;
constexpr std::uint8_t kReceiveFails = 0xFE;

}  // namespace

// Bytes 0-2: the line limit, the byte limit (x 8) and the line the receiver refuses
// (0: none); then replies, each ended by 0xFF, one character a byte (0x04 starts an end
// line), 0xFE a Receive that fails. After the input the terminal sends empty replies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    ReplyListLimits limits;
    limits.lines = data[0];
    limits.bytes = static_cast<size_t>(data[1]) * 8;
    const size_t refusedLine = data[2];

    std::vector<std::wstring> replies;
    std::vector<bool> fails;
    std::wstring reply;
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == kReceiveFails) {
            replies.push_back(std::wstring());
            fails.push_back(true);
        } else if (data[i] == kEndOfReply) {
            replies.push_back(reply);
            fails.push_back(false);
            reply.clear();
        } else {
            reply += static_cast<wchar_t>(data[i]);
        }
    }

    size_t received = 0;
    bool ended = false;
    int emptyRun = 0;
    std::vector<std::wstring> handed;
    size_t handedBytes = 0;
    const ReplyListEnd end = ReceiveReplyList(
        [&](std::wstring& next) {
            Check(!ended);
            const bool fail = received < replies.size() && fails[received];
            next = received < replies.size() && !fail ? replies[received] : std::wstring();
            emptyRun = next.empty() ? emptyRun + 1 : 0;
            ++received;
            if (fail)
                ended = true;
            return !fail;
        },
        limits,
        [&](const std::wstring& line) {
            Check(line.empty() || line[0] != L'\x0004');
            if (refusedLine != 0 && handed.size() + 1 == refusedLine)
                return false;
            handed.push_back(line);
            handedBytes += line.size() + 2;
            return true;
        });
    ended = true;

    Check(handed.size() <= limits.lines);
    Check(handedBytes <= limits.bytes);
    // The non-empty lines handed on are the non-empty replies in the order they came.
    size_t next = 0;
    for (const std::wstring& line : handed) {
        if (line.empty())
            continue;
        while (next < replies.size() && (fails[next] || replies[next].empty()))
            ++next;
        Check(next < replies.size() && replies[next] == line);
        ++next;
    }
    const std::wstring last = received > 0 && received <= replies.size() ? replies[received - 1] : std::wstring();
    switch (end) {
    case ReplyListEnd::Complete:
        Check(!last.empty() && last[0] == L'\x0004');
        break;
    case ReplyListEnd::NotReceived:
        Check(received > 0 && received <= replies.size() && fails[received - 1]);
        break;
    case ReplyListEnd::StoppedSending:
        Check(emptyRun == kMaxEmptyReplies);
        break;
    case ReplyListEnd::NotStored:
        Check(refusedLine != 0 && handed.size() + 1 == refusedLine);
        break;
    case ReplyListEnd::TooLong:
        // The line that did not fit: the last reply, or an empty line of a run before it.
        Check(handed.size() == limits.lines || handedBytes + 2 + last.size() > limits.bytes);
        break;
    }
    return 0;
}
