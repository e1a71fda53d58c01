/*
 * Passes a run's questions and reports on to the dialog and hands the dialog's inputs back to the
 * run. The error boxes for a single program share one pattern: the run supplies the text, and the
 * detail says what happens once the box is closed, as afterTheBox() works it out. The destination
 * is stored only when the ports have opened.
 */
#include "ui/dialog_front_end.h"

#include "exchange/stop_flag.h"
#include "platform/framework/cdialog.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/exception_report.h"
#include "res/application_name.h"
#include "res/run_dialog_texts.h"
#include "ui/settings.h"

#include <filesystem>

using namespace kelvara::framework;

namespace kelvara::ui {

bool DialogFrontEnd::store() {
    return m_dialog.storeFields();
}

// A folder the run refused, or the user declined to create, is not kept:
// the next start shows the last folder a run used.
void DialogFrontEnd::portsOpened() {
    Settings().keepDestination(m_dialog.inputs().destDir);
}

void DialogFrontEnd::show() {
    m_dialog.showFields();
}

const retrieval::RunInputs& DialogFrontEnd::inputs() const {
    return m_dialog.inputs();
}

// Exit or closing asked for meanwhile outweighs Stop, which outweighs the
// end of the range; the run checks Stop once the box is closed.
res::AfterTheBox DialogFrontEnd::afterTheBox(std::uint16_t program) const {
    using res::AfterTheBox;
    if (m_dialog.closesAfterRun())
        return AfterTheBox::DialogCloses;
    if (g_stopRequested != 0)
        return AfterTheBox::RunStops;
    // With a last program of 20, a box for program 19 says the run goes on and one for 20 says it
    // ends.
    return program >= m_dialog.inputs().lastProgram() ? AfterTheBox::RunEnds
                                                      : AfterTheBox::RunGoesOn;
}

void DialogFrontEnd::programErrorBox(const std::string& text, std::uint16_t program) {
    // The detail is worked out before the box opens, so a Stop that arrives while it is up does
    // not change its wording.
    runErrorBox(m_dialog, text, res::programNotSaved(program, afterTheBox(program)));
}

void DialogFrontEnd::fileOpenFailed(const std::string& text, std::uint16_t program,
                                    const std::string& fileName, const std::string& reason) {
    runErrorBox(m_dialog, text,
                res::fileOpenDetail(program, afterTheBox(program), fileName, reason));
}

void DialogFrontEnd::fileOpenFailedAgain(const std::string& text, std::uint16_t program,
                                         const std::string& fileName, const std::string& reason) {
    // Status and fields are updated before the box, so the dialog behind it already shows where
    // the run ended. The status names just the folder: "/a/b/x" gives "/a/b". afterTheBox() is not
    // asked, as the run is over either way.
    setStatus(res::runEndedAtFolder(std::filesystem::path(fileName).parent_path().string()));
    show();
    runErrorBox(m_dialog, text, res::fileOpenAgainDetail(program, fileName, reason));
}

bool DialogFrontEnd::createMissingFolder(const std::string& folder) {
    // Any answer but Yes counts as declined, and a later Yes clears the flag again.
    m_folderDeclined =
        m_dialog.window().MessageBox(res::createFolderQuestion(folder), res::kApplicationName,
                                     MB_YESNO | MB_ICONQUESTION) != IDYES;
    return !m_folderDeclined;
}

void DialogFrontEnd::requestCameBack() {
    framework::MessageBoxRequest box;
    box.text = res::kLoopbackText;
    box.detail = res::kChooseThePorts;
    portsErrorBox(m_dialog, std::move(box));
}

void DialogFrontEnd::reportFileException(const CFileException& error) {
    // The qualifier is needed: the bare name would find this method first and call itself without
    // end. The same holds for reportOutOfMemory() below.
    framework::reportFileException(error);
}

void DialogFrontEnd::reportOutOfMemory() {
    framework::reportOutOfMemory();
}

}  // namespace kelvara::ui
