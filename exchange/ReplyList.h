#pragma once
#include <functional>
#include <string>

class CTelecomConnection;

enum class ReplyListEnd {
    Complete,       // the end line came
    NotReceived,    // a Receive failed
    StoppedSending, // only empty replies came for too long: the terminal has stopped sending
    NotStored       // the receiver could not keep a line; the rest of the list is not read
};

// Receives the lines of a reply list up to the line that begins with U+0004, which is
// not handed on. An empty reply may mean that nothing has arrived yet, so a run of them
// is handed on as empty lines only once a further line of the list follows; after
// kMaxEmptyReplies of them in a row the list is given up. onLine returns false when it
// could not keep the line.
ReplyListEnd ReceiveReplyList(CTelecomConnection& link, const std::function<bool(const std::wstring&)>& onLine);

constexpr int kMaxEmptyReplies = 1000;
