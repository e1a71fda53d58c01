/*
 * Finds an existing folder to open the chooser in, and gives the choice back in the form the
 * destination field holds.
 */
#include "ui/folder_chooser.h"

#include "platform/file/native_path.h"
#include "res/destination_texts.h"
#include "ui/chooser_size.h"

#include <QDir>
#include <QFileDialog>

#include <filesystem>
#include <system_error>

namespace kelvara::ui {

std::string chooserStartFolder(const std::string& typed) {
    std::error_code error;
    // A relative path counts from the current directory. A failure lands in `error` instead of
    // throwing and, like an empty field, leads to the home folder.
    std::filesystem::path folder = std::filesystem::absolute(nativePath(typed), error);
    if (!error && !typed.empty()) {
        folder = folder.lexically_normal();
        if (!folder.has_filename() && folder != folder.root_path())
            folder = folder.parent_path();  // the trailing separator
        // For /data/new/sub where only /data exists, this tries sub, then new, and returns /data.
        // The root is its own parent, so without the check below the loop would never end there.
        for (; !folder.empty(); folder = folder.parent_path()) {
            if (std::filesystem::is_directory(folder, error))
                return folder.string();
            if (folder == folder.root_path())
                break;
        }
    }
    return QDir::homePath().toStdString();
}

std::optional<std::string> chooseDestinationFolder(QWidget* parent, const std::string& typed) {
    QFileDialog chooser(parent, QStringLiteral("Destination dir"),
                        QString::fromStdString(chooserStartFolder(typed)));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setWindowModality(Qt::ApplicationModal);
    fitChooser(chooser);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    std::string folder =
        QDir::toNativeSeparators(chooser.selectedFiles().constFirst()).toStdString();
    // A root such as / already ends in the separator and must not get a second one.
    if (folder.empty() || folder.back() != res::kDirSeparator)
        folder += res::kDirSeparator;
    return folder;
}

}  // namespace kelvara::ui
