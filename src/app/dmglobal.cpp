/*
 * Supplies shared icons and a grid header font through one TdmGlobal instance. Icon() asks the
 * desktop theme for a named icon and gives it a fallback made of two drawn pixmaps, 16 and 24 px.
 * Results are cached per name for the rest of the process. DrawFallback paints a coloured rounded
 * tile with a white sign. The sign comes from a fixed table or, for unknown names, from the name's
 * first letter.
 */
#include "dmglobal.h"
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// A simple picture for a theme name: a rounded tile with a sign that hints at the action.
QPixmap DrawFallback(const QString &name, int size)
{
    // The colour of the tile and the sign drawn on it for one theme name.
    struct TSign {
        QColor color;
        QString glyph;
    };
    static const QHash<QString, TSign> signs = {
        {QStringLiteral("system-log-out"), {QColor(192, 57, 43), QStringLiteral("←")}},
        {QStringLiteral("application-exit"), {QColor(192, 57, 43), QStringLiteral("✕")}},
        {QStringLiteral("dialog-password"), {QColor(41, 128, 185), QStringLiteral("→")}},
        {QStringLiteral("contact-new"), {QColor(39, 174, 96), QStringLiteral("+")}},
        {QStringLiteral("document-edit"), {QColor(41, 128, 185), QStringLiteral("✎")}},
        {QStringLiteral("edit-delete"), {QColor(192, 57, 43), QStringLiteral("−")}},
        {QStringLiteral("help-contents"), {QColor(41, 128, 185), QStringLiteral("?")}},
        {QStringLiteral("help-about"), {QColor(41, 128, 185), QStringLiteral("i")}},
        {QStringLiteral("x-office-document"), {QColor(104, 164, 144), QStringLiteral("Р")}},
        {QStringLiteral("x-office-calendar"), {QColor(243, 156, 53), QStringLiteral("Ч")}},
        {QStringLiteral("office-chart-pie"), {QColor(68, 102, 163), QStringLiteral("◔")}},
        {QStringLiteral("system-users"), {QColor(41, 128, 185), QStringLiteral("Л")}},
        {QStringLiteral("mail-message"), {QColor(243, 156, 53), QStringLiteral("!")}},
        {QStringLiteral("x-office-spreadsheet"), {QColor(104, 164, 144), QStringLiteral("≡")}},
        {QStringLiteral("office-chart-bar"), {QColor(68, 102, 163), QStringLiteral("▮")}},
        {QStringLiteral("accessories-calculator"), {QColor(243, 156, 53), QStringLiteral("Σ")}},
        {QStringLiteral("preferences-system"), {QColor(127, 140, 141), QStringLiteral("⚙")}},
        {QStringLiteral("document-save"), {QColor(39, 174, 96), QStringLiteral("✓")}},
        {QStringLiteral("window-close"), {QColor(127, 140, 141), QStringLiteral("✕")}},
        {QStringLiteral("edit-clear"), {QColor(127, 140, 141), QStringLiteral("×")}},
    };
    // Unknown names get a grey tile with their first character uppercased, e.g. "folder" gives
    // "F"; an empty name gives a tile with no sign.
    const TSign sign = signs.value(name, {QColor(127, 140, 141), name.left(1).toUpper()});
    QPixmap pm(size, size);
    // Transparent, so the corners outside the rounded tile show whatever lies beneath.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(sign.color);
    // The half-pixel inset keeps the antialiased edge inside the pixmap; the corner radius is a
    // fifth of the size, 3.2 px at 16.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont f;
    // The sign is three quarters of the tile, with integer division: 12 px at 16 and 18 px at 24.
    f.setPixelSize(size * 3 / 4);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, sign.glyph);
    return pm;
}

} // namespace

// Built on the first call; the private constructor makes this the only instance.
TdmGlobal &TdmGlobal::Instance()
{
    static TdmGlobal instance;
    return instance;
}

TdmGlobal &dmGlobal()
{
    return TdmGlobal::Instance();
}

QIcon TdmGlobal::Icon(const QString &themeName) const
{
    // Shared by all calls and never cleared, so a name asked once keeps its first icon even if the
    // theme changes later.
    static QHash<QString, QIcon> cache;
    if (auto it = cache.constFind(themeName); it != cache.constEnd())
        return *it;
    QIcon fallback;
    fallback.addPixmap(DrawFallback(themeName, SmallSize));
    fallback.addPixmap(DrawFallback(themeName, LargeSize));
    // When the theme has no icon of that name, fromTheme returns the drawn fallback.
    const QIcon icon = QIcon::fromTheme(themeName, fallback);
    cache.insert(themeName, icon);
    return icon;
}

QFont TdmGlobal::StyleHeader() const
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}
