/*
 * Waits on one socket with select and reduces its count and sets to a SocketWait.
 */
#include "WinsockSession.h"

SocketWait WaitForSocket(SOCKET socket, bool forWriting, unsigned long timeoutMs)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval timeout{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument. A negative count means select itself failed and ends as
    // Failed.
    const int count = forWriting ? ::select(0, nullptr, &ready, &failed, &timeout)
                                 : ::select(0, &ready, nullptr, &failed, &timeout);
    if (count == 0)
        return SocketWait::Timeout;
    // A failed connect shows in the exception set.
    return count > 0 && FD_ISSET(socket, &ready) && !FD_ISSET(socket, &failed) ? SocketWait::Ready
                                                                               : SocketWait::Failed;
}
