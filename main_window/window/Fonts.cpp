#include "Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "Paths.h"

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

bool isMonospacedFamily(const QString& family)
{
    return family.compare("Courier New", Qt::CaseInsensitive) == 0;
}

// Whom to ask, in order: the family itself; on Windows, for menus and boxes,
// the face the system draws its own in (which grows with the scale, as
// Windows' MS Sans Serif does not); the families of the same widths; the
// system's own face of the kind, whatever it is.
QStringList candidates(const QString& family)
{
    const bool monospaced = isMonospacedFamily(family);
    const QString system = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont
                                                                : QFontDatabase::GeneralFont)
                               .family();
    QStringList names{family};
    if (kWindowsHost && family.compare("MS Sans Serif", Qt::CaseInsensitive) == 0) names << system;
    names << standIns(family) << system;
    return names;
}

qreal screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Where drawn() puts the top of its line: a line's height down, in whole
// pixels, as the component's lines start.
int lineTop(const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).height()));
}

// `text` drawn as the window draws it, at the screen's scale, black on
// white, its line's top a line's height below the image's top. The editor
// component takes a font's ascent in whole pixels, cut down, and puts the
// baseline that far below the line's top.
QImage drawn(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const qreal scale = screenScale();
    const QSizeF room(metrics.horizontalAdvance(text) + 2 * metrics.height(), 3 * metrics.height());
    QImage image((room * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(metrics.height(), lineTop(font) + std::floor(metrics.ascent())), text);
    return image;
}

bool inked(QRgb pixel)
{
    return qGray(pixel) < 192;
}

// A family may list a letter and still draw nothing for it, at some sizes
// only: Liberation Sans under Wine draws 'I' and '!' blank at 11 px.
bool drawsInk(const QFont& font, char32_t letter)
{
    if (!QFontMetricsF(font).inFontUcs4(letter)) return false;
    const QImage image = drawn(font, QString::fromUcs4(&letter, 1));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (inked(row[x])) return true;
    }
    return false;
}

}  // namespace

bool isWholeFamily(const QString& family, bool monospaced)
{
    if (family.isEmpty() || !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return false;
    if (!QFontDatabase::isSmoothlyScalable(family)) return false;
    if (monospaced && !QFontDatabase::isFixedPitch(family)) return false;
    // The sizes the window uses it at: the bars, boxes, lists and line
    // numbers, and the text.
    for (int pixels : {kGutterPixels, kTextPixels}) {
        QFont font(family);
        font.setPixelSize(pixels);
        // Matched to another family than the one named, it is not there.
        if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0) return false;
        for (char32_t letter : {U'I', U'!', U'\u00C4'})
            if (!drawsInk(font, letter)) return false;
    }
    return true;
}

QString firstWholeFamily(const QStringList& candidates, bool monospaced)
{
    for (const QString& family : candidates)
        if (isWholeFamily(family, monospaced)) return family;
    return {};
}

QString installedFamily(const QString& family)
{
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(family);
    if (known != chosen.cend()) return *known;

    const QStringList names = candidates(family);
    QString result = firstWholeFamily(names, isMonospacedFamily(family));
    if (result.isEmpty()) {
        // Nothing whole: the first that is there at all, else the font
        // system's own choice.
        const QStringList installed = QFontDatabase::families();
        result = family;
        for (const QString& name : names) {
            if (installed.contains(name, Qt::CaseInsensitive)) {
                result = name;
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

QFont textFontAtZoom(int zoom)
{
    QFont font = textFont();
    font.setPointSizeF(std::max(2.0, font.pointSizeF() + zoom));
    return font;
}

int marksAboveAscent(const QFont& font)
{
    const QImage image = drawn(font, QStringLiteral("\u00C4\u00D6\u00DC\u00C5\u00C9"));
    const qreal scale = image.devicePixelRatio();
    const int top = int(std::floor(lineTop(font) * scale));
    for (int y = 0; y < top; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (inked(row[x])) return int(std::ceil((top - y) / scale));
    }
    return 0;
}
