#include "gui/editor/ChartRender.h"
#include "base/MessageText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace gui {

namespace charts {

namespace {

constexpr int kArmLabelChars = 28; // the weapons' names stand in a row of their own
// A picture of more classes is drawn as strips of this many side by side. Qt Charts lays a
// chart out in time that grows faster than its categories (each label added walks the
// axis's items), so one chart of thousands of classes took minutes; strips keep the
// picture's cost in proportion to its classes.
constexpr int kStripClasses = 200;
// A category axis hides its first and last labels when the category meets the plot's
// edge and is narrower than the label; the axis reaches this far past them instead.
constexpr double kEdgeRoom = 0.05;

// Qt Charts draws axis labels as rich text: a name is escaped so it shows as typed, never
// as markup.
QStringList shownLabels(const QStringList& names, int maxChars)
{
    QStringList labels = axisLabels(names, maxChars);
    for (QString& l : labels)
        l = l.toHtmlEscaped();
    return labels;
}
constexpr int kRotateAbove = 8; // more classes than this: names stand at an angle

// How a chart of a range of classes is drawn: alone, or as one strip of a picture.
struct Look
{
    bool slanted = false; // the class names stand at an angle
    int scaleFirst = 0;   // the classes whose values set the value axis
    int scaleCount = 0;
    bool leading = true; // the strip at the left: title, legend and the axis's labels
    const QStringList* names = nullptr; // labels of every class, already unique; or cut here
};

Look lookOf(const Range& range)
{
    return {range.count > kRotateAbove, range.first, range.count, true, nullptr};
}

// The labels of the range's classes, escaped for Qt Charts.
QStringList rangeLabels(const ChartData& data, const Range& range, const Look& look)
{
    if (!look.names)
        return shownLabels(data.classNames.mid(range.first, range.count), range.labelChars);
    QStringList labels = look.names->mid(range.first, range.count);
    for (QString& l : labels)
        l = l.toHtmlEscaped();
    return labels;
}

// A strip after the first shows its values against the first one's axis, so its own axis
// keeps only its grid lines.
void quietAxis(QAbstractAxis* axis, const Look& look)
{
    if (look.leading)
        return;
    axis->setLabelsVisible(false);
    axis->setTitleVisible(false);
    axis->setLineVisible(false);
}

QString valueTitle(Kind kind)
{
    return kind == Kind::Ammo ? QCoreApplication::translate("gui::charts", "Ammunition limit")
                              : QCoreApplication::translate("gui::charts", "Limit");
}

// The names are cut here, to a length that stays readable; Qt Charts' own cut leaves
// little more than an ellipsis of a name at an angle. Upright names never overlap their
// neighbours, which names at a slant do once they are long.
void nameAxis(QAbstractAxis* axis, const Look& look)
{
    axis->setTruncateLabels(false);
    if (look.slanted)
        axis->setLabelsAngle(-90);
    if (!look.leading)
        axis->setTitleVisible(false);
}

// The value axis from zero (or the lowest value below it) to the highest value.
void setValueRange(QValueAxis* axis, const ChartData& data, Kind kind, int first, int count)
{
    double low = 0, high = 0;
    for (const Measure& m : data.measures(kind))
        for (int r = first; r < first + count; ++r) {
            low = std::min(low, m.values[r]);
            high = std::max(high, m.values[r]);
        }
    axis->setRange(low, high > low ? high : low + 1);
    axis->applyNiceNumbers();
}

// Bars of every measure, grouped by class.
void addBars(QChart* chart, const ChartData& data, Kind kind, const Range& range, const Look& look)
{
    auto* series = new QBarSeries;
    for (const Measure& m : data.measures(kind)) {
        auto* set = new QBarSet(m.caption);
        set->append(m.values.mid(range.first, range.count));
        series->append(set);
    }
    chart->addSeries(series);

    auto* classes = new QBarCategoryAxis;
    classes->setTitleText(QCoreApplication::translate("gui::charts", "Class"));
    classes->append(rangeLabels(data, range, look));
    nameAxis(classes, look);
    chart->addAxis(classes, Qt::AlignBottom);
    series->attachAxis(classes);

    auto* values = new QValueAxis;
    values->setTitleText(valueTitle(kind));
    values->setLabelFormat(QStringLiteral("%d"));
    setValueRange(values, data, kind, look.scaleFirst, look.scaleCount);
    quietAxis(values, look);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

// A table of marks: the classes across, the weapons and grenades down, a mark where a
// class's slot holds one.
void addMarks(QChart* chart, const ChartData& data, const Range& range, const Look& look)
{
    auto* weapons = new QScatterSeries;
    weapons->setName(QCoreApplication::translate("gui::charts", "Weapon slot"));
    weapons->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    weapons->setMarkerSize(11);
    auto* grenades = new QScatterSeries;
    grenades->setName(QCoreApplication::translate("gui::charts", "Grenade slot"));
    grenades->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    grenades->setMarkerSize(10);
    for (int a = 0; a < data.arms.size(); ++a) {
        const Arm& arm = data.arms[a];
        QList<QPointF> points;
        for (int r = range.first; r < range.first + range.count; ++r)
            if (!arm.inSlots[r].isEmpty())
                points.append(QPointF(r - range.first, a));
        (arm.grenade ? grenades : weapons)->append(points);
    }
    chart->addSeries(weapons);
    chart->addSeries(grenades);

    auto* classes = new QCategoryAxis;
    classes->setTitleText(QCoreApplication::translate("gui::charts", "Class"));
    classes->setStartValue(-0.5);
    const QStringList labels = rangeLabels(data, range, look);
    for (int c = 0; c < labels.size(); ++c)
        classes->append(labels[c], c + 0.5);
    classes->setRange(-0.5 - kEdgeRoom, std::max(range.count, 1) - 0.5 + kEdgeRoom);
    nameAxis(classes, look);
    chart->addAxis(classes, Qt::AlignBottom);

    QStringList names;
    for (const Arm& arm : data.arms)
        names << arm.name;
    auto* arms = new QCategoryAxis;
    arms->setTitleText(QCoreApplication::translate("gui::charts", "Weapon or grenade"));
    arms->setStartValue(-0.5);
    const QStringList armLabels = shownLabels(names, kArmLabelChars);
    for (int a = 0; a < armLabels.size(); ++a)
        arms->append(armLabels[a], a + 0.5);
    arms->setRange(-0.5 - kEdgeRoom, std::max<qsizetype>(names.size(), 1) - 0.5 + kEdgeRoom);
    arms->setReverse(true); // the first weapon on top, as a table reads
    arms->setTruncateLabels(false);
    quietAxis(arms, look);
    chart->addAxis(arms, Qt::AlignLeft);

    for (QScatterSeries* s : {weapons, grenades}) {
        s->attachAxis(classes);
        s->attachAxis(arms);
    }
}

QChart* makeChart(const ChartData& data, Kind kind, const Range& range, const Look& look)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(look.leading ? chartTitle(kind) : QString());
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (!look.leading)
        chart->legend()->hide();
    if (kind == Kind::Weapons)
        addMarks(chart, data, range, look);
    else
        addBars(chart, data, kind, range, look);
    return chart;
}

// A chart in a scene of its own, laid out, and where it stands in the picture.
struct Laid
{
    std::unique_ptr<QGraphicsScene> scene;
    QRectF at;
};

// The chart laid out at size, standing at the picture's origin. The chart lays itself out
// when its layout request event comes; a picture is drawn before any event loop runs, so
// the layout is done now.
Laid layOut(QChart* chart, const QSizeF& size)
{
    Laid laid{std::make_unique<QGraphicsScene>(), QRectF(QPointF(0, 0), size)};
    laid.scene->addItem(chart); // the scene owns it now
    chart->resize(size);
    chart->layout()->activate();
    return laid;
}

// What a strip's layout puts around its plot area, learned from the first strip of its kind,
// so that the others are laid out once: the chart's width left and right of the plot, and
// the contents margins that bring the plot's top and bottom to the shared ones when the
// strip holds the longest name.
struct Fit
{
    bool known = false;
    qreal left = 0, right = 0, top = 0, bottom = 0;
};

// The chart laid out so that its plot area stands at plot, in the picture's coordinates.
// Qt Charts places the plot area itself, and a plot area fixed by hand moves none of its
// axes: so the chart is made as much wider as its plot must be, its contents margins move
// the plot's top and bottom, and the chart stands where its plot comes to plot's left.
// shorter: how much shorter the strip's longest name is than the longest of all, so much
// less its names reach below the plot. Laid out again only when fit did not foresee it.
Laid layOut(QChart* chart, qreal height, const QRectF& plot, qreal shorter, Fit* fit)
{
    Laid laid{std::make_unique<QGraphicsScene>(), {}};
    laid.scene->addItem(chart); // the scene owns it now
    qreal left, top, right, bottom;
    chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    qreal width = plot.width() + 200, moveTop = 0, moveBottom = 0;
    if (fit->known) {
        width = fit->left + plot.width() + fit->right;
        moveTop = fit->top;
        moveBottom = fit->bottom + shorter;
    }
    const auto place = [&] {
        chart->layout()->setContentsMargins(left, top + moveTop, right, bottom + moveBottom);
        chart->resize(width, height);
        chart->layout()->activate();
        return chart->plotArea();
    };
    QRectF got = place();
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.25; };
    if (!near(got.top(), plot.top()) || !near(got.bottom(), plot.bottom()) ||
        !near(got.width(), plot.width())) {
        moveTop += plot.top() - got.top();
        moveBottom += got.bottom() - plot.bottom();
        width += plot.width() - got.width();
        got = place();
    }
    *fit = {true, got.left(), width - got.right(), moveTop, moveBottom - shorter};
    laid.at = QRectF(plot.left() - got.left(), 0, width, height);
    laid.scene->setSceneRect(QRectF(QPointF(0, 0), laid.at.size()));
    return laid;
}

// Draws a chart laid out at target's size into target.
void render(QGraphicsScene& scene, QPainter* painter, const QRectF& target)
{
    scene.render(painter, target, QRectF(QPointF(0, 0), target.size()));
}

// The picture of the range's classes, chart by chart: begin gets the background to fill
// the whole with (none when the one chart draws its own), then draw gets each chart laid
// out and where it stands in the picture, and deletes it. More than a strip's classes are
// drawn as strips that read as one chart: one plot area across them all, the value axis,
// title and legend at the left, the bars of every class as wide.
void drawCharts(const ChartData& data, Kind kind, const Range& range, QSize size,
                const std::function<bool(const QBrush*)>& begin,
                const std::function<bool(QGraphicsScene&, const QRectF&)>& draw)
{
    if (range.count <= kStripClasses) {
        if (begin(nullptr)) {
            const Laid laid = layOut(makeChart(data, kind, range, lookOf(range)), size);
            draw(*laid.scene, laid.at);
        }
        return;
    }
    const QStringList names =
        axisLabels(data.classNames.mid(range.first, range.count), range.labelChars);
    const Look look{true, range.first, range.count, true, &names};
    const auto strip = [&](int first, int count, bool leading) {
        Look l = look;
        l.leading = leading;
        return makeChart(data, kind, {range.first + first, count, range.labelChars}, l);
    };
    // Where the plot area stands: the first strip laid out for the longest name alone,
    // which sets how far the names reach below the plot.
    QChart* probe = strip(0, 1, true);
    const QFontMetricsF metrics(probe->axes(Qt::Horizontal).first()->labelsFont());
    int longest = 0;
    double widest = 0;
    QList<double> stripWidest((range.count + kStripClasses - 1) / kStripClasses, 0.0);
    for (int c = 0; c < names.size(); ++c) {
        const double w = metrics.horizontalAdvance(names[c]);
        stripWidest[c / kStripClasses] = std::max(stripWidest[c / kStripClasses], w);
        if (w > widest) {
            longest = c;
            widest = w;
        }
    }
    if (longest > 0) {
        delete probe;
        probe = strip(longest, 1, true);
    }
    const Laid probed = layOut(probe, QSizeF(size));
    const QRectF plot = probe->plotArea();
    const QBrush background = probe->backgroundBrush();
    if (!begin(&background))
        return;

    const double perClass = plot.width() / range.count;
    Fit leading, following;
    for (int first = 0; first < range.count; first += kStripClasses) {
        const int count = std::min(kStripClasses, range.count - first);
        QChart* chart = strip(first, count, first == 0);
        chart->setBackgroundVisible(false);
        const Laid laid = layOut(
            chart, size.height(),
            QRectF(plot.left() + first * perClass, plot.top(), count * perClass, plot.height()),
            widest - stripWidest[first / kStripClasses], first == 0 ? &leading : &following);
        if (!draw(*laid.scene, laid.at))
            return;
    }
}

// Qt's SVG generator opens a group at every change of the painter's state, whether anything
// is drawn in it or not: two thirds of a chart's file were such groups. Empty groups are
// dropped here, and a group that repeats the one just closed joins it.
QByteArray tidySvg(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size() / 2);
    std::vector<QByteArrayView> open; // the tags of the groups open
    QByteArrayView closed;            // the tag of a group closed but not yet written
    bool pending = false;
    const qsizetype n = in.size();
    const auto skipSpace = [&](qsizetype i) {
        while (i < n && (in[i] == ' ' || in[i] == '\n' || in[i] == '\r' || in[i] == '\t'))
            ++i;
        return i;
    };
    const auto tagEnd = [&](qsizetype i) { // past the '>' of the tag at i, quotes respected
        char quote = 0;
        for (; i < n; ++i) {
            if (quote)
                quote = in[i] == quote ? 0 : quote;
            else if (in[i] == '"' || in[i] == '\'')
                quote = in[i];
            else if (in[i] == '>')
                return i + 1;
        }
        return n;
    };
    const auto flush = [&] {
        if (pending)
            out += "</g>\n";
        pending = false;
    };
    const QByteArrayView view(in);
    for (qsizetype i = 0; i < n;) {
        if (view.sliced(i).startsWith("<g ")) {
            const qsizetype end = tagEnd(i);
            const QByteArrayView tag = view.sliced(i, end - i);
            const qsizetype next = skipSpace(end);
            if (view.sliced(next).startsWith("</g>")) {
                i = skipSpace(next + 4);
                continue;
            }
            if (!(pending && tag == closed)) {
                flush();
                out += tag;
            }
            pending = false;
            open.push_back(tag);
            i = end;
        } else if (view.sliced(i).startsWith("</g>")) {
            flush();
            closed = open.empty() ? QByteArrayView() : open.back();
            if (!open.empty())
                open.pop_back();
            pending = true;
            i = skipSpace(i + 4);
        } else {
            flush();
            qsizetype next = in.indexOf('<', i + 1);
            if (next < 0)
                next = n;
            out += view.sliced(i, next - i);
            i = next;
        }
    }
    flush();
    return out;
}

