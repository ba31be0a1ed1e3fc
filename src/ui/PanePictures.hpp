// What the picture panes (parametric plot, star chart) share about their
// pictures: the file type by extension, the report's picture size and the
// "Save as graphics file" dialog.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

namespace mv {

// Writes image with the type chosen by the file's extension in any case:
// ".jpg"/".jpeg" as JPEG at quality 100, ".png" as PNG, anything else as BMP.
bool SavePanePicture(const QImage& image, const QString& file);

// The report's picture of a pane drawn in box: width pixels wide with the
// box's aspect, or width x 800 while the box is hidden or tiny.
QSize ReportPictureSize(const QWidget& box, int width);

// The "Save as graphics file" dialog; an empty name when cancelled.
QString AskGraphicsFileName(QWidget* parent);

}  // namespace mv
