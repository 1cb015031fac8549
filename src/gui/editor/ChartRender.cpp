#include "gui/editor/ChartRender.h"
#include "base/MessageText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace charts {

namespace {

constexpr int kPictureLabelChars = 24;
constexpr int kArmLabelChars = 28; // the weapons' names stand in a row of their own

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

QString valueTitle(Kind kind)
{
    return kind == Kind::Ammo ? QStringLiteral("Ammunition limit") : QStringLiteral("Limit");
}

// The names are cut here, to a length that stays readable; Qt Charts' own cut leaves
// little more than an ellipsis of a name at an angle. Upright names never overlap their
// neighbours, which names at a slant do once they are long.
void nameAxis(QAbstractAxis* axis, const Range& range)
{
    axis->setTruncateLabels(false);
    if (range.count > kRotateAbove)
        axis->setLabelsAngle(-90);
}

// The value axis from zero (or the lowest value below it) to the highest value.
void setValueRange(QValueAxis* axis, const ChartData& data, Kind kind, const Range& range)
{
    double low = 0, high = 0;
    for (const Measure& m : data.measures(kind))
        for (int r = range.first; r < range.first + range.count; ++r) {
            low = std::min(low, m.values[r]);
            high = std::max(high, m.values[r]);
        }
    axis->setRange(low, high > low ? high : low + 1);
    axis->applyNiceNumbers();
}

// Bars of every measure, grouped by class.
void addBars(QChart* chart, const ChartData& data, Kind kind, const Range& range)
{
    auto* series = new QBarSeries;
    for (const Measure& m : data.measures(kind)) {
        auto* set = new QBarSet(m.caption);
        set->append(m.values.mid(range.first, range.count));
        series->append(set);
    }
    chart->addSeries(series);

    auto* classes = new QBarCategoryAxis;
    classes->setTitleText(QStringLiteral("Class"));
    classes->append(shownLabels(data.classNames.mid(range.first, range.count), range.labelChars));
    nameAxis(classes, range);
    chart->addAxis(classes, Qt::AlignBottom);
    series->attachAxis(classes);

    auto* values = new QValueAxis;
    values->setTitleText(valueTitle(kind));
    values->setLabelFormat(QStringLiteral("%d"));
    setValueRange(values, data, kind, range);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

// A table of marks: the classes across, the weapons and grenades down, a mark where a
// class's slot holds one.
void addMarks(QChart* chart, const ChartData& data, const Range& range)
{
    auto* weapons = new QScatterSeries;
    weapons->setName(QStringLiteral("Weapon slot"));
    weapons->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    weapons->setMarkerSize(11);
    auto* grenades = new QScatterSeries;
    grenades->setName(QStringLiteral("Grenade slot"));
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
    classes->setTitleText(QStringLiteral("Class"));
    classes->setStartValue(-0.5);
    const QStringList labels =
        shownLabels(data.classNames.mid(range.first, range.count), range.labelChars);
    for (int c = 0; c < labels.size(); ++c)
        classes->append(labels[c], c + 0.5);
    classes->setRange(-0.5, std::max(range.count, 1) - 0.5);
    nameAxis(classes, range);
    chart->addAxis(classes, Qt::AlignBottom);

    QStringList names;
    for (const Arm& arm : data.arms)
        names << arm.name;
    auto* arms = new QCategoryAxis;
    arms->setTitleText(QStringLiteral("Weapon or grenade"));
    arms->setStartValue(-0.5);
    const QStringList armLabels = shownLabels(names, kArmLabelChars);
    for (int a = 0; a < armLabels.size(); ++a)
        arms->append(armLabels[a], a + 0.5);
    arms->setRange(-0.5, std::max<qsizetype>(names.size(), 1) - 0.5);
    arms->setReverse(true); // the first weapon on top, as a table reads
    arms->setTruncateLabels(false);
    chart->addAxis(arms, Qt::AlignLeft);

    for (QScatterSeries* s : {weapons, grenades}) {
        s->attachAxis(classes);
        s->attachAxis(arms);
    }
}

std::unique_ptr<QChart> pictureChart(const ChartData& data, Kind kind, QSize size)
{
    std::unique_ptr<QChart> chart(
        buildChart(data, kind, {0, data.classCount(), kPictureLabelChars}));
    chart->resize(size);
    // The chart lays itself out when its layout request event comes; a picture is drawn
    // before any event loop runs, so the layout is done now.
    chart->layout()->activate();
    return chart;
}

} // namespace

QString chartTitle(Kind kind)
{
    switch (kind) {
    case Kind::Limits:
        return QStringLiteral("Health, Armor and Speed");
    case Kind::Ammo:
        return QStringLiteral("Ammunition Limits");
    case Kind::Weapons:
        return QStringLiteral("Weapons and Grenades");
    }
    return {};
}

QChart* buildChart(const ChartData& data, Kind kind, const Range& range)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(chartTitle(kind));
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (kind == Kind::Weapons)
        addMarks(chart, data, range);
    else
        addBars(chart, data, kind, range);
    return chart;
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
            setValueRange(&fresh, after, kind, range);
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

bool drawPicture(const ChartData& data, Kind kind, Format format, QIODevice* out)
{
    const QSize size = pictureSize(data, kind);
    QGraphicsScene scene;
    QChart* chart = pictureChart(data, kind, size).release();
    scene.addItem(chart); // the scene owns it now
    const QRectF area(QPointF(0, 0), size);
    scene.setSceneRect(area);

    if (format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(out);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chartTitle(kind));
        QPainter painter(&svg);
        scene.render(&painter, area, area);
        return painter.end();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, area, area);
    painter.end();
    return image.save(out, "PNG");
}

