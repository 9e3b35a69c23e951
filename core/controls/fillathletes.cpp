#include "fillathletes.h"

#include "inifile.h"
#include "mysqlobj.h"
#include "lists.h"
#include "teidcombobox.h"

void FillAthletes(TTeIDComboBox* box, TMysqlObj& db)
{
    if (!box)
        return;
    QString kader, sex;
    if (IniFile()) {
        kader = IniFile()->ReadString(QStringLiteral("FEinstellungen"), QStringLiteral("kader"), QString());
        sex = IniFile()->ReadString(QStringLiteral("FEinstellungen"), QStringLiteral("sex"), QString());
    }
    const QString label = ListField(kader, 1);
    const QString code = ListField(kader, 2);
    QString sql;
    if (!code.isEmpty()) {
        // the sex is a number; anything else in the file filters nothing out
        QString sexCondition;
        bool ok = false;
        const int s = sex.trimmed().toInt(&ok);
        if (!sex.isEmpty())
            sexCondition = QStringLiteral(" AND sex=%1 ").arg(ok ? s : -1);
        sql = QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,sp.spid FROM spinfo "
                             "LEFT JOIN sp ON (spinfo.spid=sp.spid) WHERE info_text LIKE\"%1\" AND art=\"%2\" "
                             "%3AND bis is NULL AND spinfo.del=\"N\" ORDER BY sex,name,vorname")
                  .arg(TMysqlObj::Escape(label), TMysqlObj::Escape(code), sexCondition);
    } else {
        sql = QStringLiteral("SELECT CONCAT(name,\", \",vorname) as spname,spid FROM sp WHERE del=\"N\" "
                             "ORDER BY name,vorname");
    }
    db.Query(sql);
    if (!db.LastError().isEmpty())
        return;
    while (db.Next())
        box->AddItem(db.FieldByName(QStringLiteral("spname")), db.FieldByName(QStringLiteral("spid")));
}
