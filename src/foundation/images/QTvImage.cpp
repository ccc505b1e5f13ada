/*
 * Loads a picture into float channels and turns them into an 8-bit ARGB display image. Files
 * recognised as TIFF go to LoadTiff, which takes over the decoded channels unchanged; other files
 * are decoded by Qt and divided by 255. Convert reads the channels and writes only the display
 * image, so exposure, gamma and negative marking can be changed repeatedly without loss. The
 * setters run it at once when a display image exists.
 */
#include "foundation/images/QTvImage.h"

#include "foundation/Diagnostics.h"
#include "foundation/Memory.h"
#include "foundation/images/ImageLimits.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kSizeLimit = 1024;
constexpr QRgb kNegativeMark = 0xFF00FF00u;

// The display byte of a colour value: magnitude, exposure scale, then gamma.
// Infinities show as 255 and NaNs as 0.
int ColourByte(float v, float scale, bool applyGamma, float inverseGamma)
{
    const float a = std::fabs(v);
    // The negated comparison also catches NaN, which compares false with everything, and keeps
    // zero away from pow.
    if (!(a > 1e-8f))
        return 0;
    float t = a * scale;
    if (applyGamma)
        t = std::pow(t, inverseGamma);
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The limit is tested on
    // the float, because converting an infinity to int is undefined.
    const float n = t * 255.0f + 0.5f;
    return n >= 255.0f ? 255 : n > 0.0f ? int(n) : 0;
}

// Alpha takes neither exposure nor gamma.
int AlphaByte(float v)
{
    return ColourByte(v, 1.0f, false, 1.0f);
}

}  // namespace

QTvImage::QTvImage() = default;

QTvImage::~QTvImage() = default;

void QTvImage::Free()
{
    m_Channels.clear();
    m_ChannelScale.clear();
    m_ChannelOffset.clear();
    m_iChannels = 0;
}

bool QTvImage::Allocate(int width, int height, int channels)
{
    Free();
    if (width < 0 || height < 0 || channels < 0)
        return false;
    // Counted in double, as the product of three large ints can pass 64 bits. Each row costs its
    // floats plus one QVector object.
    const double bytes = double(channels) * height * (double(width) * sizeof(float) + sizeof(QVector<float>));
    if (bytes > double(General::GetAvailableMemory())) {
        Log("Cannot allocate %d channels of %d x %d pixels (%.2f MB)\n", channels, width, height, bytes / 1048576.0);
        return false;
    }
    // The check above is only an estimate, so an allocation can still fail halfway; Free then
    // drops the channels already built.
    try {
        m_Channels.resize(channels);
        for (auto &channel : m_Channels) {
            channel.resize(height);
            for (auto &row : channel)
                row.resize(width);
        }
    } catch (const std::bad_alloc &) {
        Log("Cannot allocate %d channels of %d x %d pixels (%.2f MB)\n", channels, width, height, bytes / 1048576.0);
        Free();
        return false;
    }
    // fill with a size also resizes, so both vectors match the channel count afterwards.
    m_ChannelScale.fill(1.0f, channels);
    m_ChannelOffset.fill(0.0f, channels);
    m_iChannels = channels;
    return true;
}

