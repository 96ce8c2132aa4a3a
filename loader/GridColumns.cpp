#include "GridColumns.h"

namespace {

const bool kRight = true;
const bool kLeft = false;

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
const GridColumn kJournalWithId[] = {{L"id", 9.0, 0, kLeft, kLeft}, {L"Штрихкод", 6.0, 0, kLeft, kLeft}};
const GridColumn kJournalWithoutId[] = {{L"Штрихкод", 6.3, 0, kLeft, kLeft}};
const GridColumn kJournalRest[] = {
    {L"Кол-во", 15.2, 0, kRight, kRight},     {L"Операция", 7.9, 0, kLeft, kLeft}, {L"Исполнитель", 9.4, 0, kLeft, kLeft},
    {L"Адрес", 9.4, 0, kLeft, kLeft},       {L"Документ", 9.4, 0, kLeft, kLeft}, {L"Товар", 7.5, 0, kLeft, kLeft},
    {L"Дата/время", 5.0, 0, kLeft, kLeft}, {L"Спец. поле", 5.0, 0, kLeft, kLeft},
};

template <size_t N>
void Append(std::vector<GridColumn>& columns, const GridColumn (&table)[N])
{
    columns.insert(columns.end(), table, table + N);
}

}  // namespace

std::vector<GridColumn> GridColumnsOf(DirectoryKind kind, bool journalId)
{
    std::vector<GridColumn> columns;
    switch (kind) {
    case DirectoryKind::Operations: Append(columns, kOperations); break;
    case DirectoryKind::Employees: Append(columns, kEmployees); break;
    case DirectoryKind::Addresses: Append(columns, kAddresses); break;
    case DirectoryKind::Documents: Append(columns, kDocuments); break;
    case DirectoryKind::Wares: Append(columns, kWares); break;
    case DirectoryKind::WaresSN: Append(columns, kWaresSN); break;
    case DirectoryKind::DocumentPlan: Append(columns, kDocumentPlan); break;
    case DirectoryKind::Journal:
        if (journalId)
            Append(columns, kJournalWithId);
        else
            Append(columns, kJournalWithoutId);
        Append(columns, kJournalRest);
        break;
    }
    return columns;
}

GridColumn SurplusColumn()
{
    return {L"", 0, 100, kLeft, kLeft};
}

std::wstring SurplusHeading(int column)
{
    return L"Поле #" + std::to_wstring(column);
}

int ColumnWidth(const GridColumn& column, int gridWidth)
{
    return column.divisor > 0 ? static_cast<int>(gridWidth / column.divisor) : column.fixedPixels;
}
