/*
 * Lets tests call the component through its COM interface with no registry involved. The fixture
 * loads the DLL, fetches its two exports, gets an ITelecom from the class factory and wraps the
 * calls so that they return the result value. AnswerTable supplies the other side: a responder
 * that LoopbackPeer can use to answer request lines under the SEQ they came with. Bstr carries the
 * texts between the two worlds and frees them.
 */
#pragma once
// telecom.dll loaded directly, without registration, for the component's tests: the
// fixture with a fresh instance, and a terminal played by a table of answers.
#include "contract/ITelecom.h"
#include "contract/TelecomIds.h"

#include "LinkFrame.h"
#include "LoopbackPeer.h"
#include "Programs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace component_test {

// A line without a space comes back whole, since substr takes npos as "to the end".
inline std::string SeqOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

// Without a space npos + 1 wraps to 0, so the line comes back whole here too.
inline std::string WithoutSeq(const std::string& line)
{
    return line.substr(line.find(' ') + 1);
}

// A PING that offers version 2 or more ("PING 2", "PING 3").
inline bool IsOffer(const std::string& request)
{
    return request.rfind("PING ", 0) == 0 && OfferedVersion(request.substr(5)) >= 2;
}

// A terminal of protocol version 1 or 2 that answers by the request without its SEQ;
// requests not in the table get nothing. Like every terminal it ignores what PING
// carries, except that a version 2 terminal answers an offer of 2 or more with "PONG 2".
inline LoopbackPeer::Responder AnswerTable(std::map<std::string, std::string> answers, int version = 1)
{
    // The table is captured by copy, so the responder does not depend on the caller's argument
    // staying alive.
    return [answers, version](const std::string& line) -> std::optional<std::string> {
        std::string request = WithoutSeq(line);
        // Must be asked before the next step cuts the request down to "PING" and the offered
        // number is gone.
        const bool offered = IsOffer(request);
        if (request.rfind("PING", 0) == 0)
            request = "PING";
        const auto answer = answers.find(request);
        if (answer == answers.end())
            return std::string();
        // "1 PING 3" is answered with "1 PONG 2" by version 2 and with "1 PONG" by version 1. A
        // table that answers PING with something else is sent unchanged.
        const bool agreed = offered && version >= 2 && answer->second == "PONG";
        return SeqOf(line) + " " + answer->second + (agreed ? " 2" : "") + "\n";
    };
}

// Owns one BSTR; a null one is fine, as SysFreeString ignores it.
class Bstr {
public:
    explicit Bstr(const wchar_t* text = nullptr) : m_text(text ? ::SysAllocString(text) : nullptr) {}
    ~Bstr() { ::SysFreeString(m_text); }
    BSTR Get() const { return m_text; }
    // Frees the old text first, because a COM out argument is overwritten without being freed;
    // that lets one Bstr serve several calls. The reset to null keeps the destructor from freeing
    // the old text twice when the call writes nothing.
    BSTR* Out()
    {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    // A null BSTR reads as "(null)", so tests can tell it from an empty text. The stored length
    // keeps embedded zero characters.
    std::wstring Text() const { return m_text ? std::wstring(m_text, ::SysStringLen(m_text)) : L"(null)"; }

private:
    BSTR m_text;
};

class Component : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // TearDown runs even when an ASSERT ends SetUp early, so the members it checks have to
        // stay null until they are really set.
        m_module = ::LoadLibraryW(Path().c_str());
        ASSERT_TRUE(m_module) << "telecom.dll in the program folder";
        getClassObject = Export<decltype(getClassObject)>("DllGetClassObject");
        canUnloadNow = Export<decltype(canUnloadNow)>("DllCanUnloadNow");
        ASSERT_TRUE(getClassObject && canUnloadNow);
        telecom = Create();
        ASSERT_TRUE(telecom);
    }

    void TearDown() override
    {
        // The object goes before the library, since Release runs code inside the DLL, and COM is
        // closed last.
        if (telecom)
            telecom->Release();
        if (m_module)
            ::FreeLibrary(m_module);
        ::CoUninitialize();
    }

    static std::wstring Path() { return testing_support::ProgramFolder() + L"telecom.dll"; }

    template <typename Function>
    Function Export(const char* name) const
    {
        // The step through a plain void function pointer avoids compiler warnings about casting
        // between unlike function types.
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(m_module, name)));
    }

    // The caller owns the returned reference. It is null when the factory or the object cannot be
    // had.
    ITelecom* Create()
    {
        IClassFactory* factory = nullptr;
        if (FAILED(getClassObject(CLSID_TelecomX2, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
            return nullptr;
        ITelecom* created = nullptr;
        factory->CreateInstance(nullptr, IID_ITelecom, reinterpret_cast<void**>(&created));
        factory->Release();
        return created;
    }

    // Like the wrappers below, it starts from -1 and ignores the HRESULT: a call that never writes
    // its result shows up as -1, which is neither success (1) nor failure (0).
    long Open(const std::wstring& port)
    {
        Bstr text(port.c_str());
        long result = -1;
        telecom->OpenPort(text.Get(), &result);
        return result;
    }

    long Command(const wchar_t* command)
    {
        Bstr text(command);
        long result = -1;
        telecom->SendCommand(text.Get(), &result);
        return result;
    }

    long Data(const std::wstring& data)
    {
        Bstr text(data.c_str());
        long result = -1;
        telecom->SendData(text.Get(), &result);
        return result;
    }

    long End()
    {
        long result = -1;
        telecom->EndData(&result);
        return result;
    }

    // The text is copied before the Bstr frees it; reply becomes "(null)" if the call handed out
    // no string.
    long Receive(std::wstring& reply)
    {
        Bstr text;
        long result = -1;
        telecom->Receive(text.Out(), &result);
        reply = text.Text();
        return result;
    }

    long Ready(long timeoutMs = 3000)
    {
        long result = -1;
        telecom->WaitReady(timeoutMs, &result);
        return result;
    }

    long Close()
    {
        long result = -1;
        telecom->ClosePort(&result);
        return result;
    }

    std::wstring ProtocolVersion()
    {
        Bstr version;
        telecom->GetProtocolVersion(version.Out());
        return version.Text();
    }

    HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
    ITelecom* telecom = nullptr;

private:
    HMODULE m_module = nullptr;
};

}  // namespace component_test
