#pragma once
// The window an unhandled error shows: the message, the choice to attach a picture of the program's
// own windows (off unless the user ticks it), and on request the report's fields, the call stack and
// the picture.
#include "bugreport.h"
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

class TfrmError : public QDialog {
    Q_OBJECT
public:
    TfrmError(const TBugReport &report, const QString &stackText, const QByteArray &screenshot, QWidget *parent = nullptr);

    QLabel *lblError = nullptr;
    QCheckBox *chkScreenShot = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnDetails = nullptr;
    QTabWidget *pgcDetails = nullptr;

    bool IncludeScreenshot() const;
    void ShowDetails();

private:
    int FScreenPage = -1;
};
