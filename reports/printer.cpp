/*
 * Keeps one lazily created QPrinter for the program and sends print-outs to it. Printer creates it
 * at high resolution and switches it to PDF output when the system lists no printers. FreePrinter
 * deletes it, so the next call builds a new one. PrintDocument first asks for a PDF file in that
 * case, stores its folder in the ini file for pdfFolder, then prints through WorkOnPages and
 * reports the result. ApplyPrintSettings copies orientation and margins from the ini file onto a
 * printer, raising them to the printer's minimum when needed.
 */
#include "printer.h"

#include "files.h"
#include "filedialog.h"
#include "inifile.h"
#include "message.h"
#include "printpages.h"
#include "settings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

// Created by Printer and deleted only by FreePrinter.
QPrinter* thePrinter = nullptr;

const QString kSection = QStringLiteral("FEinstellungen_Drucken");
// The folder the last print-out into a file went to.
const QString kFileSection = QStringLiteral("Ausdruck");
const QString kFolderKey = QStringLiteral("Verzeichnis");

QString pdfFolder()
{
    // The stored folder is used only while it still exists as a directory. After it come the
    // documents folder, then home.
    const QString last = IniFile() ? IniFile()->ReadString(kFileSection, kFolderKey, QString()) : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

}  // namespace

QPrinter* Printer()
{
    if (!thePrinter) {
        // The output format is chosen once here. A printer installed later is seen only after
        // FreePrinter.
        thePrinter = new QPrinter(QPrinter::HighResolution);
        // without a printer every print-out is a file the user chooses
        if (QPrinterInfo::availablePrinters().isEmpty())
            thePrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    return thePrinter;
}

void FreePrinter()
{
    delete thePrinter;
    thePrinter = nullptr;
}

bool PrintsToFile()
{
    return Printer()->outputFormat() == QPrinter::PdfFormat;
}

QString ProposedPdfFile(const QString& name)
{
    const QDir folder(pdfFolder());
    const QString stem = name + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString file = folder.filePath(stem + QStringLiteral(".pdf"));
    // For a stem S this tries S.pdf, then S (2).pdf, S (3).pdf, and so on until a name is free.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder.filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return file;
}

bool PrintDocument(QWidget* parent, const TPrintPage& page, const QString& name)
{
    QPrinter* printer = Printer();
    QString file;
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        file = ChooseFileToSave(parent, QStringLiteral("Ausdruck als PDF-Datei speichern"), ProposedPdfFile(name),
                                QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"));
        // An empty name means the user cancelled the file dialog.
        if (file.isEmpty())
            return false;
        file = QDir::toNativeSeparators(file);
        printer->setOutputFileName(file);
        // The folder is remembered once the file is chosen, even if printing then fails.
        if (IniFile())
            IniFile()->WriteString(kFileSection, kFolderKey, QFileInfo(file).absolutePath());
    }
    // cancelled starts true, so if Print never runs the result is a silent false and any begun
    // file is removed.
    bool printed = false, cancelled = true;
    WorkOnPages(page, printer, QStringLiteral("Der Ausdruck wird erstellt"),
                [&](TPrintPages& pages, const std::function<bool(int, int)>& progress) {
                    printed = pages.Print(progress, &cancelled);
                    return printed;
                });
    if (printed) {
        if (!file.isEmpty())
            ShowMsg(QStringLiteral("Der Ausdruck steht in der PDF-Datei\r%1").arg(file));
        return true;
    }
    if (cancelled) {
        // a print-out given up leaves no part of a file behind
        if (!file.isEmpty())
            QFile::remove(file);
        return false;
    }
    // Reached only when Print ran, did not succeed and did not report a cancel.
    ShowMsg(file.isEmpty() ? QStringLiteral("Der Ausdruck ist misslungen: der Drucker ist nicht bereit.")
                           : QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(file));
    return false;
}

void ApplyPrintSettings(QPrinter* printer)
{
    const bool landscape = IniFile() && IniFile()->ReadBool(kSection, QStringLiteral("Querformat"), false);
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // negative margins would make no sense to the page layout; 0 stands for them
    // above 5 cm, the most the print settings allow, 5 cm stands for them
    const auto mm = [](double cm) { return cm > 0 ? qMin(cm, 5.0) * 10.0 : 0.0; };
    // Example: 7 cm gives 50 mm, 1.5 cm gives 15 mm, −1 cm gives 0.
    const QMarginsF m(mm(ReadNumberSetting(kMarginLeft)), mm(ReadNumberSetting(kMarginTop)),
                      mm(ReadNumberSetting(kMarginRight)), mm(ReadNumberSetting(kMarginBottom)));
    // With full page off, painting starts inside the margins set next.
    printer->setFullPage(false);
    if (!printer->setPageMargins(m, QPageLayout::Millimeter)) {
        // The printer's hardware margins are larger: take as much as it allows.
        QPageLayout layout = printer->pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        const QMarginsF min = layout.minimumMargins();
        // Each side separately takes the larger value: a wanted 3 mm left margin against a 4.2 mm
        // minimum becomes 4.2 mm, while the other sides keep their wanted values.
        layout.setMargins(QMarginsF(qMax(m.left(), min.left()), qMax(m.top(), min.top()),
                                    qMax(m.right(), min.right()), qMax(m.bottom(), min.bottom())));
        printer->setPageLayout(layout);
    }
}
