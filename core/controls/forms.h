#pragma once
// A window's position and size in the configuration file, in the section
// named like the window's objectName (keys Left, Top, Width, Height).

class QWidget;

void RestoreFormPos(QWidget* form, bool withSize);
void SaveFormPos(QWidget* form, bool withSize);

// Keeps every window at least as large as its layout needs. A window's
// native window is made at the size its form was drawn at, and the layout
// grows it while it is shown; a window system that reports the made size
// back afterwards (the report waits in the queue, and a window that loads
// its records while it appears takes it in between) would squeeze the
// window's controls. Without a window manager nothing else holds the
// minimum. Installed on the application once; later calls do nothing.
void InstallWindowSizeGuard();
