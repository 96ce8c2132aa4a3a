#pragma once
#include "exchange/ExchangeLog.h"
#include "framework/Dialog.h"

#include <string>

// Shows an exchange window and, when its exchange ran, logs it (source "окно") in the
// data folder; no data folder, no line. Returns the window's result.
INT_PTR RunLoggedExchangeWindow(framework::CDialog& window, const ExchangeOutcome& outcome,
                                const std::wstring& dataFolder, const std::wstring& port, ExchangeKind kind);

// A line that could not be written is told in a warning box; the exchange's result stays.
void ShowExchangeLogFailure(const ExchangeLogWrite& write);
