#include "widgets/filedialog.h"

#include "widgets/usersettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {

struct FileType {
    QString description;
    QString qtFilter;
};

// Qt's name filter for a type is "Description (patterns)"; the dialog shows
// only the description (HideNameFilterDetails strips the last parentheses).
QList<FileType> fileTypes(const QString &filter)
{
    QList<FileType> types;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // "*.*" means every file, also one without a dot in its name.
            if (trimmed == QStringLiteral("*.*"))
                patterns.append(QStringLiteral("*"));
            else if (!trimmed.isEmpty())
                patterns.append(trimmed);
        }
        const QString description = parts.at(i).simplified();
        types.append({description, description + QStringLiteral(" (") + patterns.join(u' ') + u')'});
    }
    return types;
}

// A completer's list is a top-level popup of its own, not a child of the
// dialog: left showing, it outlives the hidden dialog on screen and takes the
// next key or click meant for the main window.
void hideCompletionLists(QFileDialog *dialog)
{
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->hide();
}

} // namespace

TOpenDialog::TOpenDialog()
    : TOpenDialog(false)
{
}

TOpenDialog::TOpenDialog(bool save)
    : m_save(save)
{
    isolateQtUserSettings();
}

TOpenDialog::~TOpenDialog()
{
    delete m_dialog;
}

QFileDialog *TOpenDialog::dialogFor(QWidget *parent)
{
    if (!m_dialog) {
        m_dialog = new QFileDialog(parent);
        // Before anything else: the native dialog would ignore what follows.
        m_dialog->setOption(QFileDialog::DontUseNativeDialog);
        m_dialog->setOption(QFileDialog::HideNameFilterDetails);
        // File types match without regard to case: "*.rad" shows X.RAD too.
        m_dialog->setFilter(m_dialog->filter() & ~QDir::CaseSensitive);
        // Enter on a typed folder's path enters that folder and the dialog
        // stays open: the list for the name typed would stay over the file
        // types, empty or naming the new folder's files, until Esc or a click.
        QFileDialog *dialog = m_dialog;
        if (auto *files = dialog->findChild<QFileSystemModel *>())
            QObject::connect(files, &QFileSystemModel::rootPathChanged, dialog,
                             [dialog] { hideCompletionLists(dialog); });
    } else if (m_dialog->parentWidget() != parent) {
        m_dialog->setParent(parent, m_dialog->windowFlags());
    }
    return m_dialog;
}

bool TOpenDialog::Execute(QWidget *parent)
{
    QFileDialog *dialog = dialogFor(parent);
    if (!Title.isEmpty())
        dialog->setWindowTitle(Title);
    dialog->setAcceptMode(m_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(!m_save && Options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !Options.testFlag(ofOverwritePrompt));
    dialog->setDefaultSuffix(DefaultExt);

    const QList<FileType> types = fileTypes(Filter);
    QStringList filters;
    for (const FileType &type : types)
        filters.append(type.qtFilter);
    dialog->setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= types.size())
        dialog->selectNameFilter(types.at(FilterIndex - 1).qtFilter);

    if (QFileInfo(InitialDir).isDir())
        dialog->setDirectory(InitialDir);
    // A file clicked in the list before a Cancel stays selected, and Qt
    // prefers the selection to the name box: OK would choose a file other
    // than the one shown.
    if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->selectionModel()->clear();
    // After the type: in save mode choosing a type rewrites the name's
    // extension. selectFile() would also move to the file's folder, so the
    // full path goes into the name box itself.
    if (auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        nameBox->setText(FileName);
    else
        dialog->selectFile(FileName);

    const int result = dialog->exec();
    hideCompletionLists(dialog);
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = chosen.first();
    const QString selected = dialog->selectedNameFilter();
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (selected == types.at(i).qtFilter || selected == types.at(i).description) {
            FilterIndex = int(i) + 1;
            break;
        }
    }
    return true;
}
