#pragma once

#include "widgets/form.h"

#include <functional>

namespace Ui { class TformOptions; }
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The options dialog: the default RAD directory as the text of edRadDir.
// It checks and stores nothing itself.
class TformOptions : public TForm
{
    Q_OBJECT
public:
    explicit TformOptions(QWidget *owner);
    ~TformOptions() override;

    QLabel *Label1;
    QLineEdit *edRadDir;
    QToolButton *btnBrowseDir;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // Opens the directory browser on edRadDir's text; after OK the field
    // takes the browser's directory.
    void btnBrowseDirClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TformOptions> ui;
};

extern TformOptions *formOptions;

// The Options command: shows the dialog on radDir; after OK stores the typed
// directory with a trailing separator (or programDir when it names no
// directory), says which in a message box, then calls writeSettings.
// Cancel changes and writes nothing.
void runOptionsCommand(QWidget *owner, QString &radDir, const QString &programDir,
                       const std::function<void()> &writeSettings);
