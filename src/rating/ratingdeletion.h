#pragma once
// The deletions of the "&Видалити" menu: a person's category records, survey proposals and rating
// values. Each runs its statements in one transaction with the person bound as an integer, and
// reports failure. They delete across all teaching years.
#include <QString>

class QWidget;
class TRatingPanel;

enum class TWorkCategory { wcNavMet, wcNauiNov, wcOrgVyx };

// Data steps, for any person; a failure rolls back and throws.
void DeletePersonRecords(int personId, bool withQuestionScores);
void DeleteQuestionScoreRows(int personId);

// The operations as the main window runs them for the current person and teaching year; true on
// success, false when refused. The panel is the main window's when none is given.
bool DeleteAllPersonData(TRatingPanel *panel = nullptr);
bool DeletePersonWorkAndRatings(TRatingPanel *panel = nullptr);
bool DeleteQuestionScores();
bool ClearCategoryWork(TWorkCategory category, TRatingPanel *panel = nullptr, QWidget *dialogParent = nullptr);
bool ClearRatingValues(TRatingPanel *panel = nullptr, QWidget *dialogParent = nullptr);
