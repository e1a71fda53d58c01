// A modal dialog built from a template: DoModal creates the window, runs
// OnInitDialog and a modal loop until EndDialog, then hides and destroys the
// window. Buttons, keys and the window menu arrive as commands (OnCommand,
// OnSysCommand); an exception that leaves one of them is reported by the
// framework and the dialog goes on.
#pragma once

#include "platform/framework/core/dialog_template.h"
#include "platform/framework/cwnd.h"

#include <QIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEventLoop;
class QPoint;

namespace kelvara::framework {

class CDataExchange;
class DialogWindow;

class CDialog : public CWnd {
  public:
    explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // IDOK or IDCANCEL as given to EndDialog; -1 when a quit request ended
    // the modal loop.
    virtual std::intptr_t DoModal();

    // Hides the window at once; the modal loop ends once the handler that
    // called this (and anything it runs) has returned.
    void EndDialog(int result);

    // true: store and validate every field; false: show the members.
    bool UpdateData(bool saveAndValidate = true);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // The window menu's commands; the default handles Close as IDCANCEL.
    virtual void OnSysCommand(unsigned id, long lParam);

    // Delivers a command or window-menu command the way a click does: any
    // file error or allocation failure that leaves the handler is reported.
    void SendCommand(unsigned id);
    void SendSysCommand(unsigned id);

    // A function that any thread may call: the command `id` then reaches the
    // dialog later, on its own thread, as SendCommand delivers it, while its
    // window is open; once the window or the dialog is gone, nothing.
    std::function<void()> CommandFromAnyThread(unsigned id);

    CMenu* GetSystemMenu(bool revert);
    QWidget* GetDlgItem(int id) const;
    void SetIcon(const QIcon& icon, bool bigIcon);

    const DialogTemplate& dialogTemplate() const { return m_template; }
    unsigned helpContext() const;
    bool isModalLoopRunning() const { return m_loop != nullptr; }

    // The innermost dialog whose DoModal is running, or null.
    static CDialog* activeModalDialog();

    // Shows the window menu at a screen position (right click on the dialog).
    void showSystemMenu(const QPoint& globalPos);

    // The menu button `id` opens a menu of `entries()`, asked for each time
    // it opens (so that greyed entries are as they are then); a chosen entry
    // arrives as the window menu's do, at OnSysCommand.
    void SetButtonMenu(int id, std::function<std::vector<CMenu::Item>()> entries);

    // While true, Enter and Return do nothing in the dialog (a run is going,
    // and neither its default button nor a focused one may act on them).
    void IgnoreEnterKey(bool ignore);

  protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // true when handled; CDialog handles IDOK, IDCANCEL and ID_HELP.
    virtual bool OnCommand(unsigned id);
    // The user chose another entry of the list or drop-down list `id`.
    virtual void OnSelectionChange(int id);

  private:
    void createWindow(QWidget* owner);
    void connectNotifications(QWidget& widget, int id);
    void destroyWindow();
    QWidget* ownerWidget() const;
    void focusFirstTabStop();

    const DialogTemplate& m_template;
    CWnd* m_parent;
    std::unique_ptr<DialogWindow> m_window;
    std::map<int, QWidget*> m_controls;  // owned by m_window
    CMenu m_systemMenu;
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
    int m_result = -1;
    // Held while the dialog lives; a command posted from another thread
    // finds it gone once the dialog is.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace kelvara::framework