QByteArray renderPicture(const ChartData& data, Kind kind, Format format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawPicture(data, kind, format, &buffer);
    return bytes;
}

bool savePicture(const ChartData& data, Kind kind, const QString& path,
                 const ProtectedFiles& protect, QString* error, std::optional<Format> unnamedFormat)
{
    const QString shown = msgtext::shownPath(path);
    Format format = unnamedFormat.value_or(Format::Svg);
    if (!formatOfPath(path, &format) && (!unnamedFormat || !QFileInfo(path).suffix().isEmpty())) {
        *error = QStringLiteral("The chart cannot be written to %1: the name must end in .svg "
                                "or .png, which say the picture's format.")
                     .arg(shown);
        return false;
    }
    // Drawn straight into the writer: a file beside the target, moved over it only when
    // complete, or a pipe or a device that gets the whole picture at once.
    FileWriter file(path, FileWriter::Purpose::Output,
                    {QStringLiteral("a chart"), QStringLiteral("a chart"), &msgtext::shownPath});
    file.protect(protect);
    QString why;
    if (!file.open(&why)) {
        *error = QStringLiteral("The chart cannot be written to %1: %2").arg(shown, why);
        return false;
    }
    if (!drawPicture(data, kind, format, file.device())) {
        // The device's own error says more than the painter's failure.
        why = file.device()->errorString();
        file.cancel();
        *error = QStringLiteral("The chart cannot be written to %1: %2")
                     .arg(shown, why.isEmpty() || why == QLatin1String("Unknown error")
                                     ? QStringLiteral("the picture could not be drawn")
                                     : why);
        return false;
    }
    switch (file.commit(&why)) {
    case FileWriter::Result::Done:
        return true;
    case FileWriter::Result::Kept:
        *error = QStringLiteral("The chart cannot be written to %1: %2").arg(shown, why);
        return false;
    case FileWriter::Result::Unsynced:
        *error = QStringLiteral("The chart was written to %1, but %2.").arg(shown, why);
        return false;
    }
    return false;
}

} // namespace charts