bool QTvImage::Load(const QString &fileName, bool limitSize)
{
    // Exposure and negative marking carry over from the previous picture. Gamma returns to 1, at
    // which Convert skips the power.
    m_bFloat = false;
    Free();
    m_pImage.reset();
    m_fGamma = 1.0f;
    m_sError.clear();
    // TIFF files go through the program's own reader: it keeps float values, and the
    // platform's readers may have no TIFF reader at all.
    if (IsTiffFile(fileName))
        return LoadTiff(fileName, limitSize ? General::kMaxScaledPixels : General::MaxImagePixels());

    // A picture cut to 1024 x 1024 is decoded at that size where the reader can.
    General::BoundedImage read = General::ReadBoundedImage(
        fileName, limitSize ? General::kMaxScaledPixels : General::MaxImagePixels(),
        limitSize ? QSize(kSizeLimit, kSizeLimit) : QSize());
    QImage image = std::move(read.image);
    if (image.isNull()) {
        m_sError = read.error.isEmpty() ? General::PictureUnreadable(fileName, QString()) : read.error;
        Log("%s\n", qPrintable(m_sError));
        return false;
    }
    m_iBitDepth = int16_t(read.depth);
    // Catches pictures the decoder returned at their own size. The shape is not kept: 4000 x 1000
    // becomes 1024 x 1024.
    if (limitSize && (image.width() > kSizeLimit || image.height() > kSizeLimit))
        image = image.scaled(kSizeLimit, kSizeLimit, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!Allocate(image.width(), image.height(), 4)) {
        m_sError = General::PictureUnreadable(fileName, QStringLiteral("not enough memory"));
        return false;
    }
    // A separate ARGB copy gives the loop one pixel layout whatever format was decoded; the
    // decoded image itself is kept for display.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Row pointers once per row: indexing the nested vectors per pixel is slow.
        float *r = m_Channels[0][y].data(), *g = m_Channels[1][y].data(), *b = m_Channels[2][y].data(),
              *a = m_Channels[3][y].data();
        for (int x = 0; x < argb.width(); ++x) {
            r[x] = float(qRed(line[x])) / 255.0f;
            g[x] = float(qGreen(line[x])) / 255.0f;
            b[x] = float(qBlue(line[x])) / 255.0f;
            a[x] = float(qAlpha(line[x])) / 255.0f;
        }
    }
    // Shown as loaded until the next conversion.
    m_pImage = std::make_unique<QImage>(std::move(image));
    return true;
}

bool QTvImage::LoadTiff(const QString &fileName, qint64 maxPixels)
{
    // The resets of Load are repeated because this method can also be called directly.
    m_bFloat = false;
    Free();
    m_pImage.reset();
    m_fGamma = 1.0f;
    m_sError.clear();
    m_bTooLarge = false;
    const auto fail = [&](const QString &why) {
        m_sError = General::PictureUnreadable(fileName, why);
        Log("%s\n", qPrintable(m_sError));
        return false;
    };
    QTvTiff tiff(fileName);
    const TvTiffInfo &info = tiff.GetInfo();
    if (!tiff.IsOpen())
        return fail(LastTiffError());
    // Widening the first factor makes the product 64-bit; in 32 bits 65536 x 65536 would wrap to 0
    // and pass.
    if (uint64_t(info.m_iWidth) * info.m_iLength > uint64_t(maxPixels)) {
        m_bTooLarge = true;
        m_sError = General::ImageTooLarge(fileName, info.m_iWidth, info.m_iLength);
        Log("%s\n", qPrintable(m_sError));
        return false;
    }
    TvChannels channels;
    if (tiff.readImage(channels)) {
        const uint32_t width = info.m_iWidth, height = info.m_iLength;
        // The decoded channels are already in memory here; the display image needs 4 more bytes
        // per pixel.
        if (double(width) * height * 4.0 > double(General::GetAvailableMemory()))
            return fail(QStringLiteral("no memory for the %1 x %2 display image").arg(width).arg(height));
        auto display = std::make_unique<QImage>(int(width), int(height), QImage::Format_ARGB32);
        if (display->isNull())
            return fail(QStringLiteral("no memory for the %1 x %2 display image").arg(width).arg(height));
        // The object takes the channels only once the display image exists, so the failures above
        // leave it without channels.
        m_Channels = std::move(channels);
        m_iChannels = int(m_Channels.size());
        m_ChannelScale.fill(1.0f, m_iChannels);
        m_ChannelOffset.fill(0.0f, m_iChannels);
        m_iBitDepth = int16_t(info.m_iBitsPerSample);
        // 3 is the TIFF sample format for IEEE floating point.
        m_bFloat = info.m_iSampleFormat == 3;
        m_pImage = std::move(display);
        // SetGamma converts because the display image is already in place; this gives its
        // uninitialised pixels their first values, so the call has to come last.
        SetGamma(tiff.GetGamma());
        return true;
    }
    // readImage refuses 1-bit files, which are shown as a mono image without channels. Convert
    // then does nothing, as the channel count is 0.
    if (info.m_iBitsPerSample == 1) {
        m_iBitDepth = 1;
        m_pImage.reset(tiff.read1bitTIFFImageToMono());
        if (m_pImage)
            return true;
    }
    return fail(LastTiffError());
}

