// The command line's exchanges on the real exchange objects, against the fake component.
#include "app/TerminalExchangesImpl.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/MaintenanceCommands.h"

#include "ExchangeTestSupport.h"

#include <gmock/gmock.h>

namespace {

using exchange_tests::ExchangeTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives one CTerminalExchanges object through the command line's exchanges and checks what comes
// back: the code as the return value, texts through the output parameters, and nothing in the
// message recorder. The fixture's fake plays the terminal, so replies are scripted before each
// call. The object lives for a whole test, and what it learns in one exchange can serve the next,
// as with the terminal's version.
class CommandLineExchanges : public ExchangeTest {
protected:
    CTerminalExchanges exchanges;
};

TEST_F(CommandLineExchanges, EveryExchangeIsSilent)
{
    // Failing at the open ends every exchange at its first step, so no replies have to be
    // scripted.
    fake.SetResult(L"OpenPort", 0);
    std::wstring identification;
    std::wstring diagnosticText;
    CPendingUploadSet pending;
    pending.Set(DirectoryKind::Operations);
    FilterSet filters;
    SelectionSet selection;

    EXPECT_EQ(exchanges.IdentifyTerminal(L"COM1", identification), kPortNotOpened);
    EXPECT_EQ(exchanges.UploadDirectories(L"COM1", files, pending, diagnosticText), kPortNotOpened);
    EXPECT_EQ(exchanges.DownloadJournal(L"COM1", files.journalPath, false, false, filters, 1), kPortNotOpened);
    EXPECT_EQ(exchanges.SetJournalFilters(L"COM1", filters), kPortNotOpened);
    EXPECT_EQ(exchanges.ClearJournal(L"COM1"), kPortNotOpened);
    EXPECT_EQ(exchanges.SetCurrentSelection(L"COM1", selection), kPortNotOpened);
    EXPECT_EQ(exchanges.DownloadInfoTable(L"COM1", files.infoTablePath), kPortNotOpened);

    EXPECT_THAT(messages.Messages(), IsEmpty());
    // Seven exchanges make one OpenPort call each; a port that did not open is not closed either.
    EXPECT_EQ(fake.Calls().size(), 7u);
}

TEST_F(CommandLineExchanges, UploadSendsThePendingSetAndHandsBackTheRefusalText)
{
    WriteFileBytes(files.waresPath, "A-7;Молоко;46\n");
    // The refusal comes back in two parts: the code 203 as the result and only the last field as
    // the text.
    fake.RepliesAfter(L"SendCommand 003", {L"ERR;3;Нет данных"});
    CPendingUploadSet pending;
    pending.Set(DirectoryKind::Wares);
    std::wstring diagnosticText;

    EXPECT_EQ(exchanges.UploadDirectories(L"USB", files, pending, diagnosticText), 203);

    EXPECT_EQ(diagnosticText, L"Нет данных");
    // The upload hands USB to the component as it is, while ClearJournal opens the translated
    // device path.
    EXPECT_EQ(fake.Calls()[0], L"OpenPort USB");
    EXPECT_EQ(std::count(fake.Calls().begin(), fake.Calls().end(), L"SendCommand 151"), 1);
    EXPECT_THAT(messages.Messages(), IsEmpty());
}

TEST_F(CommandLineExchanges, IdentificationGivesTheTextOfTheIdentificationFile)
{
    fake.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3.5"});
    // The first field, WCE, does not appear in the text; the second becomes the terminal and the
    // third the DeviceID.
    fake.RepliesAfter(L"SendCommand --h", {L"WCE;T-100;0042"});
    fake.componentVersion = L"1.0.0.3";
    std::wstring identification;

    ASSERT_EQ(exchanges.IdentifyTerminal(L"COM1", identification), kExchangeSuccess);

    EXPECT_EQ(identification, L"Программа: Pelvor\nВерсия программы: 4.3.5\n\nТерминал: T-100\nDeviceID: 0042\n\n"
                              L"Версия telecom.dll: 1.0.0.3\nВерсия протокола telecom: 1");
}

TEST_F(CommandLineExchanges, OneJournalObjectServesTheRunSoTheVersionIsAskedOnce)
{
    // Setting the filters asks for the version; the download that follows must reuse it and not
    // send --s again.
    fake.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3.5"});
    fake.RepliesAfter(L"SendCommand 998", {L"1;"});
    fake.RepliesAfter(L"SendCommand 020", {L"2"});
    FilterSet filters;
    filters.active = true;
    filters.barcode = L"46";
    // There is no line break at the end, so appended data joins directly: "kept" and "2" give
    // "kept2".
    WriteFileBytes(files.journalPath, "kept");

    EXPECT_EQ(exchanges.SetJournalFilters(L"COM1", filters), kExchangeSuccess);
    EXPECT_EQ(exchanges.DownloadJournal(L"COM1", files.journalPath, false, true, filters, 0), kExchangeSuccess);

    EXPECT_EQ(std::count(fake.Calls().begin(), fake.Calls().end(), L"SendCommand --s"), 1);
    EXPECT_EQ(ReadFileBytes(files.journalPath), "kept2") << "overwrite 0 appends";
}

}  // namespace
