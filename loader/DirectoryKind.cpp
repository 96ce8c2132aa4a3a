/*
 * Holds the fixed properties of the directory kinds in one table and finds an entry by its kind.
 */
#include "DirectoryKind.h"

namespace {

// A kind added to the enum needs an entry here, or the lookup returns null for it.
const DirectoryKindInfo kKinds[] = {
    {DirectoryKind::Operations, L"_opers.ux3", L"Справочник операций", L"Операции", 6, true},
    {DirectoryKind::Employees, L"_authors.ux4", L"Справочник исполнителей", L"Исполнители", 3, true},
    {DirectoryKind::Addresses, L"_address.ux5", L"Справочник адресов", L"Адреса", 3, true},
    {DirectoryKind::Documents, L"_ndocs.ux6", L"Справочник документов", L"Документы", 4, true},
    {DirectoryKind::Wares, L"_wares.ux7", L"Справочник товаров (шапка)", L"Товары", 4, false},
    {DirectoryKind::WaresSN, L"_waresl2.ux8", L"Справочник товаров (детали)", L"Товары - S/N", 4, false},
    {DirectoryKind::DocumentPlan, L"_ndocsplan.ux9", L"Справочник документов (детали)", L"Документы - план", 5, false},
    {DirectoryKind::Journal, L"_journal.txt", L"Журнал (просмотр)", L"Журнал сканирования", 9, false},
};

}  // namespace

const DirectoryKindInfo* GetDirectoryKindInfo(DirectoryKind kind)
{
    // Entries are matched by kind, not used as an index: the journal is number 10 but stands at
    // index 7.
    for (const DirectoryKindInfo& info : kKinds) {
        if (info.kind == kind)
            return &info;
    }
    return nullptr;
}
