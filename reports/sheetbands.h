#pragma once
// How a page laid out for the paper is read for cutting it into sheets: its
// tables' label columns, header rows and captions, found from what their
// cells hold, and the page from top to bottom in bands (a table, or the text
// between tables) with where their texts, lines and columns are.

#include <QHash>
#include <QPair>
#include <QVector>

class QTextDocument;
class QTextFrame;
class QTextTable;

// How a table is read: its label columns at the left (the athlete, the
// exercise and its measure, the week) and its header rows at the top (the
// weeks and their marks, the names of the columns). Both are found from what
// the cells hold, the same way for every report. The label columns end with
// the first column whose rows hold a word in regular type ("Wh", a name in a
// week table), bold names and exercise numbers going on to the next column;
// else the first column labels the rows; no cell is cut at their edge. The
// header rows are those a first cell spans, or those above the first row of
// data: a row labelled with a word in regular type, or labelled at all and
// holding values in regular type. A table whose first cells hold stacks of
// tables side by side has the first table of its first cell as its head.
// Rows of one cell across the table at its top are its caption.
struct TTableHeads {
    int headerRows = 0;
    int labelColumns = 0;
    QTextFrame* headerTable = nullptr;
    // rows of one cell across the whole table at its top
    int captionRows = 0;
};

// The table a band of the page is: a table of one cell holding one table
// stands for that table.
QTextTable* BandTable(QTextFrame* frame);

TTableHeads TableHeads(const QTextDocument& doc, QTextTable* table);

// Stretches of x or of y, from and to.
using TStretches = QVector<QPair<qreal, qreal>>;

// A stretch of the document from top to bottom whose sheets across are cut
// alike: one table, or the text between two tables. A table is cut at the
// edges of its columns, the text in gaps between its words; pages end in
// gaps between lines.
struct TBandText {
    // text between tables, not a table
    bool text = false;
    qreal top = 0;
    qreal bottom = 0;
    qreal right = 0;
    TStretches texts;        // across
    TStretches lines;        // down
    TStretches ink;          // down, the lines that show text
    QVector<qreal> columns;  // a table's column edges
    // the table's label columns, from its left edge: on every sheet
    qreal labelLeft = 0;
    qreal labelRight = 0;
    // the table's header rows, from its top: on every page it goes on to
    qreal headerBottom = 0;
    // its caption rows, from its top: on every sheet from the left
    qreal captionBottom = 0;
    // where its first row of data ends: no page ends above that
    qreal keepTogether = 0;
    // the tops of the rows that begin a group of rows (those with a label
    // in the first column; the rows below without one belong to it)
    QVector<qreal> groups;
};

// The bands of doc, laid out, from top to bottom; heads: those of its tables.
QVector<TBandText> BandTexts(QTextDocument& doc, const QHash<QTextTable*, TTableHeads>& heads);
