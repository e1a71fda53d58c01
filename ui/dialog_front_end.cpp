#include "ui/dialog_front_end.h"

#include "platform/framework/afx_constants.h"
#include "platform/framework/exception_report.h"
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

void DialogFrontEnd::fileOpenFailed(const std::string& text, const std::string& fileName,
                                    const std::string& reason) {
    m_dialog.MessageBox(text, "Error", MB_ICONSTOP | MB_OK,
                        kelvara::res::fileOpenDetail(fileName, reason));
}

void DialogFrontEnd::requestCameBack() {
    m_dialog.MessageBox(kelvara::res::kLoopbackText, "Error", MB_ICONSTOP | MB_OK,
                        kelvara::res::kChooseThePorts);
}

void DialogFrontEnd::reportFileException(const CFileException& error) {
    kelvara::framework::reportFileException(error);
}

void DialogFrontEnd::reportOutOfMemory() {
    kelvara::framework::reportOutOfMemory();
}
