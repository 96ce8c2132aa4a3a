#pragma once
#include "exchange/ExchangeObserver.h"

// For an exchange run on a window's own thread without a progress window ("Проверка"):
// its messages are message boxes without owner, its progress is not shown.
class CMessageBoxObserver : public IExchangeObserver {
public:
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
};
