#include "platform/framework/cdialog.h"

#include "platform/framework/core/dialog_units.h"
#include "platform/framework/core/help_location.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/data_exchange_failure.h"
#include "platform/framework/dialog_button.h"
#include "platform/framework/dialog_font.h"
#include "platform/framework/dialog_window.h"
#include "platform/framework/exception_report.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kelvara::framework {
namespace {

// Dialogs whose DoModal is running, innermost last.
std::vector<CDialog*>& modalDialogs() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

QRect toQRect(const DialogRect& r) {
    return {r.x, r.y, r.width, r.height};
}

std::unique_ptr<QWidget> makeControl(const ControlTemplate& control, QWidget* parent) {
    const QString text =
        QString::fromUtf8(control.text.data(), static_cast<qsizetype>(control.text.size()));
    switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::MenuButton:
        case ControlKind::DefaultPushButton: {
            auto button = std::make_unique<DialogButton>(text, parent);
            button->setAutoDefault(true);
            button->setDefault(control.kind == ControlKind::DefaultPushButton);
            return button;
        }
        case ControlKind::Edit: {
            auto edit = std::make_unique<QLineEdit>(parent);
            edit->setMaxLength(32767);
            return edit;
        }
        case ControlKind::Static: {
            auto label = std::make_unique<QLabel>(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(control.wordWrap);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::StaticIcon: {
            auto label = std::make_unique<QLabel>(parent);
            label->setPixmap(loadIcon(control.iconId).pixmap(32, 32));
            return label;
        }
        case ControlKind::GroupBox: {
            auto group = std::make_unique<QGroupBox>(text, parent);
            group->setFocusPolicy(Qt::NoFocus);
            // The frame's top edge runs through the middle of the title, so
            // that controls placed inside it in dialog units clear the line.
            group->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: "
                "0.5em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                " left: 6px; padding: 0 2px; background-color: palette(window); }"));
            return group;
        }
        case ControlKind::ProgressBar: {
            auto bar = std::make_unique<QProgressBar>(parent);
            bar->setTextVisible(false);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setRange(0, 1);
            bar->setValue(0);
            return bar;
        }
        case ControlKind::ComboBox: {
            auto combo = std::make_unique<QComboBox>(parent);
            combo->setEditable(false);
            return combo;
        }
        case ControlKind::ListBox: {
            auto list = std::make_unique<QListWidget>(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setUniformItemSizes(true);
            return list;
        }
        case ControlKind::ButtonBox: {
            auto box = std::make_unique<QDialogButtonBox>(Qt::Horizontal, parent);
            // Its buttons are the dialog's own, clicked as commands; the box
            // only places them.
            box->setCenterButtons(false);
            return box;
        }
    }
    return nullptr;
}

// A resizable dialog's controls in rows, from the top in template order; a
// control marked besidePrevious goes on the row of the one before it. The
// margins and the spacing are those the templates leave, in dialog units.
void layOutInRows(QWidget& window, std::span<const ControlTemplate> controls,
                  const std::vector<std::unique_ptr<QWidget>>& widgets, DialogBaseUnits base) {
    const DialogRect margin = dialogToPixels({0, 0, 7, 7}, base);
    const DialogRect spacing = dialogToPixels({0, 0, 4, 3}, base);
    auto* column = new QVBoxLayout(&window);  // owned by the window
    // The window keeps its least size itself (DialogWindow::fitMinimumToText).
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(margin.width, margin.height, margin.width, margin.height);
    column->setSpacing(spacing.height);
    QHBoxLayout* row = nullptr;
    QWidget* rowStart = nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& control = controls[i];
        if (control.inButtonBox)
            continue;  // placed by its box
        QWidget* widget = widgets[i].get();
        // A button keeps the width its rect gives its text.
        if (qobject_cast<QPushButton*>(widget) && control.rect.width > 0)
            widget->setMinimumWidth(dialogToPixels(control.rect, base).width);
        if (control.besidePrevious && row) {
            // A label that starts the row reads level with its control.
            if (auto* label = qobject_cast<QLabel*>(rowStart))
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row->addWidget(widget, control.stretch);
            continue;
        }
        rowStart = widget;
        row = new QHBoxLayout;
        row->setSpacing(spacing.width);
        row->addWidget(widget);
        column->addLayout(row, control.stretch);
    }
}

// The template's size, where the screen has room for it with the window's
// frame; never below what the controls need.
QSize openingSize(const QWidget& window, QSize wanted) {
    if (const QScreen* screen = window.screen()) {
        // The frame is not known before the window is shown: a title bar
        // and borders of a common size.
        const int title = window.fontMetrics().height() * 2;
        const QSize room = screen->availableGeometry().size() - QSize(title / 2, title);
        wanted = wanted.boundedTo(room);
    }
    return wanted.expandedTo(window.minimumSize());
}

// The entries of a window menu or a button's menu as Qt shows them; each
// action carries its command.
void fillMenu(QMenu& menu, const std::vector<CMenu::Item>& items) {
    for (const CMenu::Item& item : items) {
        if (item.separator)
            menu.addSeparator();
        else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

// Qt hands a queued call to the dialogs' thread under a lock of its own,
// which ThreadSanitizer cannot see (Qt is not built with it): it took the
// call's state, written on the posting thread, for a race with the dialogs'
// thread that runs it. Posting under this lock, and taking it before the
// call reads its state, puts the hand-off where the race detector sees it.
std::mutex& handOffLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* parent)
    : m_template(dialogTemplate), m_parent(parent) {}

CDialog::~CDialog() = default;

CDialog* CDialog::activeModalDialog() {
    return modalDialogs().empty() ? nullptr : modalDialogs().back();
}

QWidget* CDialog::ownerWidget() const {
    if (m_parent)
        return m_parent->GetSafeHwnd();
    // With no parent given, a dialog is owned by the application's main
    // window, unless it is the main window itself.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd != this)
        return app->m_pMainWnd->GetSafeHwnd();
    return nullptr;
}

void CDialog::createWindow(QWidget* owner) {
    m_window = std::make_unique<DialogWindow>(*this, owner);
    QDialog& window = *m_window;
    Qt::WindowFlags flags = m_template.applicationWindow ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
             Qt::WindowCloseButtonHint;
    if (!m_template.resizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    window.setWindowFlags(flags);
    window.setWindowTitle(QString::fromUtf8(m_template.caption.data(),
                                            static_cast<qsizetype>(m_template.caption.size())));
    window.setFont(dialogFont());
    if (owner)
        window.setWindowModality(Qt::ApplicationModal);

    const DialogBaseUnits base = dialogBaseUnits(window.font());
    const DialogRect client = dialogToPixels({0, 0, m_template.width, m_template.height}, base);
    if (!m_template.resizable)
        window.setFixedSize(client.width, client.height);

    // Template order is the tab order (creation order in Qt) and the
    // stacking order, the first control on top. A label with an access key
    // hands the focus to the control after it.
    QLabel* labelWaitingForBuddy = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    for (const ControlTemplate& control : m_template.controls) {
        std::unique_ptr<QWidget> widget = makeControl(control, &window);
        widget->setGeometry(toQRect(dialogToPixels(control.rect, base)));
        if (auto* box = qobject_cast<QDialogButtonBox*>(widget.get()))
            buttonBox = box;
        if (control.inButtonBox && buttonBox) {
            const QDialogButtonBox::ButtonRole role =
                control.id == IDOK       ? QDialogButtonBox::AcceptRole
                : control.id == IDCANCEL ? QDialogButtonBox::RejectRole
                                         : QDialogButtonBox::ActionRole;
            buttonBox->addButton(static_cast<QPushButton*>(widget.get()), role);
        }
        if (control.kind == ControlKind::StaticIcon)
            widget->resize(widget->sizeHint());
        if (control.id != kNoControlId)
            m_controls[control.id] = widget.get();
        if (labelWaitingForBuddy) {
            labelWaitingForBuddy->setBuddy(widget.get());
            labelWaitingForBuddy = nullptr;
        }
        if (control.kind == ControlKind::Static && control.text.find('&') != std::string_view::npos)
            labelWaitingForBuddy = static_cast<QLabel*>(widget.get());
        connectNotifications(*widget, control.id);
        m_window->watchKeys(*widget);
        m_window->controls.push_back(std::move(widget));
    }
    for (auto& widget : m_window->controls) widget->lower();
    if (m_template.resizable) {
        layOutInRows(window, m_template.controls, m_window->controls, base);
        m_window->fitMinimumToText();
        window.resize(openingSize(window, {client.width, client.height}));
    }

    m_systemMenu.clear();
    m_systemMenu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    Attach(m_window.get());
}

// Clicks arrive as commands, a choice the user makes in a list as
// OnSelectionChange; each as a click does (exceptions reported).
void CDialog::connectNotifications(QWidget& widget, int id) {
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        const auto command = static_cast<unsigned>(id);
        QObject::connect(button, &QPushButton::clicked, button,
                         [this, command] { SendCommand(command); });
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        QObject::connect(combo, &QComboBox::activated, combo,
                         [this, id] { runGuarded([this, id] { OnSelectionChange(id); }); });
    } else if (auto* list = qobject_cast<QListWidget*>(&widget)) {
        QObject::connect(list, &QListWidget::currentRowChanged, list,
                         [this, id] { runGuarded([this, id] { OnSelectionChange(id); }); });
    }
}

void CDialog::OnSelectionChange(int) {}

void CDialog::destroyWindow() {
    m_controls.clear();
    m_window.reset();
}

std::intptr_t CDialog::DoModal() {
    createWindow(ownerWidget());
    m_ended = false;
    m_result = -1;
    modalDialogs().push_back(this);

    const bool focusFirst = OnInitDialog();
    if (!m_ended) {
        m_window->show();
        if (focusFirst)
            focusFirstTabStop();
        QEventLoop loop;
        m_loop = &loop;
        // Ends on EndDialog, or on a quit request for the application.
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }

    modalDialogs().erase(std::find(modalDialogs().begin(), modalDialogs().end(), this));
    destroyWindow();
    return m_result;
}

void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (m_window)
        m_window->hide();
    if (m_loop)
        m_loop->exit(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnSysCommand(unsigned id, long) {
    if ((id & 0xFFF0) == SC_CLOSE)
        SendCommand(IDCANCEL);
}

bool CDialog::OnCommand(unsigned id) {
    switch (id) {
        case IDOK:
            OnOK();
            return true;
        case IDCANCEL:
            OnCancel();
            return true;
        case ID_HELP:
            if (CWinApp* app = AfxGetApp())
                app->OnHelp();
            return true;
        default:
            return false;
    }
}

void CDialog::SendCommand(unsigned id) {
    runGuarded([this, id] { OnCommand(id); });
}

std::function<void()> CDialog::CommandFromAnyThread(unsigned id) {
    std::weak_ptr<int> alive = m_alive;
    return [this, id, alive] {
        // The application outlives every dialog; its thread is the dialogs'.
        std::lock_guard posting(handOffLock());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, id, alive] {
                { std::lock_guard taken(handOffLock()); }
                if (alive.lock() && m_window)
                    SendCommand(id);
            },
            Qt::QueuedConnection);
    };
}

void CDialog::SendSysCommand(unsigned id) {
    runGuarded([this, id] { OnSysCommand(id, 0); });
}

CMenu* CDialog::GetSystemMenu(bool revert) {
    if (revert) {
        m_systemMenu.clear();
        m_systemMenu.AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    }
    return &m_systemMenu;
}

QWidget* CDialog::GetDlgItem(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CDialog::SetIcon(const QIcon& icon, bool) {
    // One icon serves as both the large and the small one.
    if (m_window)
        m_window->setWindowIcon(icon);
}

unsigned CDialog::helpContext() const {
    return kHelpDialogBase + m_template.id;
}

void CDialog::focusFirstTabStop() {
    for (auto& widget : m_window->controls) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CDialog::showSystemMenu(const QPoint& globalPos) {
    if (!m_window)
        return;
    QMenu menu(m_window.get());
    fillMenu(menu, m_systemMenu.items());
    if (QAction* chosen = menu.exec(globalPos))
        SendSysCommand(chosen->data().toUInt());
}

void CDialog::SetButtonMenu(int id, std::function<std::vector<CMenu::Item>()> entries) {
    auto* button = qobject_cast<QPushButton*>(GetDlgItem(id));
    if (!button)
        return;
    // Owned by the button, as Qt's children are: it goes with the window.
    auto* menu = new QMenu(button);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, entries = std::move(entries)] {
        menu->clear();
        fillMenu(*menu, entries());
    });
    // Queued: the command (a dialog of its own, a whole send) runs once the
    // menu has closed and the button has let go, not inside the menu's loop.
    QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* chosen) {
        const unsigned command = chosen->data().toUInt();
        QMetaObject::invokeMethod(
            m_window.get(), [this, command] { SendSysCommand(command); }, Qt::QueuedConnection);
    });
    button->setMenu(menu);
}

void CDialog::IgnoreEnterKey(bool ignore) {
    if (m_window)
        m_window->enterIgnored = ignore;
}

}  // namespace kelvara::framework
