#include "editor/main.h"

#include "core/exceptions.h"
#include "core/filesys.h"
#include "core/inifile.h"
#include "core/loadsteps.h"
#include "core/radfile.h"
#include "core/stringlist.h"
#include "core/text.h"
#include "dialogs/about.h"
#include "dialogs/entertext.h"
#include "dialogs/help.h"
#include "dialogs/options.h"
#include "widgets/form.h"
#include "widgets/guard.h"
#include "widgets/maskedit.h"
#include "widgets/stringgrid.h"

#include "ui_main.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <new>
#include <optional>

TformMain *formMain = nullptr;

namespace {

QString &programDirOverride()
{
    static QString dir;
    return dir;
}

QString decimal(int32_t value)
{
    return QString::number(value);
}

QByteArray joinRgb(QByteArrayView red, QByteArrayView green, QByteArrayView blue)
{
    return red.toByteArray() + " , " + green.toByteArray() + " , " + blue.toByteArray();
}

// The swatch colour of the components: the palette-relative flag on top.
TColor swatchColor(int32_t red, int32_t green, int32_t blue)
{
    return TColor(uint32_t(blue) * 65536u + uint32_t(green) * 256u + uint32_t(red) + 33554432u);
}

} // namespace

// Call this before the window is first shown, since FormShow reads it once. The path needs its
// trailing separator, and an empty one leaves the choice to programDirectory().
void setProgramDirForTesting(const QString &dir)
{
    programDirOverride() = dir;
}

