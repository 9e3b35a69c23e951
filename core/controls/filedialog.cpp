#include "filedialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

namespace {

// The columns of the dialog's detail view (those of QFileSystemModel).
enum { kNameColumn = 0, kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3 };

const QString kDateFormat = QStringLiteral("dd.MM.yyyy HH:mm");

QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The file system as the dialog lists it, its sizes and dates written as
// the program writes them: the file system model formats them in the
// machine's own locale whatever the program's is.
class TFileListing : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kSizeColumn || index.column() == kDateColumn))
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == kDateColumn)
                    return files->lastModified(source).toString(kDateFormat);
                if (!files->isDir(source))
                    return sizeText(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt's own dialog, the listing in the program's forms.
void prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new TFileListing(&dialog));
    // the size, type and date columns as wide as what they show, the name
    // column the rest, so that every column is in view. The view is made
    // when the dialog is set up without the desktop's own, and its header
    // state is read back from Qt's settings there: the modes come after.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
        for (int column : {kSizeColumn, kTypeColumn, kDateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // room for long names beside them
    QSize size = dialog.size().expandedTo(QSize(800, 500));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
}

QString run(QFileDialog& dialog)
{
    prepare(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start)
{
    QFileDialog dialog(parent, caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                         const QString& suffix)
{
    QFileDialog dialog(parent, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    return run(dialog);
}
