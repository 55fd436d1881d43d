#pragma once
// The deletions of the "&Видалити" menu: a person's category records, survey proposals and rating
// values. Each runs its statements in one transaction with the person bound as an integer, and
// reports failure. They delete across all teaching years.
#include <QString>

class QWidget;

enum class TWorkCategory { wcNavMet, wcNauiNov, wcOrgVyx };

// Data steps, for any person; a failure rolls back and throws.
void DeletePersonRecords(int personId, bool withQuestionScores);
void DeleteQuestionScoreRows(int personId);

// The operations as the main window runs them for the current person and teaching year; true on
// success, false when refused. A clearing has the rating recomputed from what is left (roles with
// a rating of their own). Each tells TRatingNotice what it did; the rating panel listens.
bool DeleteAllPersonData();
bool DeletePersonWorkAndRatings();
bool DeleteQuestionScores();
bool ClearCategoryWork(TWorkCategory category, QWidget *dialogParent = nullptr);
bool ClearRatingValues(QWidget *dialogParent = nullptr);
