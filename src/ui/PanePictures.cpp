/*
 * Helpers shared by the picture panes: saving an image in a format picked from the file suffix,
 * sizing a report picture from a widget's aspect, and asking the user for a graphics file name.
 */
#include "ui/PanePictures.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

namespace mv {

bool SavePanePicture(const QImage& image, const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    // The suffix is lower-cased first, so "PIC.JPG" is also written as JPEG at the highest
    // quality.
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return image.save(file, "JPEG", 100);
    if (ext == QLatin1String("png")) return image.save(file, "PNG");
    return image.save(file, "BMP");
}

QSize ReportPictureSize(const QWidget& box, int width)
{
    const QSize pane = box.size();
    // A hidden box or one under 10 pixels on either side gives no usable aspect, so the fixed
    // height 800 is used.
    if (pane.width() < 10 || pane.height() < 10 || !box.isVisible()) return {width, 800};
    // Height follows the box's aspect and is rounded: a 600x400 box at width 1200 gives
    // 1200*400/600 = 800.
    return {width, static_cast<int>(std::lround(pane.height() * double(width) / pane.width()))};
}

QString AskGraphicsFileName(QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as graphics file"), QString(),
                                        QStringLiteral("Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;PNG (*.png)"));
}

}  // namespace mv
