/*
 * Sorts an exchange's result code into a row's final state; any code not named here counts as
 * Failed.
 */
#include "FleetRow.h"

#include "exchange/ExchangeCodes.h"

RowState StateOf(int code)
{
    if (code == kExchangeSuccess)
        return RowState::Succeeded;
    return code == kStoppedByOperator ? RowState::Stopped : RowState::Failed;
}
