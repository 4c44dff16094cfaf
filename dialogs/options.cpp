#include "dialogs/options.h"

#include "dialogs/dirBrowse.h"
#include "widgets/dirlist.h"
#include "widgets/guard.h"

#include "ui_options.h"

#include <QFileInfo>

TformOptions *formOptions = nullptr;

TformOptions::TformOptions(QWidget *owner)
    : TForm(owner)
    , ui(new Ui::TformOptions)
{
    ui->setupUi(this);
    applyPixelFonts(this);
    Label1 = ui->Label1;
    edRadDir = ui->edRadDir;
    btnBrowseDir = ui->btnBrowseDir;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    setFixedFrame();
    connect(btnOk, &QPushButton::clicked, this, &TForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TForm::reject);
    connect(btnBrowseDir, &QToolButton::clicked, this, guarded(this, &TformOptions::btnBrowseDirClick));
}

TformOptions::~TformOptions() = default;

void TformOptions::showEvent(QShowEvent *event)
{
    guard([&] {
        centreOnMainWindow();
        edRadDir->setFocus();
        TForm::showEvent(event);
    });
}

void TformOptions::btnBrowseDirClick()
{
    runOwnDialog(
        this, formDirBrowse,
        [this](TformDirBrowse &browser) {
            // The browser starts from the text as it stands, which may be half typed; it is not
            // checked before this point.
            browser.listDir->setDirectory(edRadDir->text());
            browser.listDir->repaint();
        },
        [this](TformDirBrowse &browser) { edRadDir->setText(browser.listDir->Directory()); });
}

void runOptionsCommand(QWidget *owner, QString &radDir, const QString &programDir,
                       const std::function<void()> &writeSettings)
{
    runOwnDialog(
        owner, formOptions, [&](TformOptions &options) { options.edRadDir->setText(radDir); },
        [&](TformOptions &options) {
            // Judged as typed; a relative path against the process's current directory.
            const QString typed = options.edRadDir->text();
            if (!typed.isEmpty() && QFileInfo(typed).isDir()) {
                radDir = typed;
                // Callers append file names straight to radDir, so "/maps" must become "/maps/",
                // while "/maps/" stays as it is.
                if (!radDir.endsWith(u'/'))
                    radDir += u'/';
                ShowMessage(radDir);
            } else {
                ShowMessage(QStringLiteral("Directory is invalid!\n\nUsing Varrow install directory instead."));
                radDir = programDir;
            }
            // Both branches end here, after radDir has its final value, so the fallback directory
            // is stored as well as a typed one.
            writeSettings();
        });
}
