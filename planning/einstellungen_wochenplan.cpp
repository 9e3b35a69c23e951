#include "einstellungen_wochenplan.h"

#include "kvr_inifile.h"
#include "kvr_unit.h"
#include "ui_einstellungen_wochenplan.h"

#include <QComboBox>
#include <QLayout>
#include <QShowEvent>

namespace {

const QString kSection = QStringLiteral("FEinstellungen_Wochenplan");

struct TKey {
    const char* name;
    const char* def;
};
// In the order the window stores them.
const TKey kKeys[] = {{"von_1", "09:00"}, {"bis_1", "11:00"}, {"von_2", "15:30"},
                      {"bis_2", "17:30"}, {"von_3", "19:30"}, {"bis_3", "21:00"}};

}  // namespace

const QStringList& UnitTimeList()
{
    static const QStringList list = [] {
        QStringList l;
        for (int m = 6 * 60; m < 24 * 60; m += 15)
            l << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return list;
}

QString DefaultUnitTime(int te, bool von)
{
    if (te < 1 || te > 3)
        return QString();
    const TKey& k = kKeys[(te - 1) * 2 + (von ? 0 : 1)];
    const QString def = QString::fromLatin1(k.def);
    if (!IniFile)
        return def;
    return IniFile->ReadString(kSection, QString::fromLatin1(k.name), def);
}

TFEinstellungen_Wochenplan::TFEinstellungen_Wochenplan(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      ui(new Ui::FEinstellungen_Wochenplan)
{
    ui->setupUi(this);
    for (const TKey& k : kKeys) {
        auto* c = findChild<QComboBox*>(QString::fromLatin1(k.name));
        c->addItems(UnitTimeList());
        c->setCurrentIndex(-1);
    }
    connect(ui->BSchliessen, &QPushButton::clicked, this, &TFEinstellungen_Wochenplan::BSchliessenClick);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TFEinstellungen_Wochenplan::~TFEinstellungen_Wochenplan() = default;

void TFEinstellungen_Wochenplan::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

void TFEinstellungen_Wochenplan::FormActivate()
{
    for (const TKey& k : kKeys) {
        auto* c = findChild<QComboBox*>(QString::fromLatin1(k.name));
        const QString def = QString::fromLatin1(k.def);
        const QString v = IniFile ? IniFile->ReadString(kSection, QString::fromLatin1(k.name), def) : def;
        // a time written into the file by hand that is no quarter hour shows no selection
        c->setCurrentIndex(c->findText(v, Qt::MatchExactly));
    }
}

void TFEinstellungen_Wochenplan::BSchliessenClick()
{
    if (IniFile) {
        IniFile->BeginUpdate();
        for (const TKey& k : kKeys) {
            auto* c = findChild<QComboBox*>(QString::fromLatin1(k.name));
            IniFile->WriteString(kSection, QString::fromLatin1(k.name), c->currentText());
        }
        IniFile->EndUpdate();
    }
    reject();
}
