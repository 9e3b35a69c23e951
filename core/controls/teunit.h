#pragma once
// Window animation and the real message and question boxes.

#include "message.h"

#include <QString>

class QWidget;

// Animation time in milliseconds: 100 at program start, 150 once the main
// window exists. 0 or less switches the animations off.
int FXTime();
void SetFXTime(int milliseconds);

// Gives the window its opening fade with FXTime, or switches it off.
void ApplyFormFX(QWidget* form);

// Message and question boxes as QMessageBox with Qt's stock buttons (in
// German once UseGermanLanguage ran) and the question title "Warnung". The
// text is always plain: stored names and file names may hold markup. Every
// text (questions too) is also written to standard error, which helps when
// the program runs without a desktop.
class TBoxMessages : public TMessageService {
public:
    void Message(const QString& text, bool plain) override;
    bool Question(const QString& text, bool yesByDefault) override;
};
TBoxMessages& BoxMessages();

// Keeps the console's standard error for message texts before the embedded
// server redirects it into its log.
void KeepConsole();