TformMain::TformMain(QWidget *owner)
    : QMainWindow(owner)
    , ui(new Ui::TformMain)
{
    ui->setupUi(this);
    applyPixelFonts(this);

    menuMain = ui->menuMain;
    File1 = ui->File1;
    Edit1 = ui->Edit1;
    itemTools = ui->itemTools;
    Help1 = ui->Help1;
    itemFileNew = ui->itemFileNew;
    itemFileOpen = ui->itemFileOpen;
    itemFileSave = ui->itemFileSave;
    itemFileSaveAs = ui->itemFileSaveAs;
    itemFileExit = ui->itemFileExit;
    itemEditCut = ui->itemEditCut;
    itemEditCopy = ui->itemEditCopy;
    itemEditPaste = ui->itemEditPaste;
    itemEditInsert = ui->itemEditInsert;
    itemToolsOptions = ui->itemToolsOptions;
    itemToolsImport = ui->itemToolsImport;
    itemToolsClear = ui->itemToolsClear;
    Contents1 = ui->Contents1;
    itemHelpAbout = ui->itemHelpAbout;
    N1 = ui->N1;
    N2 = ui->N2;
    N4 = ui->N4;
    N5 = ui->N5;
    sBar = ui->sBar;
    pnlLeft = ui->pnlLeft;
    gridMain = ui->gridMain;
    Panel1 = ui->Panel1;
    pnlClient = ui->pnlClient;
    pnlColor = ui->pnlColor;
    GroupBox1 = ui->GroupBox1;
    lblRGB = ui->lblRGB;
    Label1 = ui->Label1;
    edIntensity = ui->edIntensity;
    btnAdd10 = ui->btnAdd10;
    btnSub10 = ui->btnSub10;
    btnAdd100 = ui->btnAdd100;
    btnSub100 = ui->btnSub100;
    btnAdd1000 = ui->btnAdd1000;
    btnSub1000 = ui->btnSub1000;
    btnApply = ui->btnApply;

    // Descriptions and patterns alternate between the bars, and FilterIndex counts the pairs from
    // 1.
    const QString radFilter = QStringLiteral("RAD Files (*.RAD)|*.rad|All Files (*.*)|*.*");
    dlgOpen.Title = QStringLiteral("Open RAD File");
    dlgOpen.Filter = radFilter;
    dlgOpen.FilterIndex = 1;
    dlgOpen.DefaultExt = QStringLiteral("rad");
    dlgOpen.Options = TOpenOptions(ofHideReadOnly) | ofPathMustExist | ofFileMustExist | ofEnableSizing;
    dlgSave.Title = QStringLiteral("Save RAD File As");
    dlgSave.Filter = radFilter;
    dlgSave.FilterIndex = 1;
    dlgSave.DefaultExt = QStringLiteral("rad");
    // Unlike the two open dialogs this one does not demand an existing path or file;
    // itemFileSaveAsClick checks the folder itself.
    dlgSave.Options = TOpenOptions(ofHideReadOnly) | ofEnableSizing;
    dlgOpenDump.Title = QStringLiteral("Import MORV Texture Dump");
    dlgOpenDump.Filter = QStringLiteral("Text File (*.txt)|*.txt|All Files (*.*)|*.*");
    dlgOpenDump.FilterIndex = 1;
    dlgOpenDump.DefaultExt = QStringLiteral("txt");
    dlgOpenDump.Options = TOpenOptions(ofHideReadOnly) | ofPathMustExist | ofFileMustExist | ofEnableSizing;

    const std::pair<QAction *, void (TformMain::*)()> menu[] = {
        {itemFileNew, &TformMain::itemFileNewClick},
        {itemFileOpen, &TformMain::itemFileOpenClick},
        {itemFileSave, &TformMain::itemFileSaveClick},
        {itemFileSaveAs, &TformMain::itemFileSaveAsClick},
        {itemFileExit, &TformMain::itemFileExitClick},
        {itemEditCut, &TformMain::itemEditCutClick},
        {itemEditCopy, &TformMain::itemEditCopyClick},
        {itemEditPaste, &TformMain::itemEditPasteClick},
        {itemEditInsert, &TformMain::itemEditInsertClick},
        {itemToolsOptions, &TformMain::itemToolsOptionsClick},
        {itemToolsImport, &TformMain::itemToolsImportClick},
        {itemToolsClear, &TformMain::itemToolsClearClick},
        {Contents1, &TformMain::Contents1Click},
        {itemHelpAbout, &TformMain::itemHelpAboutClick},
    };
    for (const auto &[action, handler] : menu)
        connect(action, &QAction::triggered, this, guarded(this, handler));

    const std::pair<QToolButton *, void (TformMain::*)()> buttons[] = {
        {btnAdd10, &TformMain::btnAdd10Click},
        {btnSub10, &TformMain::btnSub10Click},
        {btnAdd100, &TformMain::btnAdd100Click},
        {btnSub100, &TformMain::btnSub100Click},
        {btnAdd1000, &TformMain::btnAdd1000Click},
        {btnSub1000, &TformMain::btnSub1000Click},
        {btnApply, &TformMain::btnApplyClick},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, guarded(this, handler));

    connect(pnlColor, &TPanel::clicked, this, guarded(this, &TformMain::pnlColorClick));
    connect(pnlLeft, &TPanel::resized, this, guarded(this, &TformMain::pnlLeftResize));
    connect(gridMain, &StringGrid::click, this, guarded(this, &TformMain::gridMainClick));
}

TformMain::~TformMain()
{
    // A window deleted on close leaves no dangling formMain behind.
    if (formMain == this)
        formMain = nullptr;
}

void TformMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Start-up work runs for the first showing alone. Running it again when the window is restored
    // would reload the table and drop unsaved edits.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        guard([this] { FormShow(); });
    }
}

void TformMain::closeEvent(QCloseEvent *event)
{
    guard([this] { FormClose(); });
    event->accept();
}

QString TformMain::componentsText() const
{
    return decimal(m_state.curRed) + QStringLiteral(" , ") + decimal(m_state.curGreen) + QStringLiteral(" , ")
           + decimal(m_state.curBlue);
}

void TformMain::setCaption()
{
    setWindowTitle(QStringLiteral("Corvale Varrow RAD Editor - ") + m_state.currentFile);
}

void TformMain::setRowField(const QString &row)
{
    sBar->setPanelText(1, row);
}

// Panel 1 holds the row and panel 3 the number of entries. Callers pass RowCount() - 1 to leave
// out the title row, or "0" for a blank table, which still has one empty row.
void TformMain::setStatus(const QString &row, const QString &total)
{
    sBar->setPanelText(1, row);
    sBar->setPanelText(3, total);
}

