#pragma once
#include "exchange/ExchangeObject.h"
#include "resources/resource.h"

#include <windows.h>

// A progress message to the exchange's progress window, sent synchronously so that a
// label text handed over in lParam stays valid; only while the exchange shows its
// messages and has a window.
inline void SendProgress(const ExchangeObject& exchange, HWND window, UINT message, LPARAM value = 0)
{
    if (exchange.ShowsMessages() && window)
        ::SendMessageW(window, message, 0, value);
}
