#include "ExchangeObject.h"

#include <windows.h>

namespace {

class Silence : public ExchangeObserver {
public:
    bool Watching() const override { return false; }
};

}  // namespace

ExchangeObserver& SilentObserver()
{
    static Silence silence;
    return silence;
}

void ExchangeObject::ShowError(const std::wstring& text) const
{
    m_observer->Message(text, m_caption, MB_OK | MB_ICONERROR);
}

void ExchangeObject::ShowWarning(const std::wstring& text) const
{
    m_observer->Message(text, m_caption, MB_OK | MB_ICONWARNING);
}
