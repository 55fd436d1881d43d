#pragma once
// Granting the leading position of a person: group, position and an optional third level, each
// list filled from the choice above it. Items carry their identifiers; nothing is looked up by name.
#include "accessrights.h"
#include "persondialog.h"
#include "db/query.h"

class QComboBox;

class TDostup_posada : public TPersonDialog {
    Q_OBJECT
public:
    TDostup_posada(int aPersonID, QWidget *parent = nullptr);

    QComboBox *cbGroup = nullptr;
    QComboBox *cbPosition = nullptr;
    QComboBox *cbThird = nullptr;

    int FGroupID = 0;
    int FPositionID = 0;
    int FThirdID = 0;

public slots:
    void GroupChosen(int index);
    void PositionChosen(int index);
    void ThirdChosen(int index);
    void SaveClick();

private:
    // Fills a list with (name, id) rows of the query; returns the number of rows.
    int Fill(QComboBox *box, const QString &sql, const QString &param, int value);

    int FPersonID;
    TQuery FQuery;
    TAccessRights FRights;
};
