/*
 * Describes each kind of directory the program handles in one constant table, and hands that table
 * out whole or one row at a time by kind. A row ties the kind to the member of DirectoryPaths
 * holding its path, to its file naming, titles and grid columns, and to the command, messages and
 * dialog controls used for it. The column arrays come first because the rows refer to them.
 * Nothing here changes at run time, so callers can keep the pointers they get, and there is no
 * order of calls to observe.
 */
#include "Directories.h"

#include "resource.h"

#include <iterator>

namespace {

// Names for the last two values of a column, which are the alignment when shown and the alignment
// when edited, in that order. They keep a row from reading as a pair of bare true and false.
const bool kRight = true;
const bool kLeft = false;

// In each column of these tables just one of the two numbers is set: the first for ordinary
// columns, with 0 after it, and the second, 120, for "Режим доп-инфо", with 0 before it. A new
// column should follow one of the two patterns.
const GridColumn kOperations[] = {
    {L"ID операции", 9.475, 0, kRight, kRight}, {L"Тип операции", 5.8, 0, kLeft, kLeft}, {L"Наименование", 5.6, 0, kLeft, kLeft},
    {L"Множитель", 7.5, 0, kRight, kRight},     {L"Штрихкод", 5.0, 0, kLeft, kLeft},     {L"Режим доп-инфо", 0, 120, kRight, kRight},
};
const GridColumn kEmployees[] = {
    {L"ID исполнителя", 7.5, 0, kRight, kRight}, {L"Наименование", 3.2, 0, kLeft, kLeft}, {L"Штрихкод", 3.2, 0, kLeft, kLeft}};
const GridColumn kAddresses[] = {
    {L"ID адреса", 7.5, 0, kRight, kRight}, {L"Наименование", 3.2, 0, kLeft, kLeft}, {L"Штрихкод", 3.2, 0, kLeft, kLeft}};
const GridColumn kDocuments[] = {{L"ID документа", 7.5, 0, kRight, kRight},
                                 {L"Наименование", 3.2, 0, kLeft, kLeft},
                                 {L"Комментарий", 7.5, 0, kLeft, kLeft},
                                 {L"Штрихкод", 5.0, 0, kLeft, kLeft}};
// The ware code is left-aligned here and in the other tables that show it, as text, unlike the
// right-aligned ID columns of operations, employees, addresses and documents.
const GridColumn kWares[] = {{L"Код товара", 7.0, 0, kLeft, kLeft},
                             {L"Наименование", 3.5, 0, kLeft, kLeft},
                             {L"Штрихкод", 3.5, 0, kLeft, kLeft},
                             {L"Режим доп-инфо", 0, 120, kRight, kRight}};
const GridColumn kWaresSN[] = {{L"Штрихкод", 4.7, 0, kLeft, kLeft},
                               {L"Код товара", 5.0, 0, kLeft, kLeft},
                               {L"Количество в товаре", 5.4, 0, kRight, kRight},
                               {L"Строковый параметр", 5.4, 0, kLeft, kLeft}};
// The sequence number is shown right-aligned but edited left-aligned.
const GridColumn kDocumentPlan[] = {{L"ID накладной", 7.5, 0, kRight, kRight},
                                    {L"Код товара", 5.0, 0, kLeft, kLeft},
                                    {L"План", 7.5, 0, kRight, kRight},
                                    {L"Номер п/п", 7.5, 0, kRight, kLeft},
                                    {L"Подсказка", 5.0, 0, kLeft, kLeft}};
// Only the quantity is right-aligned; the operation, employee, address and document are
// left-aligned here, though their IDs are right-aligned in their own directories.
const GridColumn kJournal[] = {
    {L"Штрихкод", 6.3, 0, kLeft, kLeft},    {L"Кол-во", 15.2, 0, kRight, kRight}, {L"Операция", 7.9, 0, kLeft, kLeft},
    {L"Исполнитель", 9.4, 0, kLeft, kLeft}, {L"Адрес", 9.4, 0, kLeft, kLeft},     {L"Документ", 9.4, 0, kLeft, kLeft},
    {L"Товар", 7.5, 0, kLeft, kLeft},       {L"Дата/время", 5.0, 0, kLeft, kLeft}, {L"Спец. поле", 5.0, 0, kLeft, kLeft},
};

// Fields are given by position, so a value left out or swapped shifts the rest. A row has either a
// suffix such as L"_opers.ux3" or a fixed name, L"info.txt", with null for the other. The command
// code appears twice, as L"111" and inside its error text, and both must change together. The info
// table has null titles, no columns and no controls; the journal has no command, messages or
// controls. Code that walks the table has to allow for these gaps. The path is a pointer to a
// member, so it needs a DirectoryPaths object to yield a value.
const DirectoryKindInfo kKinds[] = {
    {DirectoryKind::Operations, &DirectoryPaths::operationsPath, L"_opers.ux3", nullptr, L"Справочник операций",
     L"Операции", kOperations, true,
     {L"111", L"Справочник операций", 20, 30, L"Внимание! Не могу открыть справочник операций!\n",
      L"Ошибка обмена! Ошибка отправлении команды 111!",
      L"Внимание! Не могу прочитать строку из файла справочника операций!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника операций!"},
     {IDC_DIRS_CHECK_OPERATIONS, IDC_DIRS_LABEL_OPERATIONS, IDC_DIRS_EDIT_OPERATIONS}},
    {DirectoryKind::Employees, &DirectoryPaths::employeesPath, L"_authors.ux4", nullptr, L"Справочник исполнителей",
     L"Исполнители", kEmployees, true,
     {L"121", L"Справочник сотрудников", 21, 31, L"Внимание! Не могу открыть справочник сотрудников!\n",
      L"Ошибка обмена! Ошибка отправлении команды 121!",
      L"Внимание! Не могу прочитать строку из файла справочника сотрудников!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника сотрудников!"},
     {IDC_DIRS_CHECK_EMPLOYEES, IDC_DIRS_LABEL_EMPLOYEES, IDC_DIRS_EDIT_EMPLOYEES}},
    {DirectoryKind::Addresses, &DirectoryPaths::addressesPath, L"_address.ux5", nullptr, L"Справочник адресов",
     L"Адреса", kAddresses, true,
     {L"131", L"Справочник адресов", 22, 32, L"Внимание! Не могу открыть справочник адресов!\n",
      L"Ошибка обмена! Ошибка отправлении команды 131!",
      L"Внимание! Не могу прочитать строку из файла справочника адресов!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника адресов!"},
     {IDC_DIRS_CHECK_ADDRESSES, IDC_DIRS_LABEL_ADDRESSES, IDC_DIRS_EDIT_ADDRESSES}},
    {DirectoryKind::Documents, &DirectoryPaths::documentsPath, L"_ndocs.ux6", nullptr, L"Справочник документов",
     L"Документы", kDocuments, true,
     {L"141", L"Справочник документов", 25, 35, L"Внимание! Не могу открыть справочник документов!\n",
      L"Ошибка обмена! Ошибка отправлении команды 141!",
      L"Внимание! Не могу прочитать строку из файла справочника документов!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника документов!"},
     {IDC_DIRS_CHECK_DOCUMENTS, IDC_DIRS_LABEL_DOCUMENTS, IDC_DIRS_EDIT_DOCUMENTS}},
    {DirectoryKind::Wares, &DirectoryPaths::waresPath, L"_wares.ux7", nullptr, L"Справочник товаров (шапка)",
     L"Товары", kWares, false,
     {L"151", L"Справочник товаров", 23, 33, L"Внимание! Не могу открыть справочник товаров (шапка)!\n",
      L"Ошибка обмена! Ошибка отправлении команды 151!",
      L"Внимание! Не могу прочитать строку из файла справочника товаров (шапка)!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника товаров (шапка)!"},
     {IDC_DIRS_CHECK_WARES, IDC_DIRS_LABEL_WARES, IDC_DIRS_EDIT_WARES}},
    {DirectoryKind::WaresSN, &DirectoryPaths::waresSnPath, L"_waresl2.ux8", nullptr, L"Справочник товаров (детали)",
     L"Товары - S/N", kWaresSN, false,
     {L"161", L"Справочник товаров(детали)", 24, 34, L"Внимание! Не могу открыть справочник товаров (детали)!\n",
      L"Ошибка обмена! Ошибка отправлении команды 161!",
      L"Внимание! Не могу прочитать строку из файла справочника товаров (детали)!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника товаров (детали)!"},
     {IDC_DIRS_CHECK_WARES_SN, IDC_DIRS_LABEL_WARES_SN, IDC_DIRS_EDIT_WARES_SN}},
    {DirectoryKind::DocumentPlan, &DirectoryPaths::documentPlanPath, L"_ndocsplan.ux9", nullptr,
     L"Справочник документов (детали)", L"Документы - план", kDocumentPlan, false,
     {L"171", L"Справочник документов(детали)", 26, 36, L"Внимание! Не могу открыть справочник документов (детали)!\n",
      L"Ошибка обмена! Ошибка отправлении команды 171!",
      L"Внимание! Не могу прочитать строку из файла справочника документов (детали)!\n",
      L"Ошибка обмена! Ошибка в отправлении справочника документов (детали)!"},
     {IDC_DIRS_CHECK_DOCUMENT_PLAN, IDC_DIRS_LABEL_DOCUMENT_PLAN, IDC_DIRS_EDIT_DOCUMENT_PLAN}},
    // Written by the maintenance command, sent with the directories.
    {DirectoryKind::InfoTable, &DirectoryPaths::infoTablePath, nullptr, L"info.txt", nullptr, nullptr, {}, false,
     {L"1F1", L"Справочник info", 59, 40, L"Внимание! Не могу открыть справочник info!\n",
      L"Ошибка обмена! Ошибка отправлении команды 1F1!",
      L"Внимание! Не могу прочитать строку из файла справочника info!\n",
      L"Ошибка обмена! Ошибка в отправлении таблицы информация!"},
     {}},
    // Downloaded from the terminal and only viewed.
    {DirectoryKind::Journal, &DirectoryPaths::journalPath, L"_journal.txt", nullptr, L"Журнал (просмотр)",
     L"Журнал сканирования", kJournal, false, {}, {}},
};

}  // namespace

DirectoryRange Directories()
{
    // A half-open range over the table itself, not a copy. Walking it gives the rows in the order
    // written above, from operations to the journal, so moving a row changes the order for each
    // caller that loops over it.
    return {std::begin(kKinds), std::end(kKinds)};
}

// The result points into the table and must not be freed. It is null for a kind without a row, so
// a new DirectoryKind needs a row above before callers can use what they get for it.
const DirectoryKindInfo* GetDirectoryKindInfo(DirectoryKind kind)
{
    for (const DirectoryKindInfo& info : kKinds) {
        // The first match wins, so a second row for the same kind would never be found here,
        // though Directories() would still list it. With nine rows a plain search is enough, and
        // the rows need not follow the order of the enum.
        if (info.kind == kind)
            return &info;
    }
    return nullptr;
}