void QTvImage::Convert()
{
    if (!m_pImage || m_iChannels == 0)
        return;
    const int width = m_pImage->width(), height = m_pImage->height();
    if (!TV_CHECK(m_Channels.size() == m_iChannels))
        return;
    // The loops below use raw row pointers without bounds checks, so the channels must match the
    // display image first. Only the first row's width is compared.
    for (const auto &channel : m_Channels)
        if (!TV_CHECK(channel.size() == height && (height == 0 || channel[0].size() == width)))
            return;
    // An image as the platform loader gave it may be indexed or without alpha.
    if (m_pImage->format() != QImage::Format_ARGB32) {
        QImage argb(width, height, QImage::Format_ARGB32);
        if (argb.isNull())
            return;
        *m_pImage = std::move(argb);
    }
    // One stop doubles the values: exposure 1 gives a scale of 2, exposure -1 gives 0.5.
    const float scale = std::fabs(std::exp2(m_fExposure));
    const float inverseGamma = 1.0f / m_fGamma;
    const bool applyGamma = std::fabs(1.0f - m_fGamma) > 0.0001f;
    // Channels past the fourth stay in memory but are not shown.
    const int used = std::min(m_iChannels, 4);
    const float *rows[4] = {};
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_pImage->scanLine(y));
        for (int c = 0; c < used; ++c)
            rows[c] = m_Channels[c][y].constData();
        for (int x = 0; x < width; ++x) {
            if (m_iChannels == 1) {
                const float v = rows[0][x];
                const int b = ColourByte(v, scale, applyGamma, inverseGamma);
                line[x] = m_bMarkNegative && v < 0.0f ? kNegativeMark : qRgb(b, b, b);
                continue;
            }
            // Absent channels keep these defaults: with two channels blue stays 0 and alpha 255.
            int bytes[4] = {0, 0, 0, 255};
            bool negative = false;
            // The first negative colour decides the whole pixel, so the loop stops there. A
            // negative alpha is not marked.
            for (int c = 0; c < used && !negative; ++c) {
                const float v = rows[c][x];
                if (c < 3 && m_bMarkNegative && v < 0.0f)
                    negative = true;
                else
                    bytes[c] = c == 3 ? AlphaByte(v) : ColourByte(v, scale, applyGamma, inverseGamma);
            }
            line[x] = negative ? kNegativeMark : qRgba(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }
}

void QTvImage::SetExposure(float exposure)
{
    m_fExposure = exposure;
    if (m_pImage)
        Convert();
}

void QTvImage::AddExposure(float step)
{
    SetExposure(m_fExposure + step);
}

void QTvImage::SetGamma(float gamma)
{
    m_fGamma = gamma;
    if (m_pImage)
        Convert();
}

void QTvImage::ToggleConversionFlag()
{
    m_bMarkNegative = !m_bMarkNegative;
    if (m_pImage)
        Convert();
}

void QTvImage::GetPixelValue(int x, int y, float &r, float &g, float &b, float &a) const
{
    if (m_iChannels == 0 || !m_pImage || x < 0 || y < 0 || x >= m_pImage->width() || y >= m_pImage->height())
        return;
    auto value = [&](int c) { return m_Channels[c][y][x]; };
    // The size of the display image was tested above; the channel vectors are tested separately
    // before they are indexed.
    if (m_Channels.size() != m_iChannels || m_Channels[0].size() <= y || m_Channels[0][y].size() <= x)
        return;
    if (m_iChannels == 3 || m_iChannels == 4) {
        // These are the stored values, before exposure and gamma.
        r = value(0);
        g = value(1);
        b = value(2);
        if (m_iChannels == 4)
            a = value(3);
    } else {
        // Other channel counts, 2 and 5 included, report the first channel as grey.
        r = g = b = value(0);
    }
}
