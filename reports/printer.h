#pragma once
// The one printer of the program, and where a print-out goes.
//
// The printer object lives for the whole program, so the printer chosen in
// the print settings and the orientation stay as they were set. When the
// system has no printer, it writes PDF files, each where the user chooses
// (PrintDocument).

#include "printwork.h"

#include <QString>

class QPrinter;
class QWidget;

QPrinter* Printer();
// Frees the printer (program end); the next Printer() creates a new one.
void FreePrinter();

// Whether print-outs go into PDF files rather than to a printer.
bool PrintsToFile();

// The file name a print-out of the named report proposes: the name and
// today's date, in the folder chosen last (else the documents folder), with
// a number added while such a file exists.
QString ProposedPdfFile(const QString& name);

// Prints page on the program's printer as set up (margins, orientation)
// by the caller, on a worker (WorkOnPages). Into a file, the user chooses
// where first (a file that exists is replaced only when he says so) and a
// message says where the print-out went. False when nothing was printed:
// the choice or the print-out was cancelled (a file begun is removed), or
// the printer or file could not be written (a message says so).
bool PrintDocument(QWidget* parent, const TPrintPage& page, const QString& name);

// Margins in centimetres from ROben, RUnten, RLinks, RRechts (default "1";
// text that is no number reads 0) and the orientation from Querformat
// (default portrait) of section FEinstellungen_Drucken, set on the printer.
void ApplyPrintSettings(QPrinter* printer);
