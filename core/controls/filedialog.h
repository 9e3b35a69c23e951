#pragma once
// Every file and folder the person chooses is chosen here: in Qt's own
// dialog whatever the desktop offers, so that it speaks German as the rest of
// the program does (language.h), with dates as the program writes them
// ("13.12.2026 09:15", not the machine's "12/13/26 9:15 AM"), sizes with the
// decimal comma, and columns wide enough for what they show.

#include <QString>

class QWidget;

// A folder; empty when the person cancels.
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& start);
// An existing file; empty when the person cancels.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
// A file to write, proposed given as path; a name typed without an ending
// gets suffix. Empty when the person cancels.
QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                         const QString& suffix);
