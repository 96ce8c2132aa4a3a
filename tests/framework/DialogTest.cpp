/*
 * Tests modal dialogs and message boxes with real windows. The scripted dialog posts itself a
 * message while it is initialised, and its modal loop then runs the test's lambda, which clicks
 * buttons or posts keys and ends the dialog. After DoModal returns, the test compares the result
 * with what the dialog recorded. The message box tests install a handler for the boxes and take it
 * out again with a null one before they end.
 */
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/MessageMap.h"
#include "framework/SubclassedControl.h"
#include "test_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const UINT kRunScript = WM_APP + 1;
const UINT kPrivateNotice = WM_USER + 11;

// Records the characters that reach the edit control.
class CRecordingEdit : public framework::CSubclassedControl {
public:
    std::wstring typed;

protected:
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&) override
    {
        // Characters are noted but not taken: false lets the edit control insert them too, so its
        // own text can be compared with the record.
        if (message == WM_CHAR)
            typed.push_back(static_cast<wchar_t>(wParam));
        return false;
    }
};

// A dialog that runs a script once its modal loop runs, and records what it sees.
class CScriptedDialog : public framework::CMapped<CScriptedDialog, framework::CDialog> {
public:
    CScriptedDialog() : CMapped(IDD_TEST_DIALOG) {}

    static const framework::CMessageMap<CScriptedDialog>& GetMessageMap()
    {
        using Map = framework::CMessageMap<CScriptedDialog>;
        static const Map map{
            Map::Command(IDC_TEST_FINISH, &CScriptedDialog::OnFinish),
            Map::Commands({IDC_TEST_FIRST, IDC_TEST_SECOND}, &CScriptedDialog::OnNumbered),
            Map::Message(kRunScript, &CScriptedDialog::OnRunScript),
        };
        return map;
    }

    // Returning true stops a message before it is dispatched. Keys are recorded ahead of that
    // decision, so consumed ones are listed as well.
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN)
            preTranslatedKeys.push_back(static_cast<UINT>(msg->wParam));
        if (msg->message == kPrivateNotice) {
            ++privateNotices;
            return true;
        }
        // Only key presses are held back; WM_COMMAND still passes, so a posted button command can
        // end the dialog while consumeKeys is set.
        return consumeKeys && msg->message == WM_KEYDOWN;
    }

    std::function<void(CScriptedDialog&)> script;
    std::vector<UINT> preTranslatedKeys;
    std::vector<UINT> clicked;
    int privateNotices = 0;
    bool consumeKeys = false;
    CRecordingEdit edit;

protected:
    BOOL OnInitDialog() override
    {
        edit.SubclassDlgItem(IDC_TEST_EDIT, m_hWnd);
        // Posted, not sent: a sent message would run the script inside OnInitDialog, before the
        // modal loop has started.
        PostMessage(kRunScript);
        return TRUE;
    }

private:
    void OnFinish() { EndDialog(IDC_TEST_FINISH); }
    void OnNumbered(UINT id) { clicked.push_back(id); }
    LRESULT OnRunScript(WPARAM, LPARAM)
    {
        if (script)
            script(*this);
        return 0;
    }
};

void Click(const framework::CWindow& dialog, int id)
{
    // BM_CLICK is sent, so the button's command has been handled when Click returns, and
    // successive clicks are recorded in call order.
    dialog.SendDlgItemMessage(id, BM_CLICK);
}

// Keys must be posted, because sent messages go straight to the window procedure and bypass the
// loop where pre-translation happens. The lParam 1 is a repeat count of one; 0xC0000001 adds the
// two top bits that mark a key going up.
void PostKey(HWND target, UINT key)
{
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

TEST(ModalDialog, AButtonInTheMessageMapEndsTheDialogWithItsId)
{
    CScriptedDialog dialog;
    dialog.script = [](CScriptedDialog& d) {
        // Second before first, the reverse of their order in the message map, so the recorded ids
        // can only come from the order of the clicks.
        Click(d, IDC_TEST_SECOND);
        Click(d, IDC_TEST_FIRST);
        Click(d, IDC_TEST_FINISH);
    };
    EXPECT_EQ(dialog.DoModal(), IDC_TEST_FINISH);
    EXPECT_THAT(dialog.clicked, ::testing::ElementsAre(IDC_TEST_SECOND, IDC_TEST_FIRST));
    EXPECT_FALSE(dialog.IsWindow());
}

TEST(ModalDialog, OkAndCancelEndTheDialogByDefault)
{
    // The message map names neither button, so the result comes from the base dialog's own
    // handling.
    for (int button : {IDOK, IDCANCEL}) {
        CScriptedDialog dialog;
        dialog.script = [button](CScriptedDialog& d) { Click(d, button); };
        EXPECT_EQ(dialog.DoModal(), button);
    }
}

TEST(ModalDialog, EscapeReachesTheDialogManagerWhenNotPreTranslated)
{
    CScriptedDialog dialog;
    dialog.script = [](CScriptedDialog& d) { PostKey(d.GetDlgItem(IDC_TEST_EDIT), VK_ESCAPE); };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_THAT(dialog.preTranslatedKeys, ::testing::Contains(VK_ESCAPE));
}

TEST(ModalDialog, PreTranslateMessageSeesAndConsumesKeysBeforeTheDialogManager)
{
    CScriptedDialog dialog;
    dialog.consumeKeys = true;
    // An Escape that slipped through would end the dialog with IDCANCEL before the posted command
    // is reached, and the result check would fail.
    dialog.script = [](CScriptedDialog& d) {
        HWND edit = d.GetDlgItem(IDC_TEST_EDIT);
        PostKey(edit, VK_ESCAPE);
        PostKey(edit, VK_RETURN);
        // Runs after the keys above, since posted messages keep their order.
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_FINISH, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDC_TEST_FINISH);
    EXPECT_THAT(dialog.preTranslatedKeys, ::testing::ElementsAre(VK_ESCAPE, VK_RETURN));
}

TEST(ModalDialog, PostedPrivateMessageIsTakenInPreTranslation)
{
    CScriptedDialog dialog;
    dialog.script = [](CScriptedDialog& d) {
        d.PostMessage(kPrivateNotice);
        d.PostMessage(kPrivateNotice);
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_FINISH, BN_CLICKED), 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDC_TEST_FINISH);
    EXPECT_EQ(dialog.privateNotices, 2);
}

