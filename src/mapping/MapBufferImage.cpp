// Map buffers in TGA files (our own writer) and in the formats of Qt's image writer.
#include "foundation/Diagnostics.h"
#include "mapping/MapBuffer.h"

#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>

namespace MapExtraction {

namespace {

// Stores a value as two bytes, low byte first, whatever the machine's byte order: 1024 (0x0400)
// becomes 0x00, 0x04. Higher bits are lost, so the caller checks the range first.
void Put16(unsigned char *at, unsigned value)
{
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t(value >> 8);
}

}  // namespace

bool MapBuffer::SaveTga(const QString &path) const
{
    // The format holds 8-bit samples in grey, BGR and BGRA texels, at most 65535 wide.
    if (m_eType != typeByte || (m_iChannelCount != 1 && m_iChannelCount != 3 && m_iChannelCount != 4)) {
        Log("A TGA file cannot hold a map of %u %s channels: %s not written\n", m_iChannelCount,
            m_eType == typeWord ? "16-bit" : m_eType == typeFloat ? "32-bit" : "8-bit", qPrintable(path));
        return false;
    }
    // Put16 keeps 16 bits: a width of 70000 would be stored as 4464, and the rows would no longer
    // match the header.
    if (m_iWidth > 0xFFFF || m_iHeight > 0xFFFF) {
        Log("A TGA file cannot hold a map of %u x %u texels: %s not written\n", m_iWidth, m_iHeight, qPrintable(path));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a return before
    // that leaves an earlier file of this name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log("Failed to create tga file %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    unsigned char header[18] = {};
    header[2] = m_iChannelCount == 1 ? 3 : 2;  // grey or true colour, uncompressed
    Put16(header + 12, m_iWidth);
    Put16(header + 14, m_iHeight);
    header[16] = uint8_t(m_iChannelCount * 8);
    header[17] = m_iChannelCount == 4 ? 8 : 0;  // alpha bits; origin bottom left
    file.write(reinterpret_cast<const char *>(header), sizeof header);

    // Bottom-up like the buffer: row 0 first. Colour texels go blue, green, red(, alpha).
    QByteArray row(qsizetype(RowBytes()), Qt::Uninitialized);
    for (unsigned y = 0; y < m_iHeight; ++y) {
        const unsigned char *from = Row(y);
        unsigned char *to = reinterpret_cast<unsigned char *>(row.data());
        // Both pointers step one texel at a time. The swap is done in the row copy, as the buffer
        // is const here: a texel 10, 20, 30 goes out as 30, 20, 10, and alpha keeps its place.
        for (unsigned x = 0; x < m_iWidth; ++x, from += m_iChannelCount, to += m_iChannelCount) {
            for (unsigned c = 0; c < m_iChannelCount; ++c)
                to[c] = from[c];
            if (m_iChannelCount >= 3)
                std::swap(to[0], to[2]);
        }
        // The result needs no test here: QSaveFile remembers a failed write, and commit() then
        // returns false.
        file.write(row);
    }
    if (!file.commit()) {
        Log("Writing tga file %s failed: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool MapBuffer::SaveImage(const QString &path, const char *format) const
{
    if (m_iChannelCount != 1 && m_iChannelCount != 3 && m_iChannelCount != 4) {
        Log("An image file cannot hold a map of %u channels: %s not written\n", m_iChannelCount, qPrintable(path));
        return false;
    }
    // A fourth channel is alpha (a displacement kept with the normals).
    QImage image(int(m_iWidth), int(m_iHeight), m_iChannelCount == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A QImage with no width or height is null too, so only a null image with both sizes nonzero
    // counts as a lack of memory. That throws, so the caller does not take it for a file that
    // could not be written.
    if (image.isNull() && m_iWidth && m_iHeight) {
        Log("No memory for the image of %s\n", qPrintable(path));
        throw General::Error(1, QCoreApplication::translate("MapExtraction::MapBuffer",
                                                            "Not enough memory to write the map %1 (%2 x %3 texels)")
                                    .arg(path)
                                    .arg(m_iWidth)
                                    .arg(m_iHeight));
    }
    for (unsigned y = 0; y < m_iHeight; ++y) {
        const unsigned char *from = Row(y);
        // Images run top down; buffer row 0 is the bottom.
        QRgb *to = reinterpret_cast<QRgb *>(image.scanLine(int(m_iHeight - 1 - y)));
        for (unsigned x = 0; x < m_iWidth; ++x, from += m_iChannelCount) {
            if (m_iChannelCount == 1)
                to[x] = qRgb(from[0], from[0], from[0]);
            else if (m_iChannelCount == 3)
                to[x] = qRgb(from[0], from[1], from[2]);
            else
                to[x] = qRgba(from[0], from[1], from[2], from[3]);
        }
    }
    QSaveFile file(path);
    // The order matters: each step runs only if the one before it succeeded, so an image that
    // fails to encode is never committed and the earlier file stays.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
        Log("Writing image file %s failed: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace MapExtraction