void TformMain::FormShow()
{
    m_state.reset(programDirOverride().isEmpty() ? programDirectory() : programDirOverride());
    lblRGB->setText(componentsText());
    itemFileNew->trigger();
    const QString newFile = m_state.currentFile;
    ReadSettings();
    // A stored file that is not reopened gives way to the new file's name,
    // so that Save never writes the empty table over a file it could not read.
    try {
        if (FileExists(m_state.currentFile))
            OpenRadFile(m_state.currentFile);
        else
            m_state.currentFile = newFile;
    } catch (...) {
        m_state.currentFile = newFile;
        throw;
    }
    setStatus(QStringLiteral("1"), decimal(gridMain->RowCount() - 1));
}

void TformMain::FormClose()
{
    WriteSettings();
}

void TformMain::itemFileExitClick()
{
    formMain->close();
}

void TformMain::pnlLeftResize()
{
    // Shares the panel's width among the five columns, less 6 pixels each: a width of 500 gives
    // 500 / 5 - 6 = 94.
    gridMain->setDefaultColWidth(pnlLeft->width() / 5 - 6);
    gridMain->viewport()->repaint();
}

// Side panel

void TformMain::ShowRow(int32_t row)
{
    if (row < 1 || row >= gridMain->RowCount())
        return;
    const QByteArrayView red = gridMain->Cells(1, row);
    const QByteArrayView green = gridMain->Cells(2, row);
    const QByteArrayView blue = gridMain->Cells(3, row);
    m_state.curRed = StrToInt(red);
    m_state.curGreen = StrToInt(green);
    m_state.curBlue = StrToInt(blue);
    lblRGB->setText(displayText(joinRgb(red, green, blue)));
    pnlColor->setColor(swatchColor(m_state.curRed, m_state.curGreen, m_state.curBlue));
    pnlColor->repaint();
    edIntensity->setText(gridMain->Cells(4, row));
}

TformMain::PanelView TformMain::panelView(const CellStore::RowTexts &row)
{
    loadsteps::allocating(loadsteps::Step::Show);
    PanelView view;
    view.red = StrToInt(row[1]);
    view.green = StrToInt(row[2]);
    view.blue = StrToInt(row[3]);
    view.label = displayText(joinRgb(row[1], row[2], row[3]));
    view.intensity = row[4].toByteArray();
    return view;
}

void TformMain::showPanel(const PanelView &view)
{
    m_state.curRed = view.red;
    m_state.curGreen = view.green;
    m_state.curBlue = view.blue;
    lblRGB->setText(view.label);
    pnlColor->setColor(swatchColor(m_state.curRed, m_state.curGreen, m_state.curBlue));
    pnlColor->repaint();
    edIntensity->setText(view.intensity);
}

void TformMain::SplitColor(TColor color)
{
    int64_t c = color;
    m_state.curRed = 0;
    m_state.curGreen = 0;
    m_state.curBlue = 0;
    if (c > 16777215)
        c -= (c / 16777216) * 16777216;
    if (c > 65535) {
        m_state.curBlue = int32_t(c / 65536);
        c -= int64_t(m_state.curBlue) * 65536;
    }
    if (c > 255) {
        m_state.curGreen = int32_t(c / 256);
        c -= int64_t(m_state.curGreen) * 256;
    }
    m_state.curRed = int32_t(c);
}

void TformMain::pnlColorClick()
{
    // The dialog opens on the present colour, and Cancel leaves panel, label and components alone.
    // The grid is not touched before Apply.
    dlgColor.setColor(pnlColor->Color());
    if (!dlgColor.Execute(this))
        return;
    pnlColor->setColor(dlgColor.Color());
    SplitColor(pnlColor->Color());
    lblRGB->setText(componentsText());
}

void TformMain::stepIntensity(int32_t step)
{
    // Padding is trimmed before parsing, and a blank field counts as 0, so +10 on it gives 10.
    const QByteArray trimmed = Trim(edIntensity->Text());
    const int32_t value = trimmed.isEmpty() ? 0 : StrToInt(trimmed);
    // Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 + 10 becomes
    // -2147483639.
    const int32_t sum = int32_t(uint32_t(value) + uint32_t(step));
    edIntensity->setText(IntToStr(sum));
    edIntensity->repaint();
}

