#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class ReplyListEnd {
    Complete,       // the end line came
    NotReceived,    // a Receive failed
    StoppedSending, // only empty replies came for too long: the terminal has stopped sending
    NotStored,      // the receiver could not keep a line; the rest of the list is not read
    TooLong         // a line more than the limits allow came; it is not handed on
};

// How much of a list is taken: lines, and bytes as a Windows-1251 file holds them (each
// character one byte, each line followed by its CR LF).
struct ReplyListLimits {
    size_t lines = SIZE_MAX;
    size_t bytes = SIZE_MAX;
};

// Receives the lines of a reply list up to the line that begins with U+0004, which is
// not handed on. An empty reply may mean that nothing has arrived yet, so a run of them
// is handed on as empty lines only once a further line of the list follows; after
// kMaxEmptyReplies of them in a row the list is given up. receive puts the next reply
// in place of the text of the string it is handed, the same string each time
// (false: the link failed); onLine returns false when it could not keep the line.
ReplyListEnd ReceiveReplyList(const std::function<bool(std::wstring&)>& receive, const ReplyListLimits& limits,
                              const std::function<bool(const std::wstring&)>& onLine);

constexpr int kMaxEmptyReplies = 1000;
