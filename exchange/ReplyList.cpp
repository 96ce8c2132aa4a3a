/*
 * Reads a reply list from the connection one reply at a time, holding back empty replies by count
 * and returning the reason it stopped.
 */
#include "ReplyList.h"

#include "exchange/ExchangeText.h"
#include "exchange/TelecomConnection.h"

ReplyListEnd ReceiveReplyList(CTelecomConnection& link, const std::function<bool(const std::wstring&)>& onLine)
{
    int emptyReplies = 0;
    for (;;) {
        std::wstring reply;
        if (!link.Receive(reply))
            return ReplyListEnd::NotReceived;
        if (reply.empty()) {
            // The count restarts with every non-empty reply: 999 empty ones are waited out, the
            // 1000th ends the list.
            if (++emptyReplies >= kMaxEmptyReplies)
                return ReplyListEnd::StoppedSending;
            continue;
        }
        for (; emptyReplies > 0; --emptyReplies) {
            if (!onLine(std::wstring()))
                return ReplyListEnd::NotStored;
        }
        if (EndsReplyList(reply))
            return ReplyListEnd::Complete;
        if (!onLine(reply))
            return ReplyListEnd::NotStored;
    }
}
