#pragma once
// Lowest layer of the program: ISO weeks, numbers with the decimal comma,
// ';'-lists and other one-character lists, small drawing and HTML snippets,
// and the process-wide globals WorkDir, GrafikUrl and IniFile.
//
// Dates and numbers are formatted explicitly here ("dd.mm.yyyy", decimal
// comma) instead of through the user's locale, so every conversion of the
// program gives the same text whatever the desktop is set to.

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>

class QPainter;
class TIniFile;

// Working directory, always ending with the directory separator ('/').
extern QString WorkDir;
// WorkDir with backslashes turned into '/' plus "Grafik/": base of image links.
extern QString GrafikUrl;
// The one configuration file object (created and freed by the main window).
extern TIniFile* IniFile;

// Sets WorkDir (appending the separator when missing) and GrafikUrl from it.
void SetWorkDir(const QString& dir);

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// --- weeks -------------------------------------------------------------------
QDate Week1Monday(int year);
QString WeekOfDate(const QDate& date);
QString WeekOfDate(const QDateTime& dateTime);
// The Monday of a week text "ww/yyyy"; the current date and time on bad input.
QDateTime WeekToDate(const QString& week);

// --- dates -------------------------------------------------------------------
// "dd.mm.yyyy"; an invalid date gives the empty text.
QString DateToStr(const QDate& date);
QString DateTimeToStr(const QDateTime& dt);
// Reads "d.m.yyyy" or "d.m.yy" (two-digit years 00-49 are 20xx, 50-99 19xx);
// an invalid QDate when the text is no date.
QDate StrToDate(const QString& text);

// --- numbers -------------------------------------------------------------------
// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4). The one place for
// this rule; qRound and std::round round halves away from zero.
double RoundHalfEven(double value);
QString FloatToDezText(int decimals, double value);
double TextToFloat(const QString& text);
int TextToInt(const QString& text);
// Integer text to int; def when empty or not an integer.
int StrToIntDef(const QString& text, int def);

// --- texts as the database holds them -------------------------------------------
// The database's "latin1" is Windows-1252: besides ISO-8859-1 it holds the
// euro sign, typographic quotes, dashes and a few letters in 0x80..0x9F.
// Characters outside it would be stored as '?', so they are refused where
// they are typed; NUL counts as one because it ends texts in C interfaces.
QByteArray ToWindows1252(const QString& text);
QString FromWindows1252(const char* data, qsizetype size);
// The index of the first character that cannot be stored (a surrogate pair
// counts from its first half), or -1.
qsizetype FirstUnstorableChar(const QString& text);
// The text without the characters that cannot be stored.
QString StorableText(const QString& text);

// --- ';'-lists -------------------------------------------------------------------
int ListCount(const QString& list);
QString ListField(const QString& list, int n, bool clamp = false);
int ListFieldInt(const QString& list, int n, bool clamp = false);
double ListFieldFloat(const QString& list, int n, bool clamp = false);
bool InList(const QString& list, const QString& item);

// --- lists with any one-character separator ---------------------------------------
int SepCount(QChar sep, const QString& text);
QString SepField(QChar sep, const QString& text, int n);
int SepFieldInt(QChar sep, const QString& text, int n);
double SepFieldFloat(QChar sep, const QString& text, int n);

// --- side flags shared by text alignment and HTML borders --------------------------
enum TSideFlag {
    sfLeft = 1,
    sfCenter = 2,
    sfRight = 4,
    sfTop = 8,
    sfBaseline = 0x10,
    sfBottom = 0x20
};

// A drawing surface with the state the owner-drawn controls and grids rely on:
// a current pen position and a text alignment that decides which point of the
// text the coordinates of TextOut name.
class TCanvas {
public:
    explicit TCanvas(QPainter* painter) : Painter(painter) {}
    QPainter* Painter;
    int TextAlign = 0;  // side flags: sfRight, sfCenter, sfBottom, sfBaseline
    QPoint PenPos;
    void MoveTo(int x, int y) { PenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
};

void SetFontStyle(TCanvas& canvas, int bold, int italic, int underline);
void SetTextAlignFlags(TCanvas& canvas, int flags);
void DrawCanvasLine(TCanvas& canvas, int x1, int y1, int x2, int y2);
QString HtmlBorderStyle(int flags, const QString& colour);

// --- other -------------------------------------------------------------------
bool DirExists(const QString& path);
// Monotonic high-resolution counter in nanoseconds.
qint64 PerfCounter();
// Time since counter as "N ms" or "N,NN s"; counter is moved to now.
QString Stopwatch(bool milliseconds, qint64& counter);

// --- the program's own files -----------------------------------------------------
// Full path of the executable; the configuration file and the embedded
// server's folders are found beside it. Tests point it into a scratch folder.
QString ProgramPath();
void SetProgramPath(const QString& path);
QString ProgramDir();       // without trailing separator
QString ConfigFileName();   // the program path with the extension "ini"
