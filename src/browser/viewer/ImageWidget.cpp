/*
 * Derives the shown pixmap from one loaded image and maps the mouse back to that image's pixels.
 * Zoom, rotation, exposure and flat colour all end in Rebuild, which transforms the image into
 * m_cPixmap; paintEvent only copies that pixmap. SetZoom and Rotate then emit resized, through
 * which the surrounding area sets the drawing offset and the canvas size. Channel views make their
 * own pixmap with the matrix of the last Rebuild.
 */
#include "browser/viewer/ImageWidget.h"

#include "browser/BusyCursor.h"
#include "foundation/images/ImageLimits.h"
#include "foundation/images/QTvImage.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

ImageWidget::ImageWidget(QWidget *parent) : QFrame(parent), m_pImage(std::make_unique<QTvImage>())
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setMouseTracking(true);
}

ImageWidget::~ImageWidget() = default;

// m_pImage itself is never null: the constructor makes an empty image object and Load replaces it
// only with a loaded one. Whether there is a picture is asked of that object.
bool ImageWidget::HasImage() const { return m_pImage->GetImage() != nullptr && !m_pImage->GetImage()->isNull(); }

int ImageWidget::GetBitDepth() const { return m_pImage->GetBitDepth(); }

bool ImageWidget::Load(const QString &path, QString *error)
{
    const BusyCursor busy(Qt::WaitCursor);
    // A file that does not load leaves the image shown before, with its rotation and channels.
    auto loaded = std::make_unique<QTvImage>();
    if (!loaded->Load(path, false) || !loaded->GetImage() || loaded->GetImage()->isNull()) {
        if (error)
            *error = loaded->GetError().isEmpty() ? General::PictureUnreadable(path, QString()) : loaded->GetError();
        return false;
    }
    std::fill(std::begin(m_aChannels), std::end(m_aChannels), true);
    // Set before the zoom is chosen, because FitScale swaps the sides by the current rotation.
    m_iRotation = m_iInitRotation;
    // Exposure and the negative marking live in the image object, so they are carried over while
    // the old one still exists.
    loaded->SetExposure(m_pImage->GetExposure());
    if (m_pImage->IsMarkingNegative())
        loaded->ToggleConversionFlag();
    m_pImage = std::move(loaded);
    // After the swap, since both the fit and the rebuild read m_pImage. Without fit the zoom of
    // the previous image stays in force.
    SetZoom(m_bFit ? FitScale(m_cFitArea.width(), m_cFitArea.height()) : m_dZoom);
    emit exposure(m_pImage->GetExposure());
    return true;
}

void ImageWidget::Rebuild()
{
    if (!HasImage())
        return;
    const BusyCursor busy(Qt::WaitCursor);
    // Starts from the full image each time, so repeated zooming and turning does not add up
    // losses. The matrix is a member because ToggleChannel uses it again.
    m_cMatrix.reset();
    m_cMatrix.scale(m_dZoom, m_dZoom);
    m_cMatrix.rotate(m_iRotation);
    m_cPixmap = QPixmap::fromImage(m_pImage->GetImage()->transformed(m_cMatrix, m_eMode));
    update();
}

void ImageWidget::SetZoom(double zoom)
{
    if (!HasImage())
        return;
    m_dZoom = zoom;
    Rebuild();
    // Sent after the rebuild, because it carries the new pixmap's size.
    emit resized(m_cPixmap.width(), m_cPixmap.height());
    emit scaled(m_dZoom);
}

void ImageWidget::SetFit(bool fit, const QSize &area)
{
    // Kept even when there is no image yet: the first Load picks its zoom from them.
    m_bFit = fit;
    m_cFitArea = area;
    if (HasImage())
        SetZoom(FitScale(area.width(), area.height()));
}

double ImageWidget::FitScale(int width, int height, int rotation, int w, int h)
{
    // A quarter turn exchanges the sides. A 400 x 200 image turned by 90 counts as 200 x 400; in a
    // 101 x 101 view the ratios are 0.5 and 0.25, and the smaller one, 0.25, lets both sides fit.
    if (rotation != 0 && rotation != 180)
        std::swap(width, height);
    if (width <= 0 || height <= 0)
        return 1.0;
    const double horizontal = double(w - 1) / width;
    const double vertical = double(h - 1) / height;
    return horizontal < vertical ? horizontal : vertical;
}

double ImageWidget::FitScale(int w, int h) const
{
    // With no image the zoom in force is returned, so using the result changes nothing.
    if (!HasImage())
        return m_dZoom;
    const QImage &image = *m_pImage->GetImage();
    return FitScale(image.width(), image.height(), m_iRotation, w, h);
}

void ImageWidget::Rotate(int degrees)
{
    if (!HasImage())
        return;
    m_iRotation += degrees;
    m_iRotation %= 360;
    // The remainder keeps its sign in C++: from 0, a turn of -90 leaves -90 and becomes 270 here.
    if (m_iRotation < 0)
        m_iRotation += 360;
    // Turning can change which side limits the fit, so the zoom is computed anew; SetZoom also
    // rebuilds and emits resized.
    if (m_bFit) {
        SetZoom(FitScale(m_cFitArea.width(), m_cFitArea.height()));
        return;
    }
    Rebuild();
    emit resized(m_cPixmap.width(), m_cPixmap.height());
}

void ImageWidget::AddExposure(double stops)
{
    if (!HasImage())
        return;
    m_pImage->AddExposure(float(stops));
    Rebuild();
    // Reports the value the image now holds, not the step that was added.
    emit exposure(m_pImage->GetExposure());
}

