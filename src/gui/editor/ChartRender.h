#pragma once

#include "base/FileWriter.h"
#include "gui/editor/ChartData.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
class QIODevice;
QT_END_NAMESPACE

namespace gui {

// Builds the balance charts and draws them into pictures. The window and kivo-cli chart
// both draw through here, so a saved picture is the same from either.
namespace charts {

// How long a class name stands on the axis before it is cut with an ellipsis: in a saved
// picture, and on the window's page.
constexpr int kPictureLabelChars = 24;
constexpr int kWindowLabelChars = 16;

// The classes a chart shows and how their names are cut.
struct Range
{
    int first = 0;
    int count = 0;
    int labelChars = 16; // a class name longer than this is cut with an ellipsis
};

// The chart of the classes in range, with axis titles and a legend, drawn without
// animation. The caller owns it.
QChart* buildChart(const ChartData& data, Kind kind, const Range& range);

// Brings a chart built by buildChart from before up to the values of after, when only the
// values of its bars differ; false, with the chart unchanged, when it must be built anew.
bool updateValues(QChart* chart, const ChartData& before, const ChartData& after, Kind kind,
                  const Range& range);

// The chart's title ("Health, Armor and Speed").
QString chartTitle(Kind kind);

// The size of a picture of every class: wide enough for the bars of each, high enough for
// every weapon's row; in proportion to the classes.
QSize pictureSize(const ChartData& data, Kind kind);

enum class Format
{
    Svg,
    Png
};

// The format a path's suffix asks for (".svg", ".png", in any case); false for another.
bool formatOfPath(const QString& path, Format* format);

// Draws the picture of every class of data as an SVG or PNG file into out, their names cut
// past labelChars; false when the picture could not be written there.
bool drawPicture(const ChartData& data, Kind kind, Format format, QIODevice* out,
                 int labelChars = kPictureLabelChars);
// The same as bytes.
QByteArray renderPicture(const ChartData& data, Kind kind, Format format,
                         int labelChars = kPictureLabelChars);

// Writes the picture of every class to path through the file writer (a file replaced whole,
// or a pipe or a character device), never over one of the protected files; the suffix
// chooses the format, or, for a name without any suffix, unnamedFormat when it is given.
bool savePicture(const ChartData& data, Kind kind, const QString& path,
                 const base::ProtectedFiles& protect, QString* error,
                 std::optional<Format> unnamedFormat = std::nullopt,
                 int labelChars = kPictureLabelChars);

} // namespace charts

} // namespace gui