void TformMain::btnAdd10Click() { stepIntensity(10); }
void TformMain::btnSub10Click() { stepIntensity(-10); }
void TformMain::btnAdd100Click() { stepIntensity(100); }
void TformMain::btnSub100Click() { stepIntensity(-100); }
void TformMain::btnAdd1000Click() { stepIntensity(1000); }
void TformMain::btnSub1000Click() { stepIntensity(-1000); }

void TformMain::btnApplyClick()
{
    if (m_state.curRow < 1 || m_state.curRow >= gridMain->RowCount())
        return;
    gridMain->setCells(1, m_state.curRow, IntToStr(m_state.curRed));
    gridMain->setCells(2, m_state.curRow, IntToStr(m_state.curGreen));
    gridMain->setCells(3, m_state.curRow, IntToStr(m_state.curBlue));
    gridMain->setCells(4, m_state.curRow, edIntensity->Text());
}

// Texture light table

void TformMain::ResetGrid()
{
    gridMain->setRowCount(2);
    for (int c = 0; c < CellStore::Columns; ++c) {
        gridMain->setCells(c, 0, radTitles[size_t(c)]);
        gridMain->setCells(c, 1, QByteArrayView());
    }
}

void TformMain::InsertRow(QByteArrayView texture, QByteArrayView red, QByteArrayView green, QByteArrayView blue,
                          QByteArrayView intensity)
{
    const int y = gridMain->Row();
    // The new entry goes in at the selected row's index, not at the end, and that index is what
    // the status bar then shows.
    gridMain->insertRow(y, {texture, red, green, blue, intensity});
    gridMain->viewport()->repaint();
    setStatus(decimal(y), decimal(gridMain->RowCount() - 1));
}

void TformMain::DeleteRow(int32_t row)
{
    // The last entry is blanked instead of removed, which keeps the two-row minimum that ResetGrid
    // sets up.
    if (gridMain->RowCount() == 2) {
        ResetGrid();
        return;
    }
    gridMain->deleteRow(row);
    gridMain->viewport()->repaint();
}

void TformMain::gridMainClick()
{
    if (gridMain->Row() == m_state.curRow)
        return;
    m_state.curRow = gridMain->Row();
    setRowField(decimal(m_state.curRow));
    ShowRow(m_state.curRow);
}

// Row commands

void TformMain::itemEditInsertClick()
{
    QString answer;
    runOwnDialog(
        this, formEnterText,
        [](TformEnterText &prompt) {
            prompt.setWindowTitle(QStringLiteral("New Texture Entry"));
            prompt.lblPrompt->setText(QStringLiteral("Enter the texture name EXACTLY as it appears\nin your WAD file"));
            prompt.editText->setText(QString());
        },
        [&answer](TformEnterText &prompt) { answer = prompt.editText->text(); });
    // The answer stays empty both after Cancel and after OK with no text, so this one test covers
    // both.
    if (!answer.isEmpty())
        InsertRow(typedBytes(answer), "0", "0", "0", "0");
}

void TformMain::CopyRow(int32_t row)
{
    m_state.clipEmpty = false;
    m_state.clipRed = gridMain->Cells(1, row).toByteArray();
    m_state.clipGreen = gridMain->Cells(2, row).toByteArray();
    m_state.clipBlue = gridMain->Cells(3, row).toByteArray();
    m_state.clipIntensity = gridMain->Cells(4, row).toByteArray();
}

void TformMain::PasteRow(int32_t row)
{
    if (m_state.clipEmpty)
        return;
    gridMain->setCells(1, row, m_state.clipRed);
    gridMain->setCells(2, row, m_state.clipGreen);
    gridMain->setCells(3, row, m_state.clipBlue);
    gridMain->setCells(4, row, m_state.clipIntensity);
    m_state.curRow = row;
    ShowRow(row);
}

void TformMain::itemEditCutClick()
{
    CopyRow(gridMain->Row());
    DeleteRow(gridMain->Row());
    m_state.curRow = gridMain->Row();
    setRowField(decimal(m_state.curRow));
    sBar->setPanelText(3, decimal(gridMain->RowCount() - 1));
    ShowRow(m_state.curRow);
}

void TformMain::itemEditCopyClick()
{
    CopyRow(gridMain->Row());
}

void TformMain::itemEditPasteClick()
{
    PasteRow(gridMain->Row());
}

