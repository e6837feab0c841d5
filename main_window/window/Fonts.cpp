#include "Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>

namespace {

// Families with the same widths as each classic one, best first.
QStringList standIns(const QString& family)
{
    const QString f = family.toLower();
    if (f == "courier new")
        return {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono", "Noto Mono"};
    if (f == "ms sans serif" || f == "microsoft sans serif")
        return {"Microsoft Sans Serif", "Arial",      "Liberation Sans", "Arimo",
                "Nimbus Sans",          "DejaVu Sans"};
    if (f == "arial") return {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
    return {};
}

}  // namespace

QString installedFamily(const QString& family)
{
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(family);
    if (known != chosen.cend()) return *known;

    const QStringList installed = QFontDatabase::families();
    QString result = family;  // the font system's own choice when nothing fits
    if (!installed.contains(family, Qt::CaseInsensitive)) {
        for (const QString& standIn : standIns(family)) {
            if (installed.contains(standIn, Qt::CaseInsensitive)) {
                result = standIn;
                break;
            }
        }
    }
    chosen.insert(family, result);
    return result;
}

QFont classicFont(const QString& family, int pixelSize)
{
    QFont font(installedFamily(family));
    font.setPixelSize(pixelSize);
    return font;
}

QFont textFont(int pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dotsPerInch = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont font(installedFamily(kTextFamily));
    font.setPointSizeF(pixels * 72.0 / dotsPerInch);
    return font;
}
