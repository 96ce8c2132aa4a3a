#include "ReplyList.h"

namespace {

// A list of reply lines ends with a reply whose first character is U+0004.
bool EndsReplyList(const std::wstring& reply)
{
    return !reply.empty() && reply[0] == L'\x0004';
}

}  // namespace

ReplyListEnd ReceiveReplyList(const std::function<bool(std::wstring&)>& receive, const ReplyListLimits& limits,
                              const std::function<bool(const std::wstring&)>& onLine)
{
    size_t lines = 0;
    size_t bytes = 0;
    // Counted before the line is handed on, so that nothing past the limits is stored.
    const auto take = [&](const std::wstring& line) {
        const size_t lineBytes = line.size() + 2;
        if (lines >= limits.lines || lineBytes > limits.bytes - bytes)
            return ReplyListEnd::TooLong;
        ++lines;
        bytes += lineBytes;
        return onLine(line) ? ReplyListEnd::Complete : ReplyListEnd::NotStored;
    };
    int emptyReplies = 0;
    std::wstring reply;
    for (;;) {
        if (!receive(reply))
            return ReplyListEnd::NotReceived;
        if (reply.empty()) {
            if (++emptyReplies >= kMaxEmptyReplies)
                return ReplyListEnd::StoppedSending;
            continue;
        }
        for (; emptyReplies > 0; --emptyReplies) {
            if (const ReplyListEnd end = take(std::wstring()); end != ReplyListEnd::Complete)
                return end;
        }
        if (EndsReplyList(reply))
            return ReplyListEnd::Complete;
        if (const ReplyListEnd end = take(reply); end != ReplyListEnd::Complete)
            return end;
    }
}
