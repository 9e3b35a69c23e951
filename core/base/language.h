#pragma once
// The program speaks German whatever the machine is set to: Qt's own texts
// (the buttons of message boxes, the file, print and colour dialogs) come
// from Qt's German translations, and the default locale is German, so
// widgets that format by locale do as the rest of the program does.

// Installs the translations and the locale on the running application
// (once; later calls do nothing). False when Qt's German translations are
// not installed (the stock texts then stay English).
bool UseGermanLanguage();
