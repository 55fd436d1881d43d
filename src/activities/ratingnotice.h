#pragma once
// Told when a person's activity records may have changed and the server has recomputed their
// rating (a kind form closed, the record list of "Перегляд" closed). Activities sits below the
// rating layer and knows no panel: whoever shows the rating listens here and reads it again.
#include <QObject>
#include <QString>

class TRatingNotice : public QObject {
    Q_OBJECT
public:
    static TRatingNotice &Instance();
    void Notify(int personId, const QString &year) { emit RatingRecalculated(personId, year); }

signals:
    void RatingRecalculated(int personId, const QString &year);
};