// One chart as SVG at the origin of its own picture.
QByteArray svgOf(QSizeF size, const QString& title, const std::function<void(QPainter*)>& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size.toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), size));
    svg.setTitle(title);
    QPainter painter(&svg);
    paint(&painter);
    painter.end();
    return bytes;
}

// The SVG picture written as it is drawn, chart by chart, so that only one strip's text is
// held at a time: the frame (the header, the background) first, then each chart's groups
// moved to where it stands, its names of gradients and clips made its own.
bool writeSvg(const ChartData& data, Kind kind, const Range& range, QSize size, QIODevice* out)
{
    bool ok = true;
    int charts = 0;
    QByteArray tail;
    const auto put = [&](const QByteArray& bytes) {
        ok = ok && out->write(bytes) == bytes.size();
        return ok;
    };
    drawCharts(
        data, kind, range, size,
        [&](const QBrush* background) {
            const QByteArray frame = svgOf(size, chartTitle(kind), [&](QPainter* p) {
                if (background)
                    p->fillRect(QRectF(QPointF(0, 0), size), *background);
            });
            const qsizetype end = frame.lastIndexOf("</g>");
            tail = frame.mid(end);
            return put(tidySvg(frame.left(end)));
        },
        [&](QGraphicsScene& scene, const QRectF& at) {
            QByteArray part = svgOf(at.size(), {}, [&](QPainter* p) {
                render(scene, p, QRectF(QPointF(0, 0), at.size()));
            });
            const QByteArray own = "c" + QByteArray::number(++charts) + "-";
            part.replace("id=\"", "id=\"" + own);
            part.replace("url(#", "url(#" + own);
            part.replace("href=\"#", "href=\"#" + own);
            const qsizetype defs = part.indexOf("<defs>"), defsEnd = part.indexOf("</defs>");
            const qsizetype body = defsEnd + int(sizeof("</defs>")) - 1;
            const qsizetype bodyEnd = part.lastIndexOf("</svg>");
            if (defs < 0 || defsEnd < defs || bodyEnd < body)
                return ok = false;
            return put("<g transform=\"translate(" + QByteArray::number(at.x(), 'g', 12) +
                       ",0)\">\n" + part.mid(defs, body - defs) + "\n" +
                       tidySvg(part.mid(body, bodyEnd - body)) + "</g>\n");
        });
    return put(tail);
}

