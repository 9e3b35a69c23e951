#pragma once
// The first screen of a long page as a page of its own. Reading and laying
// out a report of ten thousand table cells takes the rich-text engine a
// second, one of twenty years of weeks half a minute; the first screen holds
// a few hundred of them. The preview is the page down to the rows that fill
// the screen, cut in its table that goes on below (and to the right, when
// that table is many screens wide), followed by a few rows that hold the
// widest cells of the rest of the table: so its columns have the widths they
// have in the whole page, and what the screen shows of the preview is what
// it shows of the page. The rows below the cut are no part of the page and
// are never shown; the page itself replaces the preview once it is laid out.

#include <QRectF>
#include <QSize>
#include <QStringList>

class QTextDocument;

struct TPagePreview {
    // The preview's lines; empty when the page is short enough to be read
    // whole at once (or has no table that can be cut).
    QStringList lines;
    // The cut table: the how-manieth table of the page not inside another
    // table (from 0), the rows of the page it keeps (the rows after them
    // only give the columns their widths), and the columns it keeps (all
    // when -1). No table is cut when rows is -1: all of the preview is the
    // page's own, the page down to the end of a table or line.
    int table = -1;
    int rows = 0;
    int columns = -1;
    // The share of the page's table rows the preview keeps, to guess the
    // page's height from the preview's.
    double share = 1;
    // When it keeps only some columns: every column's width as guessed
    // from the rows kept (in pixels, roughly), to guess where the columns
    // it leaves out stand on the page (PreviewPlaces).
    QVector<double> guessedWidths;
};

// The preview of page for a view of the given size (in pixels, at the top
// of the page).
TPagePreview PagePreview(const QStringList& page, const QSize& view);

// The part of the preview's document, laid out, that is the page's own:
// above the rows that only give the cut table's columns their widths, and
// left of the columns it leaves out (in the document's units).
QRectF PreviewArea(QTextDocument& doc, const TPagePreview& preview);

// Where the columns of a table many screens wide stand on its page: the
// left edge of each column's text, and last the page's right edge, with the
// page taken to run evenly between two of them. A view keeps its place in
// the table by its column while the page is laid out anew.
using TColumnPlaces = QVector<qreal>;

// The places of the columns of the table-th table of a laid-out document
// (not inside another one, from 0) on it; none when there is no such table.
TColumnPlaces TableColumnPlaces(QTextDocument& doc, int table);

// The places of the cut table's columns on the whole page, guessed from
// the preview's document, laid out: those the preview keeps where they
// stand in it, those it leaves out from their guessed widths, scaled as the
// guesses of those kept came out. None when the preview keeps every column
// (its document is as wide as the page).
TColumnPlaces PreviewPlaces(QTextDocument& doc, const TPagePreview& preview);

// Where x on a page whose table's columns stand at from is on the same page
// whose columns stand at to: at the same share of the same column. Left of
// the first column nothing moves, right of the last the page's right edge
// keeps its distance.
qreal SamePlace(qreal x, const TColumnPlaces& from, const TColumnPlaces& to);

// A table of many weeks side by side (the weeks of years, a column each) is
// read in blocks of columns: the engine reads and lays out a table in a time
// that grows faster than its cells, and holds all of it while it is shown
// or printed; blocks of a year's weeks each take the time of a year's page.
// Each block is the page with that table cut to its label columns (those at
// its left that name the rows) and the block's columns; the rest of the page
// is in every block. Its columns are as wide and its rows as high as in the
// whole table where every row keeps to one height (rows of one kind of type
// on one line each): the blocks side by side show the whole table.
struct TPageBlocks {
    // the blocks' pages; none when the page has no table wide enough to
    // be cut, or one that cannot be cut between its columns
    QVector<QStringList> pages;
    // the cut table: the how-manieth table of the page not inside another
    // one (from 0), its label columns and the first column of each block
    int table = -1;
    int labelColumns = 0;
    QVector<int> firstColumns;
};

// The columns of a block (about a year of weeks): a table of fewer than
// one and a half times as many beside its labels is read whole.
constexpr int kBlockColumns = 52;

// A block but the last ends with the next block's first column, where the
// view lays the blocks side by side; a print-out's sheets follow each other
// and take each column once (meeting false), and what follows the table on
// the page is only in the last block.
TPageBlocks PageBlocks(const QStringList& page, bool meeting = true);

// Where the cut table's columns are in block index's page, laid out (in the
// document's units): the text of the block's first column after the labels
// and, in a block but the last, the text of the next block's first column
// it ends with and the middle of the gap before that, where it meets the
// next block; the table's top and bottom.
struct TBlockSlice {
    bool valid = false;
    qreal first = 0;
    qreal next = 0;
    qreal seam = 0;
    qreal top = 0;
    qreal bottom = 0;
};
TBlockSlice BlockSlice(QTextDocument& doc, const TPageBlocks& blocks, int index);
