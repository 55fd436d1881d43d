/*
 * Keeps a grid's column widths in the workstation settings. The section is "Grids\" followed by
 * the window name, and each key is the grid's object name and the column index, such as
 * "grdFindings.2".
 */
#include "gridsettings.h"
#include "db/settings.h"
#include <QHeaderView>
#include <QString>
#include <QTableView>

namespace {
QString Section(const QString &windowName) { return QStringLiteral("Grids\\") + windowName; }
} // namespace

void RememberColumnWidths(QTableView *view, const QString &windowName)
{
    QHeaderView *header = view->horizontalHeader();
    const QString grid = view->objectName();
    // Runs once, for the columns the header has at call time. A missing or zero width leaves a
    // column as it is.
    auto restore = [view, header, windowName, grid] {
        TSettingsPtr settings = OpenRegistrySettings();
        for (int c = 0; c < header->count(); ++c) {
            const int w = settings->ReadInteger(Section(windowName), QStringLiteral("%1.%2").arg(grid).arg(c), 0);
            if (w > 0)
                view->setColumnWidth(c, w);
        }
    };
    restore();
    // Resizes to zero, such as when a section is hidden, are not saved.
    QObject::connect(header, &QHeaderView::sectionResized, view, [windowName, grid](int column, int, int size) {
        if (size > 0)
            OpenRegistrySettings()->WriteInteger(Section(windowName), QStringLiteral("%1.%2").arg(grid).arg(column), size);
    });
}
