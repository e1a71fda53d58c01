/*
 * Runs a modal Qt dialog for picking one or more existing files and returns their paths, or an
 * empty vector when it is not accepted.
 */
#include "ui/program_file_chooser.h"

#include "device/gsp2101/gsp2101_model.h"
#include "res/send_dialog_texts.h"
#include "ui/chooser_size.h"
#include "ui/folder_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace kelvara::ui {

std::vector<std::string> chooseProgramFiles(QWidget* parent, const std::string& typedFolder) {
    QFileDialog chooser(parent, QString::fromUtf8(res::kSendChooserTitle),
                        QString::fromStdString(chooserStartFolder(typedFolder)));
    chooser.setFileMode(QFileDialog::ExistingFiles);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    const std::string& extension = device::gsp2101::model().fileNames().extension();
    // Qt takes the patterns from inside the parentheses, separated by spaces, so program and bank
    // files share the first filter.
    chooser.setNameFilters({QString::fromUtf8(res::kProgramFilesFilter) + " (*" +
                                QString::fromStdString(extension) + " " +
                                QString::fromUtf8(res::kBankFilesPattern) + ")",
                            QString::fromUtf8(res::kAllFilesFilter)});
    chooser.setWindowModality(Qt::ApplicationModal);
    fitChooser(chooser);
    std::vector<std::string> files;
    if (chooser.exec() != QDialog::Accepted)
        return files;
    // Qt reports paths with forward slashes; on Windows C:/a/b becomes C:\a\b here.
    for (const QString& file : chooser.selectedFiles())
        files.push_back(QDir::toNativeSeparators(file).toStdString());
    return files;
}

}  // namespace kelvara::ui
