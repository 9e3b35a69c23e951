#pragma once
// The synchronisation with a central server: the changes of both sides
// since a date are exported into the working folder ("local_zudevivid.bak"
// from here, "ip_zudevivid.bak" from there) and each file is replayed into
// the other side. Only training data travels; the bookkeeping of either
// side (tableroles.h) stays where it is.
//
// The window moves its date on only after a synchronisation that went
// through: after any failure the next one starts from the same date, and
// replaying rows twice changes nothing.

#include "exchange.h"

#include <QString>

class TLogin;
class TMysqlObj;

struct TSyncResult {
    bool Ok = false;         // both files written and replayed without a failure
    bool Connected = false;  // both connections were opened
    bool ConnectionLost = false;
    bool Cancelled = false;
    // What went wrong, for the user: the cause and what to do next; empty
    // when Ok.
    QString Message;
};

// Opens a connection to host and one to this installation's database, both
// with the login of like and without login rows, and synchronises the
// changes since since ("dd.mm.yyyy"; empty: everything). Runs on any thread.
TSyncResult Synchronise(const TLogin& like, const QString& host, const QString& workDir, const QString& since,
                        TExchangeMemo* memo, const TExchangeCancel& cancel = {});
