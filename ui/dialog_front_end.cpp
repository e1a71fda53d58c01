#include "ui/dialog_front_end.h"

#include "exchange/stop_flag.h"
#include "platform/framework/core/afx_constants.h"
#include "platform/framework/exception_report.h"
#include "res/application_name.h"
#include "res/run_dialog_texts.h"
#include "ui/destination_memory.h"
#include "ui/retrieval_dlg.h"

#include <filesystem>

using namespace kelvara::framework;

bool DialogFrontEnd::store() {
    return m_dialog.UpdateData(true);
}

// A folder the run refused, or the user declined to create, is not kept:
// the next start shows the last folder a run used.
void DialogFrontEnd::portsOpened() {
    kelvara::ui::rememberDestination(m_dialog.m_destDir);
}

void DialogFrontEnd::show() {
    m_dialog.UpdateData(false);
}

std::uint32_t DialogFrontEnd::startProgram() const {
    return m_dialog.m_startProgram;
}

std::uint32_t DialogFrontEnd::endProgram() const {
    return m_dialog.m_endProgram;
}

std::uint32_t DialogFrontEnd::saveAsProgram() const {
    return m_dialog.m_saveAsProgram;
}

std::string DialogFrontEnd::destDir() const {
    return m_dialog.m_destDir;
}

bool DialogFrontEnd::verifyEachProgram() const {
    return m_dialog.m_verifyEachProgram;
}

// Exit or closing asked for meanwhile outweighs Stop, which outweighs the
// end of the range; the run checks Stop once the box is closed.
kelvara::res::AfterTheBox DialogFrontEnd::afterTheBox(std::uint16_t program) const {
    using kelvara::res::AfterTheBox;
    if (m_dialog.closesAfterRun())
        return AfterTheBox::DialogCloses;
    if (g_stopRequested != 0)
        return AfterTheBox::RunStops;
    return program >= m_dialog.m_endProgram ? AfterTheBox::RunEnds : AfterTheBox::RunGoesOn;
}

void DialogFrontEnd::programErrorBox(const std::string& text, std::uint16_t program) {
    kelvara::ui::runErrorBox(m_dialog, text,
                             kelvara::res::programNotSaved(program, afterTheBox(program)));
}

void DialogFrontEnd::fileOpenFailed(const std::string& text, std::uint16_t program,
                                    const std::string& fileName, const std::string& reason) {
    kelvara::ui::runErrorBox(
        m_dialog, text,
        kelvara::res::fileOpenDetail(program, afterTheBox(program), fileName, reason));
}

void DialogFrontEnd::fileOpenFailedAgain(const std::string& text, std::uint16_t program,
                                         const std::string& fileName, const std::string& reason) {
    setStatus(
        kelvara::res::runEndedAtFolder(std::filesystem::path(fileName).parent_path().string()));
    show();
    kelvara::ui::runErrorBox(m_dialog, text,
                             kelvara::res::fileOpenAgainDetail(program, fileName, reason));
}

bool DialogFrontEnd::createMissingFolder(const std::string& folder) {
    m_folderDeclined =
        m_dialog.MessageBox(kelvara::res::createFolderQuestion(folder),
                            kelvara::res::kApplicationName, MB_YESNO | MB_ICONQUESTION) != IDYES;
    return !m_folderDeclined;
}

void DialogFrontEnd::requestCameBack() {
    kelvara::framework::MessageBoxRequest box;
    box.text = kelvara::res::kLoopbackText;
    box.detail = kelvara::res::kChooseThePorts;
    kelvara::ui::portsErrorBox(m_dialog, std::move(box));
}

void DialogFrontEnd::otherPortsMayHoldTheDevice() {
    kelvara::framework::MessageBoxRequest box;
    box.text = kelvara::res::kNoResponseOtherPorts;
    kelvara::ui::portsErrorBox(m_dialog, std::move(box));
}

void DialogFrontEnd::reportFileException(const CFileException& error) {
    kelvara::framework::reportFileException(error);
}

void DialogFrontEnd::reportOutOfMemory() {
    kelvara::framework::reportOutOfMemory();
}
