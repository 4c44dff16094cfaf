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

QString programDir;
QString radDir;
QString currentFile;
int32_t curRed = 0;
int32_t curGreen = 0;
int32_t curBlue = 0;
int32_t curRow = 0;
QByteArray clipRed;
QByteArray clipGreen;
QByteArray clipBlue;
QByteArray clipIntensity;
bool clipEmpty = false;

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

// The colour as the label shows it after a colour choice: the decimal components.
QString componentsText()
{
    return decimal(curRed) + QStringLiteral(" , ") + decimal(curGreen) + QStringLiteral(" , ") + decimal(curBlue);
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

TformMain::~TformMain() = default;

void TformMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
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

void TformMain::setCaption()
{
    setWindowTitle(QStringLiteral("Corvale Varrow RAD Editor - ") + currentFile);
}

void TformMain::setRowField(const QString &row)
{
    sBar->setPanelText(1, row);
}

void TformMain::setStatus(const QString &row, const QString &total)
{
    sBar->setPanelText(1, row);
    sBar->setPanelText(3, total);
}

void TformMain::FormShow()
{
    programDir = programDirOverride().isEmpty() ? programDirectory() : programDirOverride();
    radDir = programDir;
    clipEmpty = true;
    curRed = 0;
    curGreen = 0;
    curBlue = 0;
    lblRGB->setText(componentsText());
    curRow = 1;
    itemFileNew->trigger();
    const QString newFile = currentFile;
    ReadSettings();
    // A stored file that is not reopened gives way to the new file's name,
    // so that Save never writes the empty table over a file it could not read.
    try {
        if (FileExists(currentFile))
            OpenRadFile(currentFile);
        else
            currentFile = newFile;
    } catch (...) {
        currentFile = newFile;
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
    curRed = StrToInt(red);
    curGreen = StrToInt(green);
    curBlue = StrToInt(blue);
    lblRGB->setText(displayText(joinRgb(red, green, blue)));
    pnlColor->setColor(swatchColor(curRed, curGreen, curBlue));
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
    curRed = view.red;
    curGreen = view.green;
    curBlue = view.blue;
    lblRGB->setText(view.label);
    pnlColor->setColor(swatchColor(curRed, curGreen, curBlue));
    pnlColor->repaint();
    edIntensity->setText(view.intensity);
}

void TformMain::SplitColor(TColor color)
{
    int64_t c = color;
    curRed = 0;
    curGreen = 0;
    curBlue = 0;
    if (c > 16777215)
        c -= (c / 16777216) * 16777216;
    if (c > 65535) {
        curBlue = int32_t(c / 65536);
        c -= int64_t(curBlue) * 65536;
    }
    if (c > 255) {
        curGreen = int32_t(c / 256);
        c -= int64_t(curGreen) * 256;
    }
    curRed = int32_t(c);
}

void TformMain::pnlColorClick()
{
    dlgColor.setColor(pnlColor->Color());
    if (!dlgColor.Execute(this))
        return;
    pnlColor->setColor(dlgColor.Color());
    SplitColor(pnlColor->Color());
    lblRGB->setText(componentsText());
}

void TformMain::stepIntensity(int32_t step)
{
    const QByteArray trimmed = Trim(edIntensity->Text());
    const int32_t value = trimmed.isEmpty() ? 0 : StrToInt(trimmed);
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
    if (curRow < 1 || curRow >= gridMain->RowCount())
        return;
    gridMain->setCells(1, curRow, IntToStr(curRed));
    gridMain->setCells(2, curRow, IntToStr(curGreen));
    gridMain->setCells(3, curRow, IntToStr(curBlue));
    gridMain->setCells(4, curRow, edIntensity->Text());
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
    gridMain->insertRow(y, {texture, red, green, blue, intensity});
    gridMain->viewport()->repaint();
    setStatus(decimal(y), decimal(gridMain->RowCount() - 1));
}

void TformMain::DeleteRow(int32_t row)
{
    if (gridMain->RowCount() == 2) {
        ResetGrid();
        return;
    }
    gridMain->deleteRow(row);
    gridMain->viewport()->repaint();
}

void TformMain::gridMainClick()
{
    if (gridMain->Row() == curRow)
        return;
    curRow = gridMain->Row();
    setRowField(decimal(curRow));
    ShowRow(curRow);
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
    if (!answer.isEmpty())
        InsertRow(typedBytes(answer), "0", "0", "0", "0");
}

void TformMain::CopyRow(int32_t row)
{
    clipEmpty = false;
    clipRed = gridMain->Cells(1, row).toByteArray();
    clipGreen = gridMain->Cells(2, row).toByteArray();
    clipBlue = gridMain->Cells(3, row).toByteArray();
    clipIntensity = gridMain->Cells(4, row).toByteArray();
}

void TformMain::PasteRow(int32_t row)
{
    if (clipEmpty)
        return;
    gridMain->setCells(1, row, clipRed);
    gridMain->setCells(2, row, clipGreen);
    gridMain->setCells(3, row, clipBlue);
    gridMain->setCells(4, row, clipIntensity);
    curRow = row;
    ShowRow(row);
}

void TformMain::itemEditCutClick()
{
    CopyRow(gridMain->Row());
    DeleteRow(gridMain->Row());
    curRow = gridMain->Row();
    setRowField(decimal(curRow));
    sBar->setPanelText(3, decimal(gridMain->RowCount() - 1));
    ShowRow(curRow);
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
    currentFile = radDir + QStringLiteral("newRadFile.rad");
    setCaption();
    setStatus(QStringLiteral("0"), QStringLiteral("0"));
}

void TformMain::itemFileOpenClick()
{
    dlgOpen.InitialDir = radDir;
    if (!dlgOpen.Execute(this))
        return;
    OpenRadFile(dlgOpen.FileName);
    setStatus(QStringLiteral("1"), decimal(gridMain->RowCount() - 1));
}

void TformMain::itemFileSaveClick()
{
    WriteRadFile(currentFile);
}

void TformMain::itemFileSaveAsClick()
{
    dlgSave.InitialDir = radDir;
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
        curRow = 1;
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
    currentFile = path;
    setCaption();
}

QString TformMain::settingsPath() const
{
    return programDir + QStringLiteral("varrow.ini");
}

void TformMain::ReadSettings()
{
    const TIniFile ini(settingsPath());
    radDir = ini.ReadString(QStringLiteral("defaults"), QStringLiteral("raddir"), radDir);
    currentFile = ini.ReadString(QStringLiteral("defaults"), QStringLiteral("curfile"), currentFile);
}

void TformMain::WriteSettings()
{
    TIniFile ini(settingsPath());
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("raddir"), radDir);
    ini.WriteString(QStringLiteral("defaults"), QStringLiteral("curfile"), currentFile);
}
void TformMain::itemToolsImportClick()
{
    dlgOpenDump.InitialDir = radDir;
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
    currentFile = radDir + name + QStringLiteral(".rad");
    setCaption();
    setStatus(QStringLiteral("1"), decimal(gridMain->RowCount() - 1));
}
void TformMain::itemToolsOptionsClick()
{
    runOptionsCommand(this, radDir, programDir, [this] { WriteSettings(); });
}
void TformMain::Contents1Click()
{
    runOwnDialog(
        this, formHelp, [](TformHelp &help) { help.helpFile = programDir + QStringLiteral("ruruvuvuzudo.rtf"); },
        [](TformHelp &) {});
}

void TformMain::itemHelpAboutClick()
{
    runOwnDialog(this, formAbout, [](TformAbout &) {}, [](TformAbout &) {});
}
