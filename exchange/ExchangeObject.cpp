/*
 * Supplies the shared observer that hears nothing, and passes an exchange's errors and warnings,
 * under its caption, to the observer it has.
 */
#include "ExchangeObject.h"

#include "exchange/ExchangeCodes.h"

#include <windows.h>

namespace {

class CSilence : public IExchangeObserver {
public:
    bool Watching() const override { return false; }
    bool ShowsProgress() const override { return false; }
};

}  // namespace

const wchar_t kStoppedByOperatorText[] = L"Обмен остановлен оператором!";

IExchangeObserver& SilentObserver()
{
    // Built on first use, so an exchange constructed during static initialization gets a live
    // observer too.
    static CSilence silence;
    return silence;
}

void CExchangeObject::ShowError(const std::wstring& text) const
{
    m_observer->Message(text, m_caption, MB_OK | MB_ICONERROR);
}

void CExchangeObject::ShowWarning(const std::wstring& text) const
{
    m_observer->Message(text, m_caption, MB_OK | MB_ICONWARNING);
}
