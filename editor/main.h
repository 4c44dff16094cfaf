#pragma once

#include "core/cellstore.h"
#include "core/radfile.h"
#include "editor/state.h"
#include "widgets/colordialog.h"
#include "widgets/filedialog.h"
#include "widgets/panel.h"

#include <QMainWindow>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui { class TformMain; }
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class StringGrid;
class StringList;
class TMaskEdit;

class TformMain;
extern TformMain *formMain;

// Where the start-up takes the program's own directory from: the
// executable's folder, or for tests a folder of their own.
void setProgramDirForTesting(const QString &dir);

class TformMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformMain(QWidget *owner = nullptr);
    ~TformMain() override;

    // The editor state, for tests to read.
    const EditorState &state() const { return m_state; }

    // Methods that tests and the benchmark call on a shown window.
    void ResetGrid();
    void InsertRow(QByteArrayView texture, QByteArrayView red, QByteArrayView green, QByteArrayView blue,
                   QByteArrayView intensity);
    void DeleteRow(int32_t row);
    void ShowRow(int32_t row);
    void SplitColor(TColor color);
    void ParseRadList(const StringList &lines);
    void WriteRadFile(const QString &path);
    void OpenRadFile(const QString &path);
    void CopyRow(int32_t row);
    // Import Texture Dump once a dump has been chosen.
    void importDump(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Event handlers.
    void FormShow();
    void FormClose();
    void pnlLeftResize();
    void pnlColorClick();
    void btnAdd10Click();
    void btnSub10Click();
    void btnAdd100Click();
    void btnSub100Click();
    void btnAdd1000Click();
    void btnSub1000Click();
    void btnApplyClick();
    void gridMainClick();
    void itemFileNewClick();
    void itemFileOpenClick();
    void itemFileSaveClick();
    void itemFileSaveAsClick();
    void itemFileExitClick();
    void itemEditCutClick();
    void itemEditCopyClick();
    void itemEditPasteClick();
    void itemEditInsertClick();
    void itemToolsClearClick();
    void itemToolsImportClick();
    void itemToolsOptionsClick();
    void Contents1Click();
    void itemHelpAboutClick();

    void ReadSettings();
    void WriteSettings();
    void PasteRow(int32_t row);

    void stepIntensity(int32_t step);
    void setCaption();
    void setStatus(const QString &row, const QString &total);
    void setRowField(const QString &row);
    // The colour as the label shows it after a colour choice: the decimal components.
    QString componentsText() const;

    // What the side panel shows of an entry, worked out before it changes.
    struct PanelView {
        int32_t red = 0, green = 0, blue = 0;
        QString label;
        QByteArray intensity;
    };
    static PanelView panelView(const CellStore::RowTexts &row);
    void showPanel(const PanelView &view);
    // Puts a new table in the grid's place; with entries, row 1 becomes the
    // current row and is shown. Nothing changes when row 1 cannot be shown.
    void showTable(RadTable &&table);
    QString settingsPath() const;

    // Components.
    QMenuBar *menuMain;
    QMenu *File1, *Edit1, *itemTools, *Help1;
    QAction *itemFileNew, *itemFileOpen, *itemFileSave, *itemFileSaveAs, *itemFileExit;
    QAction *itemEditCut, *itemEditCopy, *itemEditPaste, *itemEditInsert, *itemToolsOptions;
    QAction *itemToolsImport, *itemToolsClear, *Contents1, *itemHelpAbout;
    QAction *N1, *N2, *N4, *N5;
    TStatusBar *sBar;
    TPanel *pnlLeft;
    StringGrid *gridMain;
    TPanel *Panel1;
    TPanel *pnlClient, *pnlColor;
    QGroupBox *GroupBox1;
    QLabel *lblRGB, *Label1;
    TMaskEdit *edIntensity;
    QToolButton *btnAdd10, *btnSub10, *btnAdd100, *btnSub100, *btnAdd1000, *btnSub1000, *btnApply;
    TColorDialog dlgColor;
    TOpenDialog dlgOpen;
    TSaveDialog dlgSave;
    TOpenDialog dlgOpenDump;

    std::unique_ptr<Ui::TformMain> ui;
    EditorState m_state;
    bool m_shown = false;
};
