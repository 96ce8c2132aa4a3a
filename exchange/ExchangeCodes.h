#pragma once

// Result codes that every exchange shares; each exchange adds codes of its own.
enum ExchangeCode : int {
    kExchangeSuccess = 0,
    kComponentNotRegistered = 1,
    kComponentNotCreated = 2,
    kPortNotOpened = 3,
    kTerminalNotAnswering = 4,
};
