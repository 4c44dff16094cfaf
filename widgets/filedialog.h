#pragma once

#include <QFlags>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

enum TOpenOption {
    ofHideReadOnly = 0x1,    // Qt's dialog has no read-only box anyway
    ofOverwritePrompt = 0x2, // save: ask before a file is replaced
    ofPathMustExist = 0x4,   // implied by ofFileMustExist
    ofFileMustExist = 0x8,   // open: only an existing file can be chosen
    ofEnableSizing = 0x10,   // Qt's dialog is always resizable
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// The open dialog: Qt's own file dialog, one for every use as long as its
// owner lives, so it keeps between uses the name and the file type chosen at
// the last OK. Each use it opens in InitialDir, with FileName (a full path,
// empty at first) in its name box and the FilterIndex type selected; OK on
// that name chooses the same file again, wherever the dialog is showing.
class TOpenDialog
{
public:
    TOpenDialog();
    ~TOpenDialog();
    TOpenDialog(const TOpenDialog &) = delete;
    TOpenDialog &operator=(const TOpenDialog &) = delete;

    QString Title;
    // "Description|pattern|Description|pattern": one file type per pair,
    // shown by its description; several patterns are separated by ";".
    // Patterns match without regard to case, and "*.*" matches every file.
    QString Filter;
    int FilterIndex = 1;    // 1-based; after OK, the type chosen
    QString DefaultExt;     // without the dot; added to a name without one
    QString InitialDir;     // the folder shown; the caller sets it before each use
    QString FileName;       // full path chosen at the last OK
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

    // Shows the dialog modally over parent. OK: true, FileName the full path
    // chosen, FilterIndex the type chosen. Cancel: false, nothing changed.
    bool Execute(QWidget *parent);

protected:
    explicit TOpenDialog(bool save);

private:
    QFileDialog *dialogFor(QWidget *parent);

    bool m_save = false;
    QPointer<QFileDialog> m_dialog;
};

// The save dialog: any name may be chosen or typed, also that of an existing
// file and one in a folder that does not exist; nothing is asked before a
// file would be replaced unless ofOverwritePrompt is set, and the folder is
// not tested.
class TSaveDialog : public TOpenDialog
{
public:
    TSaveDialog() : TOpenDialog(true) {}
};
