#pragma once
// The administrators' window that edits the system message shown at the bottom of every main window.
#include "cutoffs.h"
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TfrmStatusMsg : public QDialog {
    Q_OBJECT
public:
    // changeStatus receives the message after each successful save (the main window's message line).
    TfrmStatusMsg(QWidget *parent, std::function<void(const QString &)> changeStatus);

    bool IsDataChange() const { return FIsDataChange; }
    // Saves when the text was changed; false when the save was refused or failed.
    bool Save();
    QPlainTextEdit *Memo() const { return memMsg; }

    // Opens the window modally after the rights check.
    static void Execute(QWidget *parent, std::function<void(const QString &)> changeStatus);

protected:
    void done(int result) override;

private:
    TStatusMessage FStatus;
    bool FIsDataChange = false;
    QPlainTextEdit *memMsg;
};