void ImageWidget::SetExposure(double stops)
{
    if (!HasImage())
        return;
    m_pImage->SetExposure(float(stops));
    Rebuild();
    emit exposure(m_pImage->GetExposure());
}

void ImageWidget::ToggleFlatColor()
{
    if (!HasImage())
        return;
    m_pImage->ToggleConversionFlag();
    Rebuild();
}

void ImageWidget::ToggleChannel(int channel, bool toggle)
{
    if (!HasImage())
        return;
    bool *flags = m_aChannels;
    if (toggle)
        flags[channel] = !flags[channel];
    // The other two channels: for green (1) they are 2 and 0.
    const int a = (channel + 1) % 3;
    const int b = (channel + 2) % 3;
    // One channel left on is shown alone, in grey.
    if (!flags[channel] && flags[a] != flags[b]) {
        // If red was just switched off and only green is on, the call repeats for green without
        // flipping it. Green is on, so the call goes no deeper.
        ToggleChannel(flags[a] ? a : b, false);
        return;
    }
    const BusyCursor busy(Qt::WaitCursor);
    // This format lets a scan line be read as QRgb values. The channels are masked in a copy, so
    // the loaded image keeps its colours.
    QImage view = m_pImage->GetImage()->convertToFormat(QImage::Format_ARGB32);
    // A pixel (200, 50, 10) becomes (50, 50, 50) with green alone and (200, 50, 0) with red and
    // green; with none it is black. Alpha stays.
    const bool alone = flags[channel] && !flags[a] && !flags[b];
    for (int y = 0; y < view.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(view.scanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            const QRgb p = line[x];
            const int values[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (alone)
                line[x] = qRgba(values[channel], values[channel], values[channel], qAlpha(p));
            else
                line[x] = qRgba(flags[0] ? values[0] : 0, flags[1] ? values[1] : 0, flags[2] ? values[2] : 0, qAlpha(p));
        }
    }
    emit showPlans(flags[0], flags[1], flags[2]);
    m_cPixmap = QPixmap::fromImage(view.transformed(m_cMatrix, m_eMode));
    update();
}

void ImageWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!HasImage() || m_cPixmap.isNull())
        return;
    QPainter painter(this);
    // Without an offset, canvas and pixmap coordinates agree, so copying the exposed part is
    // enough.
    if (m_cOffset.isNull())
        painter.drawPixmap(event->rect(), m_cPixmap, event->rect());
    else
        painter.drawPixmap(m_cOffset, m_cPixmap);
}

bool ImageWidget::PixelAt(QPointF p, double zoom, int rotation, QSize size, QPoint &pixel)
{
    if (zoom <= 0.0)
        return false;
    // Undoes the zoom: at zoom 2, view position (10, 6) gives (5, 3).
    const int x = int(std::trunc(p.x() / zoom + 0.5));
    const int y = int(std::trunc(p.y() / zoom + 0.5));
    const int w = size.width();
    const int h = size.height();
    // In the quarter turns the view's rows run along the image's columns.
    const int u = y;
    const int v = x;
    switch (rotation) {
    case 0:
        if (x < 0 || x >= w || y < 0 || y >= h)
            return false;
        pixel = QPoint(x, y);
        return true;
    // Turns the position back: (5, 3) in the view of a 40 x 30 image gives u = 3 and v = 5, so
    // pixel (3, 24).
    case 90:
        if (u < 0 || u >= w || v < 0 || v >= h)
            return false;
        pixel = QPoint(u, h - 1 - v);
        return true;
    case 180:
        if (x < 0 || x >= w || y < 0 || y >= h)
            return false;
        pixel = QPoint(w - 1 - x, h - 1 - y);
        return true;
    case 270:
        if (u < 0 || u >= w || v < 0 || v >= h)
            return false;
        pixel = QPoint(w - 1 - u, v);
        return true;
    // Angles between the quarter turns have no mapping here.
    default:
        return false;
    }
}

void ImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (HasImage()) {
        const QImage &image = *m_pImage->GetImage();
        const QPointF p = event->position() - QPointF(m_cOffset);
        QPoint pixel;
        if (PixelAt(p, m_dZoom, m_iRotation, image.size(), pixel)) {
            // The position sent is that in the picture as turned; the turned-back pixel serves
            // only to read the value.
            const int x = int(std::trunc(p.x() / m_dZoom + 0.5));
            const int y = int(std::trunc(p.y() / m_dZoom + 0.5));
            const int depth = m_pImage->GetBitDepth();
            if ((depth == 16 || depth == 24 || depth == 32) && m_pImage->IsFloat()) {
                float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
                m_pImage->GetPixelValue(pixel.x(), pixel.y(), r, g, b, a);
                // The argument types choose the signal: floats here, integers in the other branch.
                emit pixelInfo(x, y, r, g, b, a);
            } else {
                const QRgb c = image.pixel(pixel);
                emit pixelInfo(x, y, qRed(c), qGreen(c), qBlue(c), qAlpha(c));
            }
        }
    }
    QFrame::mouseMoveEvent(event);
}

void ImageWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!m_bFit || !HasImage())
        return;
    const double s = FitScale(width(), height());
    // The tolerance ends a loop: SetZoom emits resized, the area may then resize this canvas, and
    // that leads back here.
    if (std::fabs(s - m_dZoom) > 0.000001)
        SetZoom(s);
}
