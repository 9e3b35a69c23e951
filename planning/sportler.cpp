#include "sportler.h"

#include "formstate.h"
#include "binding.h"
#include "konst.h"
#include "message.h"
#include "mysqlobj.h"
#include "dates.h"
#include "sportlerdaten.h"
#include "teidlistbox.h"
#include "ui_esportler.h"
#include "ui_esportlerinfo.h"
#include "tedatefield.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

const QStringList TFESportler::Kinds = {QStringLiteral("Kad"), QStringLiteral("Ver"), QStringLiteral("BSP"),
                                        QStringLiteral("BW"),  QStringLiteral("HT"),  QStringLiteral("LT"),
                                        QStringLiteral("BT"),  QStringLiteral("ABT")};

// --- athletes ------------------------------------------------------------------

TFESportler::TFESportler(QWidget* parent) : TMasterForm(parent), ui(new Ui::TFESportler)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("sp"));
    AWListe->SetTabStops(QStringLiteral("25;25"));
    connect(BAbbruch, &QPushButton::clicked, this, &TFESportler::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFESportler::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFESportler::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFESportler::AWListeDblClick);
    connect(ui->name, &QLineEdit::textEdited, this, [this] { CapFirstChar(ui->name); });
    connect(ui->vorname, &QLineEdit::textEdited, this, [this] { CapFirstChar(ui->vorname); });
    connect(ui->geb, &QLineEdit::textChanged, this, &TFESportler::gebChange);
    for (const QString& kind : Kinds) {
        kindList(kind)->setEditable(false);
        auto* b = findChild<QToolButton*>(QStringLiteral("B") + kind);
        connect(b, &QToolButton::clicked, this, [this, kind] { BSpInfoClick(kind); });
    }
}

TFESportler::~TFESportler()
{
    delete ui;
}

QComboBox* TFESportler::kindList(const QString& kind) const
{
    return findChild<QComboBox*>(kind);
}

void TFESportler::FormActivate()
{
    BAbbruchClick();
}

void TFESportler::BAbbruchClick()
{
    SetNewState();
    ClearFields(*Mysql(), Table, this);
    ui->CAlter->clear();
    FillList(AthleteListItems(*Mysql()));
    for (const QString& kind : Kinds)
        kindList(kind)->clear();
    ui->name->setFocus();
}

void TFESportler::loadAthlete(const QString& id)
{
    SetEditState();
    QueryAthlete(*Mysql(), id);
    LoadRecord(*Mysql(), Table, QString(), this);
    m_loadedName = ui->name->text() + QStringLiteral(", ") + ui->vorname->text();
    if (!ui->spid->text().isEmpty())
        SpInfo_Laden();
}

void TFESportler::AWListeDblClick()
{
    const QString id = AWListe->SelectedID();
    if (!id.isEmpty())
        loadAthlete(id);
}

