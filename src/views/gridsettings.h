#pragma once
// Grids of the lists and views: sortable by any column, column widths remembered per window and grid
// in the workstation's settings.
class QTableView;
class QString;

// Restores the widths saved for this grid and saves them whenever the user resizes a column.
void RememberColumnWidths(QTableView *view, const QString &windowName);
