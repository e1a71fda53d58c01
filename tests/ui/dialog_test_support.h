// Helpers for driving the real dialogs on the offscreen platform: message
// boxes are recorded instead of shown, modal boxes that do open (About) are
// closed by a key as soon as they are up, and a dialog runs modally while a
// script acts on it from inside its loop.
#pragma once

#include "app/retrieval_app.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/message_box.h"
#include "res/resource.h"
#include "ui/retrieval_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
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
        if (m_inPoll)  // an inspect that waits spins the loop this timer is in
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        m_inPoll = true;
        titles.push_back(modal->windowTitle().toStdString());
        if (inspect)
            inspect(*modal);
        QTest::keyClick(modal, m_key);
        m_inPoll = false;
    }

    Qt::Key m_key;
    bool m_inPoll = false;
    QTimer m_timer;
};

// Answers the next file or folder chooser that comes up, once: notes where
// it opened and its title, then `answer` picks or cancels.
class ChooserAnswer {
  public:
    explicit ChooserAnswer(std::function<void(QFileDialog&)> answer) : m_answer(std::move(answer)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    QString openedAt;
    QString title;
    QStringList filters;
    int shown = 0;

    // Picks the folder, or cancels for an empty one.
    static ChooserAnswer folder(QString folder) {
        return ChooserAnswer([folder](QFileDialog& chooser) {
            if (folder.isEmpty())
                return chooser.reject();
            chooser.setDirectory(folder);
            static_cast<QDialog&>(chooser).accept();  // the chooser's own accept
        });
    }
    // Types the files into the name field as a user picking several does,
    // or cancels for none.
    static ChooserAnswer files(std::vector<std::string> files) {
        return ChooserAnswer([files](QFileDialog& chooser) {
            if (files.empty())
                return chooser.reject();
            QString names;
            for (const std::string& file : files)
                names += QStringLiteral("\"%1\" ").arg(QString::fromStdString(file));
            chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(names);
            static_cast<QDialog&>(chooser).accept();
        });
    }

  private:
    void poll() {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible() || shown > 0)
            return;
        ++shown;
        openedAt = chooser->directory().absolutePath();
        title = chooser->windowTitle();
        filters = chooser->nameFilters();
        m_answer(*chooser);
    }
    std::function<void(QFileDialog&)> m_answer;
    QTimer m_timer;
};

// A control of a dialog as its class.
inline QPushButton* button(framework::CDialog& dialog, int id) {
    return qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
}
inline void typeInto(framework::CDialog& dialog, int id, const QString& text) {
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))->setText(text);
}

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

// A retrieval as a user starts it in a fresh main dialog: the range, the
// save-as number and the folder typed into the fields, then Go. Returns the
// texts of the boxes it showed.
inline std::vector<std::string> retrieveThroughTheDialog(const std::string& folder, int start,
                                                         int end, int saveAs = 0) {
    MessageBoxRecorder boxes;
    CRetrievalDlg dlg;
    runModal(dlg, [&] {
        typeInto(dlg, IDC_START_PROGRAM, QString::number(start));
        typeInto(dlg, IDC_END_PROGRAM, QString::number(end));
        typeInto(dlg, IDC_SAVE_AS_PROGRAM, QString::number(saveAs));
        typeInto(dlg, IDC_DEST_DIR, QString::fromStdString(folder + "/"));
        button(dlg, IDC_GO)->click();
        dlg.EndDialog(framework::IDOK);
    });
    return boxes.texts();
}

}  // namespace kelvara::testing
