#pragma once
// Where the program finds its files: the executable's folder (configuration
// file, embedded server), the working directory and the image folder the
// report pages link to. Tests point the program path into a scratch folder.

#include <QString>

// Full path of the executable; the configuration file and the embedded
// server's folders are found beside it.
QString ProgramPath();
void SetProgramPath(const QString& path);
QString ProgramDir();       // without trailing separator
QString ConfigFileName();   // the program path with the extension "ini"

// Working directory, always ending with the directory separator ('/').
QString WorkDir();
// WorkDir with backslashes turned into '/' plus "Grafik/": base of image links.
QString GrafikUrl();
// Sets WorkDir (appending the separator when missing) and GrafikUrl from it.
void SetWorkDir(const QString& dir);

bool DirExists(const QString& path);
