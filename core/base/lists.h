#pragma once
// Texts that hold lists: ';'-lists as the settings and parameters keep them,
// and lists with any one-character separator. Fields count from 1.

#include <QChar>
#include <QString>

int ListCount(const QString& list);
QString ListField(const QString& list, int n, bool clamp = false);
int ListFieldInt(const QString& list, int n, bool clamp = false);
double ListFieldFloat(const QString& list, int n, bool clamp = false);
bool InList(const QString& list, const QString& item);

int SepCount(QChar sep, const QString& text);
QString SepField(QChar sep, const QString& text, int n);
int SepFieldInt(QChar sep, const QString& text, int n);
double SepFieldFloat(QChar sep, const QString& text, int n);
