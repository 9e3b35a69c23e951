#pragma once
// A small squad shared by the tests of the squad reports: the macrocycle G1
// (weeks 05 to 08 of 2008, men) with its framework plan and three selected
// athletes, two of whom trained; the empty macrocycle G2; information
// records for the squad filters; and helpers to read report pages.

#include "windowtestsupport.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "wndhtml.h"

#include <QRegularExpression>

#include <functional>

namespace squad {

// Runs a statement of the fixture; false (with a warning) when it failed.
inline bool Run(TMysqlObj& db, const QString& sql)
{
    db.Query(sql);
    if (!db.LastError().isEmpty())
        qWarning("%s: %s", qPrintable(db.LastError()), qPrintable(sql));
    return db.LastError().isEmpty();
}

// An exercise entry of one unit (te 1): position, data kind, exercise, load steps.
inline bool Entry(TMysqlObj& db, const QString& spid, const QString& wodate, int tag, int pos, int ueb,
                  const QString& steps, const QString& spi = QStringLiteral("I"))
{
    return Run(db, QString("INSERT te_ueb VALUES(\"%1\",\"%2\",%3,1,%4,\"%5\",\"N\",NOW(),NOW(),\"t\",%6,\"%7\",0,0)")
                       .arg(spid, wodate)
                       .arg(tag)
                       .arg(pos)
                       .arg(spi)
                       .arg(ueb)
                       .arg(steps));
}

// A weekly target of table ueb: repetitions, MHG and BW in tenths, SG and ANZ of the best set.
inline bool Target(TMysqlObj& db, const QString& spid, const QString& wodate, int ueb, int wh, int mhg, int bw)
{
    return Run(db, QString("INSERT ueb VALUES(\"%1\",\"%2\",%3,\"S\",\"N\",NOW(),NOW(),\"t\",%4,%5,%6,2,3)")
                       .arg(spid, wodate)
                       .arg(ueb)
                       .arg(wh)
                       .arg(mhg)
                       .arg(bw));
}

inline bool Record(TMysqlObj& db, const QString& spid, const QString& art, const QString& text, const QString& bis,
                   const QString& del = QStringLiteral("N"))
{
    return Run(db, QString("INSERT spinfo SET spid=\"%1\",art=\"%2\",von=\"2007-01-01\",del=\"%3\",info_text=\"%4\","
                           "bis=%5")
                       .arg(spid, art, del, text, bis));
}

// Alpha (weight class 62) trained exercises 1 and 3 in weeks 05 to 07:
// K 1-7 per week 12, 6, 4; Beta (69) exercise 1 in weeks 05 and 06: 10 and
// 5 repetitions, the second at a load of 0; Gamma (77) nothing. Delta is in
// the macrocycle but not selected.
inline bool Create(TMysqlObj& db)
{
    bool ok = true;
    for (const char* t : {"te_ueb", "ueb", "wo", "wk", "maz", "maz_sp", "sp", "spinfo"})
        ok = ok && Run(db, QString("DELETE FROM %1").arg(t));
    ok = ok && Run(db, "INSERT sp SET spid=\"alpha_a\",del=\"N\",name=\"Alpha\",vorname=\"Anton\",sex=0")
        && Run(db, "INSERT sp SET spid=\"beta_b\",del=\"N\",name=\"Beta\",vorname=\"Bernd\",sex=0")
        && Run(db, "INSERT sp SET spid=\"gamma_c\",del=\"N\",name=\"Gamma\",vorname=\"Gerda\",sex=1")
        && Run(db, "INSERT sp SET spid=\"delta_d\",del=\"N\",name=\"Delta\",vorname=\"Dora\",sex=1")
        && Run(db, "INSERT sp SET spid=\"epsilon_e\",del=\"N\",name=\"Epsilon\",vorname=\"Eva\",sex=1");
    ok = ok
        && Run(db, "INSERT maz SET id=\"G1\",del=\"N\",bez=\"MAZ Gruppe\",kbez=\"G08\",von=\"2008-01-28\","
                   "bis=\"2008-02-18\",abp_von=\"2008-02-04\",lap_von=\"2008-02-11\",sex=0")
        && Run(db, "INSERT maz SET id=\"G2\",del=\"N\",bez=\"MAZ leer\",kbez=\"L08\",von=\"2008-01-28\","
                   "bis=\"2008-02-11\",sex=1")
        && Run(db, "INSERT maz_sp SET mazid=\"G1\",spid=\"G1\",del=\"N\"")
        && Run(db, "INSERT maz_sp SET mazid=\"G1\",spid=\"beta_b\",del=\"N\",gew=690,ziel_rei=1200,ziel_sto=1500,"
                   "wk_rei=1150,wk_sto=1450,auswahl=\"Y\"")
        && Run(db, "INSERT maz_sp SET mazid=\"G1\",spid=\"alpha_a\",del=\"N\",gew=620,ziel_rei=1000,ziel_sto=1250,"
                   "wk_rei=950,wk_sto=1200,auswahl=\"Y\"")
        && Run(db, "INSERT maz_sp SET mazid=\"G1\",spid=\"gamma_c\",del=\"N\",gew=770,ziel_rei=900,ziel_sto=1100,"
                   "wk_rei=900,wk_sto=1100,auswahl=\"Y\"")
        && Run(db, "INSERT maz_sp SET mazid=\"G1\",spid=\"delta_d\",del=\"N\",gew=500,auswahl=\"N\"")
        && Run(db, "INSERT maz_sp SET mazid=\"G2\",spid=\"alpha_a\",del=\"N\",gew=620,auswahl=\"N\"");
    // actual training
    ok = ok && Entry(db, "alpha_a", "2008-01-28", 1, 1, 1, "100003020") && Entry(db, "alpha_a", "2008-01-28", 1, 2, 3, "120003020")
        && Entry(db, "alpha_a", "2008-02-04", 1, 1, 1, "100003010") && Entry(db, "alpha_a", "2008-02-04", 2, 1, 3, "120003010")
        && Entry(db, "alpha_a", "2008-02-11", 1, 1, 1, "100002020") && Entry(db, "beta_b", "2008-01-28", 1, 1, 1, "080005020")
        && Entry(db, "beta_b", "2008-02-04", 1, 1, 1, "000005010");
    // the framework plan (per cent of the target, in tenths): exercise 1 and the complex K 1-7 itself
    const char* weeks[] = {"2008-01-28", "2008-02-04", "2008-02-11", "2008-02-18"};
    const int k17[] = {30, 25, 20, 10};
    for (int i = 0; i < 4; ++i)
        ok = ok && Target(db, "G1", weeks[i], 1, 20, 700, 800) && Target(db, "G1", weeks[i], 117, k17[i], 0, 0);
    ok = ok && Run(db, "INSERT wo SET spid=\"G1\",wodate=\"2008-02-18\",del=\"N\",bel=2,wklg=\"WK\",verletzt=0");
    // Alpha's ITP: exercises 1 and 3 in every week, exercise 2 only in the last
    const int bw1[] = {1000, 1020, 1010, 1050};
    const int bw3[] = {1150, 1150, 1150, 1250};
    for (int i = 0; i < 4; ++i)
        ok = ok && Target(db, "alpha_a", weeks[i], 1, 12, 900, bw1[i]) && Target(db, "alpha_a", weeks[i], 3, 12, 1100, bw3[i]);
    ok = ok && Target(db, "alpha_a", weeks[3], 2, 10, 700, 800);
    ok = ok && Run(db, "INSERT wk SET spid=\"alpha_a\",datum=\"2008-02-16\",del=\"N\",rei1=1000,rei2=1050,rei3=-1075,"
                       "sto1=1250,sto2=1300,sto3=0,zk=2350");
    // information records for the squad filters
    ok = ok && Record(db, "alpha_a", "Kad", "A-Kader", "NULL") && Record(db, "beta_b", "Kad", "A-Kader", "NULL")
        && Record(db, "beta_b", "BW", "Sportfördergruppe", "NULL") && Record(db, "gamma_c", "Kad", "A-Kader", "\"2007-12-31\"")
        && Record(db, "gamma_c", "BW", "Sportfördergruppe", "NULL") && Record(db, "delta_d", "Kad", "A-Kader", "NULL", "Y")
        && Record(db, "epsilon_e", "Kad", "B-Kader", "NULL");
    return ok;
}

// The line that contains all of the texts; empty when none does.
inline QString LineWith(const QStringList& page, const QStringList& texts, int from = 0)
{
    for (int i = std::max(0, from); i < page.size(); ++i) {
        bool all = true;
        for (const QString& t : texts)
            all = all && page[i].contains(t);
        if (all)
            return page[i];
    }
    return QString();
}

// The lines from the first line containing start up to the end of its table.
inline QStringList Block(const QStringList& page, const QString& start)
{
    QStringList lines;
    bool in = false;
    for (const QString& l : page) {
        if (!in && l.contains(start))
            in = true;
        if (in) {
            lines << l;
            if (l.startsWith("</TABLE>"))
                break;
        }
    }
    return lines;
}

inline int CountOf(const QStringList& page, const QString& text)
{
    int n = 0;
    for (const QString& l : page)
        n += l.count(text);
    return n;
}

// An undefined number written as text in a cell, or the point of the
// server's number format in an average.
inline bool HasUndefined(const QStringList& page)
{
    static const QRegularExpression re(QStringLiteral(">[^<]*(nan|inf)[^<]*<"), QRegularExpression::CaseInsensitiveOption);
    return re.match(page.join('\n')).hasMatch();
}

using TKeys = QList<QPair<QString, QString>>;

// Writes the keys into the section (emptied first), as the report's window
// does, and builds the page from the parameters read back from it; a later
// key of the same name wins.
inline QStringList PageWith(const QString& section, const TKeys& keys, const std::function<QStringList()>& build)
{
    IniFile()->EraseSection(section);
    for (const auto& kv : keys)
        IniFile()->WriteString(section, kv.first, kv.second);
    const QStringList p = build();
    if (HasUndefined(p))
        qWarning("undefined number in the page");
    return p;
}

// A key of a parameter section as the last window wrote it.
inline QString Saved(const QString& section, const QString& key)
{
    return IniFile()->ReadString(section, key, QString());
}

inline const QString kRight = QStringLiteral(" style=\"border-right:1px solid #000000;\"");
inline const QString kLeft = QStringLiteral(" style=\"border-left:1px solid #000000;\"");

}  // namespace squad
