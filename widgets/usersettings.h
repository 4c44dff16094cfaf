#pragma once

// Qt keeps the state of its own dialogs (custom colours, file dialog history
// and view) in a settings file in the user's configuration folder that every
// Qt program of the user shares. This program's dialogs must neither take
// anything from it nor leave anything in it: points Qt's user-scope settings
// at a place where no file can exist. Call at start-up, before any dialog
// exists (before or after QApplication); the file and colour dialogs call it
// too.
// Settings opened by file name (varrow.ini) are not affected.
void isolateQtUserSettings();
