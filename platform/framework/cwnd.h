// Thin wrappers over Qt widgets in the shape the dialogs are written in:
// a window that may or may not be attached, buttons, and the window menu.
#pragma once

#include "platform/framework/core/afx_constants.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace kelvara::framework {

struct MessageBoxRequest;

// Text of any control the templates create (labels, edits, buttons, group
// boxes) or the caption of a window; UTF-8 on our side.
std::string controlText(const QWidget* widget);
void setControlText(QWidget* widget, const std::string& text);

// Paints a visible widget now rather than at the next pass of the event
// loop, for callers that change it and then block the thread.
void paintNow(QWidget* widget);

class CWnd {
  public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The widget, or null when not attached or already destroyed.
    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    bool IsAttached() const { return !m_hWnd.isNull(); }
    void Attach(QWidget* widget) { m_hWnd = widget; }

    // A change is painted at once (see paintNow).
    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    void SetFocus();
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    // A box modal to this window, its buttons and icon from the type, with
    // `detail` under the text; returns the button pressed (IDOK, IDCANCEL).
    int MessageBox(const std::string& text, const std::string& caption, unsigned type = MB_OK,
                   const std::string& detail = {});
    // The same for a box the type cannot describe (its own button text, a
    // technical detail); the request's owner is this window.
    int MessageBox(MessageBoxRequest request);

  protected:
    // Guarded: Qt clears it when the widget goes away with its window.
    QPointer<QWidget> m_hWnd;
};

class CButton : public CWnd {};

// The window menu's entries; the dialog shows them as its context menu.
class CMenu {
  public:
    struct Item {
        unsigned id = 0;
        std::string text;
        bool separator = false;
        bool grayed = false;   // shown, but cannot be chosen
        bool checked = false;  // shown with a check mark
    };

    void AppendMenu(unsigned flags, unsigned id = 0, std::string_view text = {});
    // MF_GRAYED or MF_ENABLED for the entry of that command.
    void EnableMenuItem(unsigned id, unsigned flags);
    // MF_CHECKED or MF_UNCHECKED for the entry of that command.
    void CheckMenuItem(unsigned id, unsigned flags);
    const std::vector<Item>& items() const { return m_items; }
    void clear() { m_items.clear(); }

  private:
    std::vector<Item> m_items;
};

}  // namespace kelvara::framework