void TFESportler::SpInfo_Laden()
{
    const QString id = ui->spid->text();
    for (const QString& kind : Kinds) {
        QComboBox* box = kindList(kind);
        box->clear();
        box->addItems(AthleteInfoLines(*Mysql(), id, kind));
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

bool TFESportler::saveAthlete()
{
    if (!AcceptDateFields(this))
        return false;
    const QString newId = MakeSpid(ui->name->text(), ui->vorname->text());
    const QString oldId = ui->spid->text();
    if (oldId.isEmpty()) {
        // REPLACE would put a new athlete in the place of a stored one whose
        // id the server takes as equal (letter case and trailing blanks
        // ignored), or give him the rows left under it
        ui->spid->setText(newId);
        if (WriteSetList(*Mysql(), Table, this, [&](const QString& set) { return AddAthlete(*Mysql(), newId, set); }))
            return true;
        // still a new athlete, to be named otherwise
        ui->spid->clear();
        return false;
    }
    if (oldId != newId) {
        // Moving the rows onto another athlete's id, or onto rows left
        // under it, would mix two athletes' training data beyond repair.
        const QString refusal = AthleteIdRefusal(*Mysql(), oldId, newId);
        if (!refusal.isEmpty()) {
            ShowMsg(refusal);
            return false;
        }
        // every stored row of the athlete moves to the new name: said in
        // the coach's words, and he may think again
        if (!AskYesNo(TQuestion::RenameAthlete,
                      {m_loadedName, ui->name->text() + QStringLiteral(", ") + ui->vorname->text()}))
            return false;
        ui->spid->setText(newId);
        if (WriteSetList(*Mysql(), Table, this, [&](const QString& set) {
                return RenameAndSaveAthlete(*Mysql(), oldId, newId, Mysql()->User(), set);
            }))
            return true;
        // nothing moved: the record on screen is still the one under the old id
        ui->spid->setText(oldId);
        return false;
    }
    ui->spid->setText(newId);
    return WriteSetList(*Mysql(), Table, this, [](const QString& set) { return SaveAthlete(*Mysql(), set); });
}

void TFESportler::BSichernClick()
{
    // An incomplete or failed record stays on screen as typed, to be
    // completed; only a saved one empties the controls.
    if (ui->name->text().isEmpty() || ui->vorname->text().isEmpty()) {
        ShowMsg(QStringLiteral("Daten unvollständig!!!"));
        return;
    }
    if (saveAthlete())
        BAbbruchClick();
}

void TFESportler::BLoeschenClick()
{
    const QString id = ui->spid->text();
    if (!id.isEmpty() && AskYesNo(TQuestion::DeleteAthlete)) {
        RemoveAthlete(*Mysql(), id);
    }
    BAbbruchClick();
}

void TFESportler::BSpInfoClick(const QString& kind)
{
    if (ui->name->text().isEmpty() || ui->vorname->text().isEmpty())
        return;
    if (!saveAthlete())
        return;
    const QString id = ui->spid->text();
    {
        TFESportlerInfo info(id, kind.left(10), this);
        info.exec();
    }
    // back to the athlete, with the list showing him under his current id
    BAbbruchClick();
    for (int i = 0; i < AWListe->count(); ++i)
        if (TTeIDListBox::ItemID(AWListe->item(i)->text()) == id)
            AWListe->setCurrentRow(i);
    AWListeDblClick();
}

void TFESportler::gebChange()
{
    // a date on its way, or one refused for its year, has no age
    if (!ui->geb->HoldsAllowedValue()) {
        ui->CAlter->clear();
        return;
    }
    const int year = ui->geb->Value().year();
    const int now = Mysql2() && Mysql2()->Connected()
        ? ServerYear(*Mysql2())
        : QDate::currentDate().year();
    ui->CAlter->setText(QStringLiteral("AK: ") + QString::number(now - year));
}

// --- information records ---------------------------------------------------------------

TFESportlerInfo::TFESportlerInfo(const QString& spid, const QString& art, QWidget* parent)
    : TMasterForm(parent), ui(new Ui::TFESportlerInfo)
{
    ui->setupUi(this);
    InitMaster(QStringLiteral("spinfo"));
    AWListe->SetTabStops(QStringLiteral("30;12"));
    ui->spid->setText(spid);
    ui->art->setText(art);
    ui->info_text2->setEditable(false);
    connect(BAbbruch, &QPushButton::clicked, this, &TFESportlerInfo::BAbbruchClick);
    connect(BSichern, &QPushButton::clicked, this, &TFESportlerInfo::BSichernClick);
    connect(BLoeschen, &QPushButton::clicked, this, &TFESportlerInfo::BLoeschenClick);
    connect(AWListe, &QListWidget::itemDoubleClicked, this, &TFESportlerInfo::AWListeDblClick);
}

TFESportlerInfo::~TFESportlerInfo()
{
    delete ui;
}

QWidget* TFESportlerInfo::ValueControl() const
{
    return findChild<QWidget*>(QStringLiteral("info_text"));
}

void TFESportlerInfo::FormActivate()
{
    const QString art = ui->art->text();
    QStringList choices;
    if (art == QLatin1String("Kad"))
        choices = SquadNames;
    else if (art == QLatin1String("ABT"))
        choices = FederalCoaches;
    else if (art == QLatin1String("BSP"))
        choices = TrainingBases;
    // the binding finds the value control by the column's name
    if (!choices.isEmpty()) {
        ui->info_text2->clear();
        ui->info_text2->addItems(choices);
        ui->info_text2->setCurrentIndex(-1);
        ui->info_text2->setObjectName(QStringLiteral("info_text"));
        ui->info_text2->setVisible(true);
    } else {
        ui->info_text1->clear();
        ui->info_text1->setObjectName(QStringLiteral("info_text"));
        ui->info_text1->setVisible(true);
    }
    BAbbruchClick();
}

void TFESportlerInfo::BAbbruchClick()
{
    SetNewState();
    const QString spid = ui->spid->text(), art = ui->art->text();
    ClearFields(*Mysql(), Table, this);
    ui->spid->setText(spid);
    ui->art->setText(art);
    ui->von->setText(DateToStr(QDate::currentDate()));
    FillList(AthleteInfoItems(*Mysql(), spid, art));
    ui->von->setFocus();
}

void TFESportlerInfo::AWListeDblClick()
{
    const QString von = AWListe->SelectedID();
    if (von.isEmpty())
        return;
    SetEditState();
    QueryAthleteInfo(*Mysql(), ui->spid->text(), ui->art->text(), von);
    LoadRecord(*Mysql(), Table, QString(), this);
}

void TFESportlerInfo::BSichernClick()
{
    if (!AcceptDateFields(this))
        return;
    // a record is keyed by its start date: without a real date the server
    // would file it under 0000-00-00
    if (ui->spid->text().isEmpty() || ui->art->text().isEmpty() || !StrToDate(ui->von->text()).isValid()) {
        ShowMsg(QStringLiteral("Daten unvollständig!!!"));
        return;  // kept as typed, to be completed
    }
    if (WriteSetList(*Mysql(), Table, this, [](const QString& set) {
            SaveAthleteInfo(*Mysql(), set);
            return Mysql()->LastError().isEmpty();
        }))
        BAbbruchClick();
}

void TFESportlerInfo::BLoeschenClick()
{
    if (AskYesNo(TQuestion::DeleteRecord))
        RemoveAthleteInfo(*Mysql(), ui->spid->text(), ui->art->text(), TMysqlObj::DateToSql(ui->von->text()));
    BAbbruchClick();
}