void TformMain::itemToolsClearClick()
{
    if (!confirm(QStringLiteral("Clear the Texture List?")))
        return;
    ResetGrid();
    setStatus(QStringLiteral("0"), QStringLiteral("0"));
}

// File commands, start-up and settings

void TformMain::itemFileNewClick()
{
    ResetGrid();
    m_state.currentFile = m_state.radDir + QStringLiteral("newRadFile.rad");
    setCaption();
    setStatus(QStringLiteral("0"), QStringLiteral("0"));
}

void TformMain::itemFileOpenClick()
{
    dlgOpen.InitialDir = m_state.radDir;
    if (!dlgOpen.Execute(this))
        return;
    OpenRadFile(dlgOpen.FileName);
    setStatus(QStringLiteral("1"), decimal(gridMain->RowCount() - 1));
}

void TformMain::itemFileSaveClick()
{
    WriteRadFile(m_state.currentFile);
}

void TformMain::itemFileSaveAsClick()
{
    dlgSave.InitialDir = m_state.radDir;
    if (!dlgSave.Execute(this))
        return;
    const QString folder = ExtractFilePath(dlgSave.FileName);
    if (DirectoryExists(folder))
        WriteRadFile(dlgSave.FileName);
    else
        ShowMessage(QStringLiteral("Directory does not exist!\n\n") + folder);
}

void TformMain::WriteRadFile(const QString &path)
{
    writeRadFile(gridMain->gridModel()->cells(), path);
}

void TformMain::ParseRadList(const StringList &lines)
{
    showTable({radTable(lines), lines.count() > 0});
}

void TformMain::showTable(RadTable &&table)
{
    // Everything that can fail (the rows built, row 1 converted for the side
    // panel) is done before the table and the panel change, so a load that
    // fails leaves both as they were: cells, current row and scroll position.
    // Row 1 is shown once: it does not change after the first line.
    std::optional<PanelView> first;
    if (table.entries)
        first = panelView(table.cells.row(1));
    gridMain->replaceCells(std::move(table.cells));
    if (first) {
        m_state.curRow = 1;
        showPanel(*first);
    }
}

void TformMain::OpenRadFile(const QString &path)
{
    RadTable table = readRadFile(path);
    // Showing the new table takes memory too: the grid's rows, row 1's text.
    try {
        showTable(std::move(table));
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory::toOpen(path);
    }
    m_state.currentFile = path;
    setCaption();
}

QString TformMain::settingsPath() const
{
    return m_state.programDir + QStringLiteral("varrow.ini");
}

void TformMain::ReadSettings()
{
    const TIniFile ini(settingsPath());
    m_state.radDir = ini.ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), m_state.radDir);
    m_state.currentFile = ini.ReadString(QStringLiteral("defaults"), QStringLiteral("curfile"), m_state.currentFile);
}

void TformMain::WriteSettings()
{
    TIniFile ini(settingsPath());
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), m_state.radDir);
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("curfile"), m_state.currentFile);
}
void TformMain::itemToolsImportClick()
{
    dlgOpenDump.InitialDir = m_state.radDir;
    if (!dlgOpenDump.Execute(this))
        return;
    importDump(dlgOpenDump.FileName);
}

void TformMain::importDump(const QString &path)
{
    QString name = ExtractFileName(path);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    RadTable table = readTextureDump(path);
    try {
        showTable(std::move(table));
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory::toImport(path);
    }
    m_state.currentFile = m_state.radDir + name + QStringLiteral(".rad");
    setCaption();
    setStatus(QStringLiteral("1"), decimal(gridMain->RowCount() - 1));
}
void TformMain::itemToolsOptionsClick()
{
    runOptionsCommand(this, m_state.radDir, m_state.programDir, [this] { WriteSettings(); });
}
void TformMain::Contents1Click()
{
    runOwnDialog(
        this, formHelp,
        [this](TformHelp &help) { help.helpFile = m_state.programDir + QStringLiteral("ruruvuvuzudo.rtf"); },
        [](TformHelp &) {});
}

void TformMain::itemHelpAboutClick()
{
    runOwnDialog(this, formAbout, [](TformAbout &) {}, [](TformAbout &) {});
}
