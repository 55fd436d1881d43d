#pragma once
// "Довідка": the shipped help pages shown inside the program, so help works on a workstation
// without a web browser. One window at a time; it does not block the main window.
#include <QDialog>

class QTextBrowser;

class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    TfrmHelp(const QString &file, QWidget *parent = nullptr);
    QTextBrowser *Browser() const { return FBrowser; }

    // Shows the help (or brings the open window forward); false, after a warning, when the help
    // file is missing.
    static bool Open(QWidget *parent);
    // The window while it is open.
    static TfrmHelp *Current();
    // The shipped index page, empty when it is missing.
    static QString HelpFile();

private:
    QTextBrowser *FBrowser;
};
