#pragma once
// Where points are computed and stored, the same transaction records why: the form's inputs, the
// norms read and their norm set, the expressions and the result. Code below the provenance library
// (the form bases, the demo university) hands its entry here; the provenance library installs the
// one writer at start-up (src/provenance/provenancewriter.h).
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>

struct TProvenanceEntry {
    QString Category;   // NAVMET, ORGVYX, NAUINOV
    qint64 RecordKey = 0;
    QVariant PersonId;
    QString TeachYears;
    int Kind = 0;
    QString Form;       // the catalogue form; empty for a value entered by hand
    QJsonObject Inputs; // what the form held and the values its expressions read
    QJsonObject Norms;  // norm name -> {"kind", "column", "value"}
    QString NormExpr;   // the expression that gave the norm; empty when the norm was entered
    QString ResultExpr;
    QVariant Result;
};

class TProvenanceSink {
public:
    using TWriter = std::function<void(const TProvenanceEntry &)>;
    static void Install(TWriter writer);
    static bool Installed();
    // Runs the installed writer in the caller's transaction; its errors reach the caller, so the
    // record is not stored without its provenance. Nothing when no writer is installed.
    static void Write(const TProvenanceEntry &entry);
};
