#pragma once

// Result codes that every exchange shares; each exchange adds codes of its own.
enum ExchangeCode : int {
    kExchangeSuccess = 0,
    kComponentNotRegistered = 1,
    kComponentNotCreated = 2,
    kPortNotOpened = 3,
    kTerminalNotAnswering = 4,
    // Ended at a safe point because the operator asked so; the terminal took nothing over.
    kStoppedByOperator = 90,
};

// The message of an exchange ended at the operator's request.
extern const wchar_t kStoppedByOperatorText[];
