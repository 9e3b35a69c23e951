#pragma once
// Keeps characters the database cannot hold out of every text field. The
// database stores Windows-1252; anything else (emoji, Cyrillic, NUL) would
// come back as '?'. The guard watches each line edit and memo of the
// application as it is first shown, takes a refused character out again as
// soon as it is typed or pasted, and says so once per edit.

#include <QString>

class QWidget;

// Bounds a memo (QPlainTextEdit, QTextEdit) to width characters, as a line
// edit's maxLength does; 0 removes the bound.
void SetMemoMaxLength(QWidget* memo, int width);

// Installs the guard on the application (once; later calls do nothing).
void InstallTextGuard();

// The message shown for a refused character.
QString UnstorableCharMessage(const QString& text);
