#pragma once
// A fresh embedded database with the schema and the dictionary fixture, opened as the shared
// connection; every shown message is recorded instead of opening a dialog.
#include "ui/messagedialog.h"
#include <QList>
#include <QString>

// Creates the test database (in dir when embedded) with the schema and the dictionary fixture only;
// throws on failure.
void CreateDictionaryDatabase(const QString &dir);

// Records the messages; answers each with the given button (mrOk by default).
class TMessageRecorder {
public:
    TMessageRecorder();
    ~TMessageRecorder();
    QList<TShownMessage> Messages;
    int Answer = mrOk;
    QString LastText() const { return Messages.isEmpty() ? QString() : Messages.last().Text; }
};