bool writePng(const ChartData& data, Kind kind, const Range& range, QSize size, QIODevice* out)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawCharts(
        data, kind, range, size,
        [&](const QBrush* background) {
            if (background)
                painter.fillRect(QRectF(QPointF(0, 0), size), *background);
            return true;
        },
        [&](QGraphicsScene& scene, const QRectF& at) {
            render(scene, &painter, at);
            return true;
        });
    painter.end();
    return image.save(out, "PNG");
}

QString cannotWrite()
{
    return QCoreApplication::translate("gui::charts", "The chart cannot be written to %1: %2");
}

} // namespace

QString chartTitle(Kind kind)
{
    switch (kind) {
    case Kind::Limits:
        return QCoreApplication::translate("gui::charts", "Health, Armor and Speed");
    case Kind::Ammo:
        return QCoreApplication::translate("gui::charts", "Ammunition Limits");
    case Kind::Weapons:
        return QCoreApplication::translate("gui::charts", "Weapons and Grenades");
    }
    return {};
}

QChart* buildChart(const ChartData& data, Kind kind, const Range& range)
{
    return makeChart(data, kind, range, lookOf(range));
}

bool updateValues(QChart* chart, const ChartData& before, const ChartData& after, Kind kind,
                  const Range& range)
{
    // Only values of the bars may differ: anything that moves a label or a mark is drawn
    // anew.
    if (before.classNames != after.classNames)
        return false;
    if (kind == Kind::Weapons) {
        if (before.arms.size() != after.arms.size())
            return false;
        for (qsizetype a = 0; a < before.arms.size(); ++a) {
            const Arm &x = before.arms[a], &y = after.arms[a];
            if (x.id != y.id || x.grenade != y.grenade || x.name != y.name ||
                x.inSlots != y.inSlots)
                return false;
        }
        return true;
    }
    const QList<Measure>& measures = after.measures(kind);
    QBarSeries* series = nullptr;
    for (QAbstractSeries* s : chart->series())
        series = series ? series : qobject_cast<QBarSeries*>(s);
    if (!series || series->count() != measures.size())
        return false;
    const QList<QBarSet*> sets = series->barSets();
    for (qsizetype k = 0; k < measures.size(); ++k) {
        if (sets[k]->label() != measures[k].caption || sets[k]->count() != range.count)
            return false;
    }
    for (qsizetype k = 0; k < measures.size(); ++k)
        for (int i = 0; i < range.count; ++i) {
            const double v = measures[k].values[range.first + i];
            if (sets[k]->at(i) != v)
                sets[k]->replace(i, v);
        }
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
        if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            // Set only when it moves: an axis set anew lays the whole chart out again.
            QValueAxis fresh;
            setValueRange(&fresh, after, kind, range.first, range.count);
            if (fresh.min() != values->min() || fresh.max() != values->max())
                values->setRange(fresh.min(), fresh.max());
        }
    return true;
}

