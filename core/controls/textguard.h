#pragma once
// Guards the texts of every window, each widget as it is first shown:
// - Keeps characters the database cannot hold out of every text field. The
//   database stores Windows-1252; anything else (emoji, Cyrillic, NUL) would
//   come back as '?'. A refused character is taken out again as soon as it
//   is typed or pasted, and the edit says so.
// - Shows every label's text as it stands: Qt reads a label text that looks
//   like markup as rich text, so a stored name such as "<img src=...>" would
//   load files or draw pictures. Only a label its form marks as rich text
//   (fixed markup of the program's own) keeps it.

#include <QString>

class QWidget;

// Bounds a memo (QPlainTextEdit, QTextEdit) to width characters, as a line
// edit's maxLength does; 0 removes the bound.
void SetMemoMaxLength(QWidget* memo, int width);

// Installs the guard on the application (once; later calls do nothing).
void InstallTextGuard();

// The message shown for a refused character.
QString UnstorableCharMessage(const QString& text);
