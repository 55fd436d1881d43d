#pragma once
// A post's researcher identifiers (ORCID, a Google Scholar profile, or why there is none) as a
// record the SQL generator writes, and the router that loads the current row of a post.
#include "activities/records.h"
#include "activities/sqlgenerator.h"
#include <functional>

class TScientometricData : public TVariantRecord<8> {
public:
    KELVARO_RECORD_PROPERTY(ID, 0)
    KELVARO_RECORD_PROPERTY(PosadaID, 1)
    KELVARO_RECORD_PROPERTY(ORCID, 2)
    KELVARO_RECORD_PROPERTY(ProfileGoogleScholar, 3)
    KELVARO_RECORD_PROPERTY(ReasonORCID, 4)
    KELVARO_RECORD_PROPERTY(ReasonProfileGoogleScholar, 5)
    KELVARO_RECORD_PROPERTY(Actuality, 6)
    KELVARO_RECORD_PROPERTY(ChangeDate, 7)

    TScientometricData() { Reset(); }

    static const TRecordClassInfo Info;
    QString ClassName() const override { return QStringLiteral("TScientometricData"); }
    const TRecordClassInfo *ClassInfo() const override { return &Info; }
    int IndexOf(TRecordField field) const override { return field == TRecordField::Key ? 0 : -1; }

    // Called with the record after every reset.
    std::function<void(TScientometricData &)> OnReset;
    // All values Null, then OnReset.
    void Reset();
};

class TScientometricDataRouter : public TDataManager {
public:
    TScientometricDataRouter();
    ~TScientometricDataRouter() override;

    QString TableName() const override { return QStringLiteral("cScientometricData"); }
    TScientometricData *ScientometricData() const { return FRecord.get(); }

    // The post's current row into the record; a reset record when there is none. Two current rows
    // are an error ("Запит повертає більше одного значення").
    void Load(int posadaId);

private:
    std::unique_ptr<TScientometricData> FRecord;
};
