// Helpers for driving the real dialogs on the offscreen platform: message
// boxes are recorded instead of shown, modal boxes that do open (About) are
// closed by a key as soon as they are up, and a dialog runs modally while a
// script acts on it from inside its loop.
#pragma once

#include "app/retrieval_app.h"
#include "platform/framework/afx_constants.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/message_box.h"
#include "res/resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::testing {

// Settings go to a folder of the test's own, empty at the start, instead of
// the user's configuration.
class SettingsSandbox {
  public:
    SettingsSandbox() {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_folder.path());
    }
    QString folder() const { return m_folder.path(); }

  private:
    QTemporaryDir m_folder;
};

// Records every box; a question (OK and Cancel) is answered with `answer`.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder()
        : m_previous(
              framework::setMessageBoxHandler([this](const framework::MessageBoxRequest& request) {
                  boxes.push_back(request);
                  return answer;
              })) {}
    ~MessageBoxRecorder() { framework::setMessageBoxHandler(std::move(m_previous)); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const auto& box : boxes) result.push_back(box.text);
        return result;
    }

    std::vector<framework::MessageBoxRequest> boxes;
    int answer = framework::IDOK;

  private:
    framework::MessageBoxHandler m_previous;
};

// Closes every modal dialog that comes up, by a key, after `inspect` has had
// a look at it.
class ModalCloser {
  public:
    explicit ModalCloser(Qt::Key key = Qt::Key_Return) : m_key(key) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    std::function<void(QWidget&)> inspect;
    std::vector<std::string> titles;

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        titles.push_back(modal->windowTitle().toStdString());
        if (inspect)
            inspect(*modal);
        QTest::keyClick(modal, m_key);
    }

    Qt::Key m_key;
    QTimer m_timer;
};

// Answers the file chooser once it is up, as a user picking several files
// in its name field would; an empty list cancels it. Notes where it opened.
class FileChooserAnswer {
  public:
    explicit FileChooserAnswer(std::vector<std::string> files) : m_files(std::move(files)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    QString openedAt;
    QString title;
    int shown = 0;

  private:
    void poll() {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        ++shown;
        openedAt = chooser->directory().absolutePath();
        title = chooser->windowTitle();
        if (m_files.empty()) {
            chooser->reject();
            return;
        }
        QString names;
        for (const std::string& file : m_files)
            names += QStringLiteral("\"%1\" ").arg(QString::fromStdString(file));
        chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names);
        static_cast<QDialog*>(chooser)->accept();  // the chooser's own accept
    }
    std::vector<std::string> m_files;
    QTimer m_timer;
};

// Stops or ends the main dialog one of the ways a user can, by name: "stop"
// and "exit" click the buttons, "alt+s" types Stop's access key, "escape"
// the key, "close box" closes the window as its frame's box does, "menu"
// chooses the window menu's Close.
inline void stopOrEndBy(framework::CDialog& dialog, const QString& how) {
    QWidget* window = dialog.GetSafeHwnd();
    const auto click = [&](int id) {
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click();
    };
    if (how == "stop")
        click(IDC_STOP);
    else if (how == "exit")
        click(framework::IDOK);
    else if (how == "alt+s")
        QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    else if (how == "escape")
        QTest::keyClick(window, Qt::Key_Escape);
    else if (how == "close box")
        window->close();
    else if (how == "menu")
        dialog.SendSysCommand(framework::SC_CLOSE);
    else
        QFAIL(qPrintable("no such way: " + how));
}

// Runs the dialog modally as the application's main window; `script` runs
// once the loop is going. A dialog still open after `script` and a grace
// period is cancelled, so that a fault cannot hang the test.
inline std::intptr_t runModal(framework::CDialog& dialog, const std::function<void()>& script,
                              int graceMs = 5000) {
    theApp.m_pMainWnd = &dialog;
    QTimer::singleShot(0, [&] {
        script();
        // Tied to the window: the timer goes when the window does.
        if (QWidget* window = dialog.GetSafeHwnd(); window && dialog.isModalLoopRunning())
            QTimer::singleShot(graceMs, window, [&] { dialog.EndDialog(-99); });
    });
    const auto result = dialog.DoModal();
    theApp.m_pMainWnd = nullptr;
    return result;
}

}  // namespace kelvara::testing
