#pragma once
// Granting rights over a person's post: rating responsibility (Id_Dostup) and the leading position
// (Id_DPPU4_2 / Id_DPPU4_3). Both go to the person's current post, the one the login reads: the
// current post with the lowest key, or, when none is current, the newest post.
#include "db/coredb.h"
#include <QVariant>

class QWidget;

class TAccessRights : public TCoreDB {
public:
    // The post row a grant changes; -1 when the person has no post.
    int TargetPostID(int aPersonID);
    // "Surname Name Patronymic" of the person (empty when there is no such person).
    QString PersonFullName(int aPersonID);
    // aAccessID 1..3, or null to withdraw. Throws when the person has no post.
    void SetRatingAccess(int aPersonID, const QVariant &aAccessID);
    // Position and third level; a value <= 0 (or null) is stored as null. Throws when the person has no post.
    void SetExtendedAccess(int aPersonID, int aPositionID, int aThirdLevelID);
};

// The two rights windows, for the staff search that opens them for a chosen person. Each checks
// the administrator's role captured at login before it opens.
void ShowFormDostup(QWidget *parent, int aPersonID);
void ShowDostupPosada(QWidget *parent, int aPersonID);
