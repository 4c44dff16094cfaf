#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The editor's state: the folders and file it works with, the side panel's
// colour and row, and the copy buffer. The main window holds one.
struct EditorState {
    QString programDir;   // the program's folder, with a trailing separator
    QString radDir;       // the default RAD directory
    QString currentFile;  // the RAD file Save writes
    int32_t curRed = 0, curGreen = 0, curBlue = 0;  // the colour in the side panel
    int32_t curRow = 0;   // the row Apply writes; the row last shown
    QByteArray clipRed, clipGreen, clipBlue, clipIntensity;  // the copy buffer
    bool clipEmpty = false;  // nothing copied or cut yet

    // The values at start-up, for a program kept in `dir`: the RAD directory
    // is the program's own, nothing is copied, row 1 is the current row.
    void reset(const QString &dir)
    {
        *this = EditorState();
        programDir = dir;
        radDir = dir;
        clipEmpty = true;
        curRow = 1;
    }
};
