#include "dialogs/dirBrowse.h"

#include "dialogs/entertext.h"
#include "widgets/dirlist.h"
#include "widgets/guard.h"

#include "ui_dirBrowse.h"

#include <QFile>
#include <QLineEdit>

#include <sys/stat.h>

TformDirBrowse *formDirBrowse = nullptr;

TformDirBrowse::TformDirBrowse(QWidget *owner)
    : TForm(owner)
    , ui(new Ui::TformDirBrowse)
{
    ui->setupUi(this);
    applyPixelFonts(this);
    listDir = ui->listDir;
    listDrives = ui->listDrives;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    lblDir = ui->lblDir;
    btnNewDir = ui->btnNewDir;
    btnNewRoot = ui->btnNewRoot;
    btnNewRoot->setVisible(false);
    // These two links make listDir the one holder of the chosen directory; the label and the drive
    // box hang on it.
    listDir->setDirLabel(lblDir);
    listDrives->setDirList(listDir);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedFrame();
    connect(btnOk, &QPushButton::clicked, this, &TForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TForm::reject);
    connect(btnNewDir, &QPushButton::clicked, this, guarded(this, &TformDirBrowse::btnNewDirClick));
}

TformDirBrowse::~TformDirBrowse() = default;

void TformDirBrowse::showEvent(QShowEvent *event)
{
    guard([&] {
        centreOnScreen();
        TForm::showEvent(event);
    });
}

void TformDirBrowse::btnNewDirClick()
{
    PromptNewDirectory();
}

void TformDirBrowse::PromptNewDirectory()
{
    runOwnDialog(
        this, formEnterText,
        [this](TformEnterText &prompt) {
            prompt.setWindowTitle(QStringLiteral("New Directory Name"));
            prompt.lblPrompt->setText(QStringLiteral("Enter a Windows Directory name.\n") + listDir->Directory() + u'/');
        },
        [this](TformEnterText &prompt) {
            const QString answer = prompt.editText->text();
            // With an empty answer the path would be the present directory plus a slash, so mkdir
            // would have nothing new to make.
            if (answer.isEmpty()) {
                ShowMessage(QStringLiteral("Cannot create a directory with no name!"));
                return;
            }
            const QString path = listDir->Directory() + u'/' + answer;
            // Whether it was made is not looked at: entering it tells. A NUL
            // would cut the name short and make another directory.
            if (!path.contains(QChar::Null))
                (void)::mkdir(QFile::encodeName(path).constData(), 0777);
            // This runs even when mkdir failed, so naming a directory that already exists simply
            // enters it.
            listDir->setDirectory(path);
            listDir->repaint();
        });
}
