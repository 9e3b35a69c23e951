/*
 * Sets the German locale and loads Qt's German translation once per process, returning the cached
 * result on later calls.
 */
#include "language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool UseGermanLanguage()
{
    static bool done = false;
    static bool loaded = false;
    // Without an application nothing is marked done, so a call made too early can be repeated once
    // it exists.
    if (done || !QCoreApplication::instance())
        return loaded;
    done = true;
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    // qt_de pulls in the German texts of every Qt module that has them
    auto* translator = new QTranslator(QCoreApplication::instance());
    loaded = translator->load(german, QStringLiteral("qt"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}
