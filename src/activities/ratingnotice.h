#pragma once
// Told when a person's activity records may have changed and the server has recomputed their
// rating (a kind form closed, the record list of "Перегляд" closed), and after the deletions. Activities sits below the
// rating layer and knows no panel: whoever shows the rating listens here and reads it again.
#include <QObject>
#include <QString>

class TRatingNotice : public QObject {
    Q_OBJECT
public:
    static TRatingNotice &Instance();
    void Notify(int personId, const QString &year) { emit RatingRecalculated(personId, year); }
    // A deletion removed the person's records and rating rows of every year: nothing is left to show.
    void NotifyDeleted(int personId) { emit RatingDeleted(personId); }
    // A deletion cleared some of the person's rating values of the year and had the rest
    // recomputed where the role has a rating: whoever shows it reads it again.
    void NotifyCleared(int personId, const QString &year) { emit RatingCleared(personId, year); }

signals:
    void RatingRecalculated(int personId, const QString &year);
    void RatingDeleted(int personId);
    void RatingCleared(int personId, const QString &year);
};
