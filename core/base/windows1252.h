#pragma once
// Texts as the database holds them. The database's "latin1" is Windows-1252:
// besides ISO-8859-1 it holds the euro sign, typographic quotes, dashes and a
// few letters in 0x80..0x9F. Characters outside it would be stored as '?', so
// they are refused where they are typed; NUL counts as one because it ends
// texts in C interfaces.

#include <QByteArray>
#include <QString>

QByteArray ToWindows1252(const QString& text);
QString FromWindows1252(const char* data, qsizetype size);
// The index of the first character that cannot be stored (a surrogate pair
// counts from its first half), or -1.
qsizetype FirstUnstorableChar(const QString& text);
// The text without the characters that cannot be stored.
QString StorableText(const QString& text);
