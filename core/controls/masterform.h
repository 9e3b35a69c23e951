#pragma once
// The pattern every master-data window shares: a list AWListe of the
// records, edit controls named like the table's columns, and two states.
// New: the list is enabled, BSichern reads "Hinzufügen" and BLoeschen is
// disabled. Edit (after a double click on a list item): the list is disabled,
// BSichern reads "Sichern" and is the default button, BLoeschen is enabled.

#include <QDialog>

class QLabel;
class QPushButton;
class TTeIDListBox;

class TMasterForm : public QDialog {
    Q_OBJECT
public:
    explicit TMasterForm(QWidget* parent = nullptr);

    // The activation run: reset to the state New with the list reloaded.
    virtual void FormActivate() = 0;

protected:
    // Finds the shared controls by name once the layout is set up.
    void InitMaster(const QString& table);
    void SetNewState();
    void SetEditState();
    // Fills AWListe with the given items and shows their number in Anzahl.
    void FillList(const QStringList& items);
    bool IsEdit() const { return m_edit; }

    void showEvent(QShowEvent* e) override;
    // Closing the window in any way (button, Esc, close box) with changes
    // typed since the last save asks whether to save them first; a save
    // that is refused (incomplete record) keeps the window open.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Something was typed or chosen since the record was loaded or saved.
    bool Changed() const { return m_changed; }

    QString Table;
    TTeIDListBox* AWListe = nullptr;
    QPushButton* BSichern = nullptr;
    QPushButton* BAbbruch = nullptr;
    QPushButton* BLoeschen = nullptr;
    QPushButton* BSchliessen = nullptr;
    QLabel* Anzahl = nullptr;

private:
    void watchChanges();

    bool m_edit = false;
    bool m_activated = false;
    bool m_changed = false;
};
