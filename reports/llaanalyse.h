#pragma once
// The long-term analysis window: athletes chosen by double click from the
// list of all athletes with a birth date; "Tabelle" writes the workbook
// (llaanalyse.h) and shows it in the spreadsheet program. Only the
// chosen list is kept between openings.

#include <QDialog>

#include <memory>

namespace Ui {
class FLLAanalyse;
}

class TFLLAanalyse : public QDialog {
    Q_OBJECT
public:
    explicit TFLLAanalyse(QWidget* owner);
    ~TFLLAanalyse() override;

    void FormActivate();
    void FormClose();
    void AWSportler1DblClick();
    void awsportlerDblClick();
    void BTabelleClick();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::FLLAanalyse> ui;
    bool m_writing = false;
};
