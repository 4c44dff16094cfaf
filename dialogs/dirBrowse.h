#pragma once

#include "widgets/form.h"

namespace Ui { class TformDirBrowse; }
class QLabel;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;

// The directory browser. Its result is listDir's directory after OK.
class TformDirBrowse : public TForm
{
    Q_OBJECT
public:
    explicit TformDirBrowse(QWidget *owner);
    ~TformDirBrowse() override;

    TDirectoryListBox *listDir;
    TDriveComboBox *listDrives;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QLabel *lblDir;
    QPushButton *btnNewDir;
    QPushButton *btnNewRoot;

    void btnNewDirClick();
    // Asks for a name and creates that sub-directory of listDir's directory,
    // then moves the list into it.
    void PromptNewDirectory();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TformDirBrowse> ui;
};

extern TformDirBrowse *formDirBrowse;