QSize pictureSize(const ChartData& data, Kind kind)
{
    const int perClass = kind == Kind::Ammo ? 44 : kind == Kind::Limits ? 30 : 24;
    const int width = std::max(1000, 200 + perClass * data.classCount());
    const int height =
        kind == Kind::Weapons ? std::max(600, 260 + 22 * int(data.arms.size())) : 650;
    return {width, height};
}

bool formatOfPath(const QString& path, Format* format)
{
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        *format = Format::Svg;
    else if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        *format = Format::Png;
    else
        return false;
    return true;
}

bool drawPicture(const ChartData& data, Kind kind, Format format, QIODevice* out, int labelChars)
{
    const QSize size = pictureSize(data, kind);
    const Range range{0, data.classCount(), labelChars};
    return format == Format::Svg ? writeSvg(data, kind, range, size, out)
                                 : writePng(data, kind, range, size, out);
}

QByteArray renderPicture(const ChartData& data, Kind kind, Format format, int labelChars)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawPicture(data, kind, format, &buffer, labelChars);
    return bytes;
}

bool savePicture(const ChartData& data, Kind kind, const QString& path,
                 const base::ProtectedFiles& protect, QString* error,
                 std::optional<Format> unnamedFormat, int labelChars)
{
    const QString shown = base::msgtext::shownPath(path);
    Format format = unnamedFormat.value_or(Format::Svg);
    if (!formatOfPath(path, &format) && (!unnamedFormat || !QFileInfo(path).suffix().isEmpty())) {
        *error = QCoreApplication::translate("gui::charts",
                                             "The chart cannot be written to %1: the name must "
                                             "end in .svg or .png, which say the picture's format.")
                     .arg(shown);
        return false;
    }
    // Drawn straight into the writer: a file beside the target, moved over it only when
    // complete, or a pipe or a device that gets the whole picture at once.
    base::FileWriter file(path, base::FileWriter::Purpose::Output,
                          {QCoreApplication::translate("gui::charts", "a chart"),
                           QCoreApplication::translate("gui::charts", "a chart"),
                           &base::msgtext::shownPath});
    file.protect(protect);
    QString why;
    if (!file.open(&why)) {
        *error = cannotWrite().arg(shown, why);
        return false;
    }
    if (!drawPicture(data, kind, format, file.device(), labelChars)) {
        // The device's own error says more than the painter's failure.
        why = file.device()->errorString();
        file.cancel();
        *error = cannotWrite().arg(shown, why.isEmpty() || why == QLatin1String("Unknown error")
                                              ? QCoreApplication::translate(
                                                    "gui::charts", "the picture could not be drawn")
                                              : why);
        return false;
    }
    switch (file.commit(&why)) {
    case base::FileWriter::Result::Done:
        return true;
    case base::FileWriter::Result::Kept:
        *error = cannotWrite().arg(shown, why);
        return false;
    case base::FileWriter::Result::Unsynced:
        *error = QCoreApplication::translate("gui::charts", "The chart was written to %1, but %2.")
                     .arg(shown, why);
        return false;
    }
    return false;
}

} // namespace charts

} // namespace gui
