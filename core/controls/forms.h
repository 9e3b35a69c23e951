#pragma once
// A window's position and size in the configuration file, in the section
// named like the window's objectName (keys Left, Top, Width, Height).

class QWidget;

void RestoreFormPos(QWidget* form, bool withSize);
void SaveFormPos(QWidget* form, bool withSize);