TEST(ModalDialog, SubclassedControlSeesItsMessages)
{
    CScriptedDialog dialog;
    dialog.script = [](CScriptedDialog& d) {
        HWND edit = d.GetDlgItem(IDC_TEST_EDIT);
        ::SendMessageW(edit, WM_CHAR, L'Ж', 1);
        ::SendMessageW(edit, WM_CHAR, L'7', 1);
        // Adds the edit's own text after a bar: the record is "Ж7" by then, so "Ж7|Ж7" shows that
        // both the subclass and the control got the characters.
        d.edit.typed += L"|" + d.GetDlgItemText(IDC_TEST_EDIT);
        Click(d, IDC_TEST_FINISH);
    };
    EXPECT_EQ(dialog.DoModal(), IDC_TEST_FINISH);
    EXPECT_EQ(dialog.edit.typed, L"Ж7|Ж7");
}

TEST(MessageBoxSeam, ResponderAnswersInsteadOfTheSystem)
{
    struct Shown {
        std::wstring text, caption;
        UINT flags;
    };
    std::vector<Shown> shown;
    // The responder holds references to locals of this test, so it is removed before they go. The
    // check ahead of the removal is an EXPECT, which carries on after a failure.
    framework::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
        shown.push_back({text, caption, flags});
        return IDNO;
    });

    CScriptedDialog dialog;
    int answer = 0;
    dialog.script = [&](CScriptedDialog& d) {
        answer = framework::ShowMessageBox(nullptr, L"Выйти?", L"Dravlink", MB_YESNO | MB_ICONQUESTION);
        Click(d, IDC_TEST_FINISH);
    };
    EXPECT_EQ(dialog.DoModal(), IDC_TEST_FINISH);
    framework::SetMessageBoxResponder(nullptr);

    EXPECT_EQ(answer, IDNO);
    // ASSERT leaves the test here on a wrong count, since shown[0] must exist for the checks
    // below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"Выйти?");
    EXPECT_EQ(shown[0].caption, L"Dravlink");
    EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

// A box that reaches the screen (this test runs on a desktop) is closed by Escape after
// a while, so that a routing fault fails the test instead of holding it.
class CBoxOnScreenWatch {
public:
    explicit CBoxOnScreenWatch(const wchar_t* caption)
        : m_thread([this, caption] {
              // At most 300 rounds of 10 ms, about three seconds, so the thread ends even if
              // nobody calls Stop.
              for (int i = 0; i < 300 && !m_done; ++i) {
                  if (HWND box = ::FindWindowW(L"#32770", caption)) {
                      m_seen = true;
                      ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
                  }
                  ::Sleep(10);
              }
          })
    {
    }
    ~CBoxOnScreenWatch() { Stop(); }
    // Joins before reading m_seen, so the answer is final. A second call, such as the
    // destructor's, finds nothing to join and returns the same answer.
    bool Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_seen{false};
    // Declared last: members are initialised in this order, and the thread reads both flags as
    // soon as it starts.
    std::thread m_thread;
};

TEST(MessageBoxSeam, AnUnattendedRunHandsEveryBoxButARequestedOneToItsSinkWithTheAnswerOfNobody)
{
    struct Case {
        UINT flags;
        int answer;
    };
    // The expected answer is the one that declines: MB_YESNO gives IDNO, but MB_YESNOCANCEL gives
    // IDCANCEL. MB_OK has only IDOK to give.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    std::vector<std::wstring> sunk;
    framework::SendMessageBoxesTo(
        [&](const std::wstring& text, const std::wstring& caption) { sunk.push_back(caption + L"|" + text); });
    for (const Case& c : cases) {
        CBoxOnScreenWatch watch(L"Ошибка!");
        EXPECT_EQ(framework::ShowMessageBox(nullptr, L"Файл не найден", L"Ошибка!", c.flags), c.answer) << c.flags;
        EXPECT_FALSE(watch.Stop()) << "a box reached the screen, flags " << c.flags;
    }
    // Six cases must leave six equal entries, so each box reached the sink exactly once.
    EXPECT_EQ(sunk, std::vector<std::wstring>(std::size(cases), L"Ошибка!|Файл не найден"));

    CBoxOnScreenWatch watch(L"Справка");
    // The sink is still installed here, yet this box must appear. The call blocks until the watch
    // thread closes the box, and the unchanged count below shows that the sink did not get it.
    framework::ShowRequestedMessageBox(nullptr, L"/h", L"Справка", MB_OK);
    EXPECT_TRUE(watch.Stop()) << "the requested box was not shown";
    framework::SendMessageBoxesTo(nullptr);
    EXPECT_EQ(sunk.size(), std::size(cases));
}

}  // namespace
