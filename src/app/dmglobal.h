#pragma once
// Shared pictures and styles: icons for menus, tool bars (16 px) and dialog buttons (24 px), the
// header style of grids. Icons come from the desktop's icon theme; where the theme lacks one, a
// picture of our own is drawn, so every action has an image on any desktop.
#include <QFont>
#include <QIcon>
#include <QString>

class TdmGlobal {
public:
    static TdmGlobal &Instance();

    // A themed icon by its freedesktop name, or our own picture for it.
    QIcon Icon(const QString &themeName) const;
    // Bold Tahoma 13 px for grid headers.
    QFont StyleHeader() const;

    static constexpr int SmallSize = 16;
    static constexpr int LargeSize = 24;

private:
    TdmGlobal() = default;
};

TdmGlobal &dmGlobal();
