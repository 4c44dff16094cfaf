#pragma once

#include "widgets/form.h"

#include <QString>

namespace Ui { class TformHelp; }
class QTextEdit;

// The help viewer: shows helpFile, read as rich text or else as plain
// text, each time it is shown. The caller sets helpFile before showing it.
class TformHelp : public TForm
{
    Q_OBJECT
public:
    explicit TformHelp(QWidget *owner);
    ~TformHelp() override;

    QTextEdit *memoHelp;
    QString helpFile;

    // Loads helpFile into memoHelp. Throws EFOpenError when the file cannot
    // be opened (memoHelp keeps its text) and EOutOfResources when it can be
    // read neither as rich text nor as plain text, or is too large to show.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TformHelp> ui;
};

extern TformHelp *formHelp;
