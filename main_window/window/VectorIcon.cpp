/*
 * Turns an SVG drawing held in a resource into a QIcon that is drawn afresh from its shapes at
 * each size. fromSvg walks the XML once and stores each shape as a painter path with its colours,
 * pen and opacity already settled, so nothing of the XML is needed afterwards. The icon engine
 * shares that picture, read only, with its clones. Whenever it draws, it first takes a copy
 * through onBackground, in which lines too faint against the window colour are darkened or
 * lightened, and then has paint scale that copy into the target.
 */
#include "VectorIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cctype>
#include <cmath>
#include <memory>

namespace {

// The drawing attributes in force at an element: its own, else its group's.
struct Style {
    // An element that names no paint at all is thus filled black and has no outline.
    std::optional<QColor> fill = QColor(Qt::black);
    std::optional<QColor> stroke;
    double strokeWidth = 1;
    double opacity = 1;
    QList<qreal> dashes;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
};

// "none" is no paint; otherwise a colour QColor reads (#rgb, #rrggbb, a name).
std::optional<QColor> paintOf(const QString& value)
{
    // No paint and an unreadable paint come out the same: a value such as url(#a) leaves the shape
    // unpainted, not black.
    if (value == "none") return std::nullopt;
    QColor colour(value);
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

// The style comes in by value, as a copy of the parent's, so what an element sets reaches its
// children but never its siblings. An attribute that is absent leaves the inherited value alone.
Style styled(Style style, const QXmlStreamAttributes& attributes)
{
    // A "none" here must overwrite the group's colour, so the result is assigned even when it is
    // empty.
    if (attributes.hasAttribute("fill")) style.fill = paintOf(attributes.value("fill").toString());
    if (attributes.hasAttribute("stroke"))
        style.stroke = paintOf(attributes.value("stroke").toString());
    if (attributes.hasAttribute("stroke-width"))
        style.strokeWidth = attributes.value("stroke-width").toDouble();
    if (attributes.hasAttribute("stroke-dasharray")) {
        // An element's own dashes replace the inherited ones; without the clearing they would be
        // added to the group's.
        style.dashes.clear();
        for (const QString& dash :
             attributes.value("stroke-dasharray").toString().split(QRegularExpression("[ ,]+"), Qt::SkipEmptyParts))
            style.dashes << dash.toDouble();
    }
    // Opacity multiplies where the other attributes replace: a shape at 0.5 in a group at 0.5 ends
    // at 0.25.
    if (attributes.hasAttribute("opacity"))
        style.opacity *= attributes.value("opacity").toDouble();
    const QStringView cap = attributes.value("stroke-linecap");
    if (cap == u"round") style.cap = Qt::RoundCap;
    if (cap == u"square") style.cap = Qt::SquareCap;
    if (cap == u"butt") style.cap = Qt::FlatCap;
    const QStringView join = attributes.value("stroke-linejoin");
    if (join == u"round") style.join = Qt::RoundJoin;
    if (join == u"bevel") style.join = Qt::BevelJoin;
    if (join == u"miter") style.join = Qt::MiterJoin;
    return style;
}

// Reads the numbers of a path's data or a points list, whatever parts them
// (blanks, commas, a sign, a second point).
class Numbers {
public:
    // Only a view is kept, so the text must outlive the reader.
    explicit Numbers(QStringView text) : text_(text) {}

    void skipSeparators()
    {
        while (at_ < text_.size() && (text_[at_].isSpace() || text_[at_] == ',')) ++at_;
    }
    // Looks at one character and takes nothing but separators. A yes is no promise that next()
    // succeeds: a lone "-" passes here and fails there.
    bool atNumber()
    {
        skipSeparators();
        if (at_ >= text_.size()) return false;
        const QChar c = text_[at_];
        return c.isDigit() || c == '-' || c == '+' || c == '.';
    }
    // Finds the longest run that can be one number and converts it. "10-5" gives 10 and then -5,
    // as a sign is taken only at the start or right after an exponent; "1.5.5" gives 1.5 and then
    // .5, as a second point ends the run.
    std::optional<double> next()
    {
        if (!atNumber()) return std::nullopt;
        qsizetype end = at_;
        if (text_[end] == '-' || text_[end] == '+') ++end;
        bool dot = false, exponent = false;
        while (end < text_.size()) {
            const QChar c = text_[end];
            if (c.isDigit()) {
                ++end;
            } else if (c == '.' && !dot && !exponent) {
                dot = true;
                ++end;
            } else if ((c == 'e' || c == 'E') && !exponent) {
                exponent = true;
                ++end;
                if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
            } else {
                break;
            }
        }
        bool ok = false;
        const double value = text_.mid(at_, end - at_).toDouble(&ok);
        // The position moves on even when the conversion fails, so a bad number is used up and
        // cannot hold a caller's loop in place.
        at_ = end;
        if (!ok) return std::nullopt;
        return value;
    }
    std::optional<QChar> command()
    {
        skipSeparators();
        if (at_ >= text_.size() || !text_[at_].isLetter()) return std::nullopt;
        return text_[at_++];
    }
    bool done()
    {
        skipSeparators();
        return at_ >= text_.size();
    }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

// A path's data, as far as it reads; a command it does not know ends it.
QPainterPath pathOf(QStringView data)
{
    QPainterPath path;
    Numbers in(data);
    // The pen's position, the point Z returns to, and the latest control point, which S and T
    // mirror. All are absolute, whether the command was relative or not.
    QPointF current, start, control;
    QChar last;
    while (!in.done()) {
        const std::optional<QChar> given = in.command();
        if (!given) break;
        const QChar command = *given;
        const bool relative = command.isLower();
        const QChar kind = command.toUpper();
        const auto point = [&](const QPointF& base) -> std::optional<QPointF> {
            // x and y are read in statements of their own because their order matters; as two
            // arguments of one call they could be read in either order.
            const auto x = in.next();
            const auto y = in.next();
            if (!x || !y) return std::nullopt;
            return QPointF(*x, *y) + (relative ? base : QPointF());
        };
        // One letter may be followed by several sets of numbers, and each pass takes one set. "M 0
        // 0 5 5" moves to 0,0 and, as first is then false, draws a line to 5,5.
        bool first = true;
        do {
            // Taken anew on each pass, so repeated relative sets add up: "l 1 0 1 0" from 0,0 ends
            // at 2,0.
            const QPointF from = current;
            // Z takes no numbers, so it leaves the loop before the test for more of them.
            if (kind == 'Z') {
                path.closeSubpath();
                current = start;
                break;
            }
            if (kind == 'M' || kind == 'L' || kind == 'T') {
                const auto to = point(from);
                if (!to) return path;
                if (kind == 'M' && first) {
                    path.moveTo(*to);
                    start = *to;
                } else if (kind == 'T') {
                    const bool smooth = last.toUpper() == 'Q' || last.toUpper() == 'T';
                    // The control point is mirrored through the current point: a control at 5,10
                    // and a pen at 10,0 give 15,-10. After anything but Q or T there is nothing to
                    // mirror, and the curve becomes a straight line.
                    control = smooth ? 2 * from - control : from;
                    path.quadTo(control, *to);
                } else {
                    path.lineTo(*to);
                }
                current = *to;
            } else if (kind == 'H' || kind == 'V') {
                const auto value = in.next();
                if (!value) return path;
                current = kind == 'H' ? QPointF(*value + (relative ? from.x() : 0), from.y())
                                      : QPointF(from.x(), *value + (relative ? from.y() : 0));
                path.lineTo(current);
            } else if (kind == 'C') {
                const auto c1 = point(from), c2 = point(from), to = point(from);
                // In a relative curve all three points count from where the curve began, not from
                // one another. A set cut short ends the path, and what was drawn before it is
                // kept.
                if (!c1 || !c2 || !to) return path;
                path.cubicTo(*c1, *c2, *to);
                control = *c2;
                current = *to;
            } else if (kind == 'S') {
                const bool smooth = last.toUpper() == 'C' || last.toUpper() == 'S';
                const QPointF c1 = smooth ? 2 * from - control : from;
                const auto c2 = point(from), to = point(from);
                if (!c2 || !to) return path;
                path.cubicTo(c1, *c2, *to);
                control = *c2;
                current = *to;
            } else if (kind == 'Q') {
                const auto c = point(from), to = point(from);
                if (!c || !to) return path;
                path.quadTo(*c, *to);
                control = *c;
                current = *to;
            } else {
                return path;
            }
            // Set within the loop as well, so that the second set after one S or T sees its
            // predecessor and mirrors its control point. The assignment after the loop serves Z,
            // which breaks out before this one.
            last = command;
            first = false;
        } while (in.atNumber());
        last = command;
    }
    return path;
}

// Takes points in pairs until a pair is incomplete: "0,0 10,0 10" gives two points, and the last
// number is dropped.
QPainterPath pointsOf(QStringView text, bool closed)
{
    QPainterPath path;
    Numbers in(text);
    bool first = true;
    while (true) {
        const auto x = in.next();
        const auto y = in.next();
        if (!x || !y) break;
        if (first) path.moveTo(*x, *y);
        else path.lineTo(*x, *y);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

// An attribute that is missing or is not a plain number counts as 0.
double number(const QXmlStreamAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toDouble();
}

// An empty result means an element that draws nothing itself, such as a group; its style still
// matters to its children.
std::optional<QPainterPath> shapeOf(QStringView element, const QXmlStreamAttributes& a)
{
    QPainterPath path;
    if (element == u"path") return pathOf(a.value("d"));
    if (element == u"polyline") return pointsOf(a.value("points"), false);
    if (element == u"polygon") return pointsOf(a.value("points"), true);
    if (element == u"line") {
        path.moveTo(number(a, "x1"), number(a, "y1"));
        path.lineTo(number(a, "x2"), number(a, "y2"));
        return path;
    }
    if (element == u"rect") {
        const QRectF box(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height"));
        // One radius given alone stands for both: rx 2 without ry rounds by 2 and 2. With neither,
        // both are 0 and the corners stay square.
        const double rx = a.hasAttribute("rx") ? number(a, "rx") : number(a, "ry");
        const double ry = a.hasAttribute("ry") ? number(a, "ry") : rx;
        path.addRoundedRect(box, rx, ry);
        return path;
    }
    if (element == u"circle") {
        const double r = number(a, "r");
        path.addEllipse(QPointF(number(a, "cx"), number(a, "cy")), r, r);
        return path;
    }
    if (element == u"ellipse") {
        path.addEllipse(QPointF(number(a, "cx"), number(a, "cy")), number(a, "rx"), number(a, "ry"));
        return path;
    }
    return std::nullopt;
}

class VectorIconEngine : public QIconEngine {
public:
    explicit VectorIconEngine(std::shared_ptr<const VectorPicture> picture)
        : picture_(std::move(picture))
    {
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal opacity = painter->opacity();
        // The fading multiplies the painter's own opacity, so a painter at 0.5 draws a disabled
        // icon at 0.2. The old value is put back below, as the painter is the caller's.
        if (mode == QIcon::Disabled) painter->setOpacity(opacity * 0.4);
        picture_->onBackground(QGuiApplication::palette().color(QPalette::Window))
            .paint(*painter, rect);
        painter->setOpacity(opacity);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Drawn once for each size, mode, scale and window colour, then
        // kept. The size is asked for in the screen's pixels already.
        const QSize pixels = size;
        const QColor background = QGuiApplication::palette().color(QPalette::Window);
        const QString key = QString("jovedit-icon-%1-%2x%3-%4-%5")
                                .arg(quintptr(picture_.get()))
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(int(mode))
                                .arg(background.rgb());
        QPixmap out;
        if (QPixmapCache::find(key, &out)) return out;
        out = QPixmap(pixels);
        // A new pixmap's contents are undefined until filled, and the drawing need not cover all
        // of it.
        out.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is altered, cached and returned.
            QPainter painter(&out);
            if (mode == QIcon::Disabled) painter.setOpacity(0.4);
            picture_->onBackground(background).paint(painter, QRect(QPoint(), pixels));
        }
        // Set only after painting, which works in raw pixels. With a ratio of 2 set earlier, a 40
        // pixel pixmap would be 20 units wide to the painter and the drawing twice too large.
        out.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, out);
        return out;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new VectorIconEngine(picture_); }
    QString key() const override { return "jovedit-vector"; }

private:
    std::shared_ptr<const VectorPicture> picture_;
};

}  // namespace

std::optional<VectorPicture> VectorPicture::fromSvg(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    VectorPicture picture;
    // One style for each open element. Each start tag pushes one, even for elements that draw
    // nothing, so that each end tag can pop one.
    std::vector<Style> styles;
    bool inSvg = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!styles.empty()) styles.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView name = xml.name();
        if (!inSvg) {
            if (name != u"svg") return std::nullopt;
            inSvg = true;
            Numbers box(attributes.value("viewBox"));
            const auto x = box.next(), y = box.next(), w = box.next(), h = box.next();
            // Both sides must be above zero, since paint divides by them.
            if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
            picture.viewBox_ = QRectF(*x, *y, *w, *h);
            styles.push_back(styled(Style(), attributes));
            continue;
        }
        // The element's own style is not pushed yet, so the top one is its parent's. The root's
        // stays until its end tag, so there is one to read.
        const Style style = styled(styles.back(), attributes);
        styles.push_back(style);
        if (const std::optional<QPainterPath> path = shapeOf(name, attributes)) {
            Shape shape{*path, style.fill, style.stroke, style.strokeWidth, style.dashes, style.cap,
                        style.join};
            // Opacity is worked into the colours here, shape by shape; overlapping shapes in a
            // half-transparent group therefore show through one another.
            for (auto* paint : {&shape.fill, &shape.stroke})
                if (*paint) (*paint)->setAlphaF(float((*paint)->alphaF() * style.opacity));
            picture.shapes_.push_back(std::move(shape));
        }
    }
    // Malformed XML discards the shapes already read. A sound file without shapes does return a
    // picture, which vectorIcon turns away.
    if (xml.hasError() || !inSvg) return std::nullopt;
    return picture;
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). The order of the two colours does not matter, and their alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

VectorPicture VectorPicture::onBackground(const QColor& background) const
{
    constexpr double kLeast = 3.0;
    // Work goes on in a copy, so each call starts from the file's colours and changes of
    // background do not pile up. Only strokes are altered, never fills.
    VectorPicture picture = *this;
    // A tile (a template's coloured square under its drawing) is the surface
    // of everything drawn on it.
    if (!shapes_.empty() && shapes_.front().fill && shapes_.front().fill->alpha() > 0) {
        // In a 24 by 24 view box the first shape must cover 460.8 square units: a 22 by 22 tile
        // (484) leaves the picture as it is, a 21 by 21 one (441) does not.
        const QRectF tile = shapes_.front().path.boundingRect();
        if (tile.width() * tile.height() >= 0.8 * viewBox_.width() * viewBox_.height())
            return picture;
    }
    const QColor away = background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    for (size_t i = 0; i < picture.shapes_.size(); ++i) {
        Shape& shape = picture.shapes_[i];
        if (!shape.stroke || contrastRatio(*shape.stroke, background) >= kLeast) continue;
        // A line on a surface drawn before it is seen against that surface.
        // A straight line's own box has no height or no width: what it covers
        // is as wide as its pen.
        const double half = shape.strokeWidth / 2;
        // A line of width 2 from 4,12 to 20,12 reaches from 3,11 to 21,13.
        const QRectF reach = shape.path.boundingRect().adjusted(-half, -half, half, half);
        bool onSurface = false;
        // Only shapes drawn earlier can lie beneath the line, and one of them must contain its
        // whole reach; a line partly over the edge is judged against the window.
        for (size_t j = 0; j < i && !onSurface; ++j)
            onSurface =
                shapes_[j].fill && shapes_[j].fill->alpha() > 0 && shapes_[j].path.contains(reach);
        if (onSurface) continue;
        // Each step mixes from this first colour, not from the last result, so step 3 is exactly
        // 30 percent of the way. A white line on a white window stops at step 5: at 0.6 grey the
        // ratio is about 2.85, at 0.5 about 3.98.
        const QColor ink = *shape.stroke;
        for (int step = 1; step <= 10 && contrastRatio(*shape.stroke, background) < kLeast;
             ++step) {
            const double t = step / 10.0;
            QColor mixed =
                QColor::fromRgbF(float(ink.redF() + (away.redF() - ink.redF()) * t),
                                 float(ink.greenF() + (away.greenF() - ink.greenF()) * t),
                                 float(ink.blueF() + (away.blueF() - ink.blueF()) * t));
            mixed.setAlphaF(ink.alphaF());
            shape.stroke = mixed;
        }
    }
    return picture;
}

void VectorPicture::paint(QPainter& painter, const QRectF& target) const
{
    // The smaller ratio keeps the proportions and fits the whole view box: 24 by 24 in a 48 by 32
    // target is drawn 32 by 32, with 8 left free on either side.
    const double scale = std::min(target.width() / viewBox_.width(),
                                  target.height() / viewBox_.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Points go through these steps in reverse: the view box's centre moves to the origin, is
    // scaled there, and lands on the target's centre.
    painter.translate(target.center());
    painter.scale(scale, scale);
    painter.translate(-viewBox_.center());
    for (const Shape& shape : shapes_) {
        // Brush and pen are both set for each shape, even to none, or the previous shape's would
        // still hold.
        painter.setBrush(shape.fill ? QBrush(*shape.fill) : QBrush(Qt::NoBrush));
        if (shape.stroke) {
            QPen pen(*shape.stroke, shape.strokeWidth, Qt::SolidLine, shape.cap, shape.join);
            // The file gives dashes in its own units, a pen in widths.
            if (!shape.dashes.isEmpty() && shape.strokeWidth > 0) {
                QList<qreal> pattern;
                // Dashes of 6 under a pen of width 2 become 3.
                for (const qreal dash : shape.dashes) pattern << dash / shape.strokeWidth;
                // Qt wants dashes and gaps in pairs, so an odd list is doubled: 4 2 1 becomes 4 2
                // 1 4 2 1.
                if (pattern.size() % 2) pattern += pattern;
                pen.setDashPattern(pattern);
            }
            painter.setPen(pen);
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.drawPath(shape.path);
    }
    painter.restore();
}

// Gives a null icon when the resource cannot be opened, does not read as SVG, or holds no shapes.
QIcon vectorIcon(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::optional<VectorPicture> picture = VectorPicture::fromSvg(file.readAll());
    if (!picture || picture->shapes().empty()) return {};
    // The QIcon takes ownership of the engine.
    return QIcon(new VectorIconEngine(std::make_shared<const VectorPicture>(std::move(*picture))));
}
