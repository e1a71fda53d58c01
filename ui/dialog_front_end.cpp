#include "ui/dialog_front_end.h"

#include "platform/framework/core/afx_constants.h"
#include "platform/framework/exception_report.h"
#include "res/application_name.h"
#include "res/run_dialog_texts.h"
#include "ui/destination_memory.h"
#include "ui/retrieval_dlg.h"

using namespace kelvara::framework;

// A run starts with the stored fields: the next start shows its folder.
bool DialogFrontEnd::store() {
    if (!m_dialog.UpdateData(true))
        return false;
    kelvara::ui::rememberDestination(m_dialog.m_destDir);
    return true;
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

void DialogFrontEnd::programErrorBox(const std::string& text, std::uint16_t program) {
    kelvara::ui::runErrorBox(m_dialog, text, kelvara::res::programNotSaved(program));
}

void DialogFrontEnd::fileOpenFailed(const std::string& text, std::uint16_t program,
                                    const std::string& fileName, const std::string& reason) {
    kelvara::ui::runErrorBox(m_dialog, text,
                             kelvara::res::fileOpenDetail(program, fileName, reason));
}

bool DialogFrontEnd::createMissingFolder(const std::string& folder) {
    return m_dialog.MessageBox(kelvara::res::createFolderQuestion(folder),
                               kelvara::res::kApplicationName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void DialogFrontEnd::requestCameBack() {
    kelvara::ui::runErrorBox(m_dialog, kelvara::res::kLoopbackText, kelvara::res::kChooseThePorts);
}

void DialogFrontEnd::reportFileException(const CFileException& error) {
    kelvara::framework::reportFileException(error);
}

void DialogFrontEnd::reportOutOfMemory() {
    kelvara::framework::reportOutOfMemory();
}
