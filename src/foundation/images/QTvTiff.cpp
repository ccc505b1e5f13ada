/*
 * Reads TIFF files through libtiff into float channels, or into a mono or 32-bit QImage. readImage
 * chooses by bits per sample: 16, 24 and 32 go through SampleLayout to ReadTiles or ReadScanlines,
 * where DecodeRow makes floats of the stored samples, while 2, 4 and 8 go through libtiff's RGBA
 * raster. 1-bit images have a reader of their own. Image size and memory are checked before the
 * large buffers are made, with arithmetic that saturates. Reasons for refusing are reported
 * through TIFFError, whose handler writes them to the log and keeps them for LastTiffError.
 */
#include "foundation/images/QTvTiff.h"

#include "foundation/Diagnostics.h"
#include "foundation/Memory.h"
#include "foundation/images/ImageLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace {

// The last error libtiff reported on this thread, for a message that names the file.
thread_local std::string t_lastError;

void LogTiffMessage(const char *kind, const char *module, const char *format, va_list args, bool error)
{
    // vsnprintf cuts a longer message to fit and still ends it with a zero.
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    Log("TIFF %s in %s: %s\n", kind, module ? module : "libtiff", text);
    // Warnings are only logged; kept here, one could replace the error that explains a failure.
    if (error)
        t_lastError = text;
}

void TiffErrorHandler(const char *module, const char *format, va_list args)
{
    // The TIFFError calls in this code arrive here too, which is how their text reaches
    // LastTiffError.
    LogTiffMessage("error", module, format, args, true);
}

void TiffWarningHandler(const char *module, const char *format, va_list args)
{
    LogTiffMessage("warning", module, format, args, false);
}

// a × b, or the largest value when that does not fit: a saturated size never fits in memory.
uint64_t MulSat(uint64_t a, uint64_t b)
{
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

uint64_t AddSat(uint64_t a, uint64_t b)
{
    // Saturation carries through a chain: a product already at the maximum stays there when more
    // is added, and CheckMemory refuses it.
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// Refuses a request before it is made, so that a file declaring a huge image with
// almost no data behind it costs nothing.
bool CheckMemory(const char *module, uint64_t bytes)
{
    // Callers cast the accepted sizes to the signed tmsize_t, hence the second bound. It also
    // refuses a saturated value whatever the available memory.
    const uint64_t available = General::GetAvailableMemory();
    if (bytes <= available && bytes <= uint64_t(std::numeric_limits<tmsize_t>::max()))
        return true;
    TIFFError(module, "Refused: the image needs %.2f MB, more than the %.2f MB available", double(bytes) / 1048576.0,
              double(available) / 1048576.0);
    return false;
}

// Copying with memcpy makes no demand on the alignment of the address and breaks no aliasing rule.
template <typename T>
T Load(const uint8_t *bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// One row of one channel: `count` samples, `step` bytes apart.
template <typename Convert>
void DecodeSamples(const uint8_t *src, size_t step, float *dst, uint32_t count, Convert convert)
{
    // The source step passes over the pixel's other samples: three interleaved 16-bit samples give
    // a step of 6 bytes, while the output is packed.
    for (uint32_t x = 0; x < count; ++x, src += step)
        dst[x] = convert(src);
}

// Chooses the conversion once per row, so the sample loop has no format tests. readImage lets only
// 16, 24 and 32 bits come this far, which makes the last branch the 32-bit one. 24-bit samples are
// read as floats whatever the format says, and a format that is neither float nor signed is read
// as unsigned.
void DecodeRow(unsigned bits, unsigned format, const uint8_t *src, size_t step, float *dst, uint32_t count)
{
    if (bits == 24) {
        DecodeSamples(src, step, dst, count, Float24ToFloat);
    } else if (bits == 16) {
        // Signed values are divided by 32767, so 32767 gives 1 and -32768 slightly less than -1.
        // Unsigned ones are divided by 65535, which gives 0 to 1.
        if (format == SAMPLEFORMAT_IEEEFP)
            DecodeSamples(src, step, dst, count, [](const uint8_t *p) { return HalfToFloat(Load<uint16_t>(p)); });
        else if (format == SAMPLEFORMAT_INT)
            DecodeSamples(src, step, dst, count, [](const uint8_t *p) { return float(Load<int16_t>(p) / 32767.0); });
        else
            DecodeSamples(src, step, dst, count, [](const uint8_t *p) { return float(Load<uint16_t>(p) / 65535.0); });
    } else {
        // 32-bit integers are scaled by a power of two: unsigned 2^31 gives 0.5, and signed -2^31
        // gives exactly -1.
        if (format == SAMPLEFORMAT_IEEEFP)
            DecodeSamples(src, step, dst, count, Load<float>);
        else if (format == SAMPLEFORMAT_INT)
            DecodeSamples(src, step, dst, count, [](const uint8_t *p) { return float(Load<int32_t>(p) * 0x1p-31); });
        else
            DecodeSamples(src, step, dst, count, [](const uint8_t *p) { return float(Load<uint32_t>(p) * 0x1p-32); });
    }
}

// Owns one libtiff allocation, so that early returns and exceptions free it. A failed allocation
// leaves `data` null, which the user of the buffer must test. Copying is forbidden because two
// owners would free the same memory.
struct TiffBuffer {
    explicit TiffBuffer(tmsize_t size) : data(static_cast<uint8_t *>(_TIFFmalloc(size))) {}
    ~TiffBuffer() { _TIFFfree(data); }
    TiffBuffer(const TiffBuffer &) = delete;
    TiffBuffer &operator=(const TiffBuffer &) = delete;
    uint8_t *data;
};

}  // namespace

// Widens the bits of a half without rounding, since a float can hold each half value exactly.
float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half >> 15) << 31;
    int exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    // An exponent of all ones means infinity or NaN and must become all ones in the float too; the
    // kept mantissa tells the two apart.
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
    if (exponent == 0) {
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        // A subnormal has no implied leading 1, so the mantissa is shifted until one reaches bit
        // 10, the exponent dropping with each shift. For 0x0001 that takes 10 shifts and gives
        // exponent -9, which ends as 103 in the float, or 2^-24.
        exponent = 1;
        while (!(mantissa & 0x400)) {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FF;
    }
    // The exponent bias changes from 15 to 127, hence 112, and the mantissa grows from 10 to 23
    // bits, hence the shift by 13. 0x3C00 has exponent 15, which becomes 127: the float 1.0.
    return std::bit_cast<float>(sign | uint32_t(exponent + 112) << 23 | mantissa << 13);
}

// Widens a 24-bit float stored lowest byte first: 16 bits of mantissa, 7 of exponent, then the
// sign. The steps are those of HalfToFloat.
float Float24ToFloat(const uint8_t *bytes)
{
    const uint32_t sign = uint32_t(bytes[2] >> 7) << 31;
    int exponent = bytes[2] & 0x7F;
    uint32_t mantissa = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
    if (exponent == 127)
        return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 7);
    if (exponent == 0) {
        if (mantissa == 0)
            return std::bit_cast<float>(sign);
        // Subnormals are normalised up to bit 16 here: a mantissa of 1 takes 16 shifts, leaving
        // exponent -15, and the result is 2^-78.
        exponent = 1;
        while (!(mantissa & 0x10000)) {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0xFFFF;
    }
    // The exponent bias changes from 63 to 127, hence 64. The bytes 00 00 3F have exponent 63,
    // which becomes 127: the float 1.0.
    return std::bit_cast<float>(sign | uint32_t(exponent + 64) << 23 | mantissa << 7);
}

void RouteTiffMessagesToLog()
{
    TIFFSetErrorHandler(TiffErrorHandler);
    TIFFSetWarningHandler(TiffWarningHandler);
}

bool IsTiffFile(const QString &fileName)
{
    QFile file(fileName);
    char head[4] = {};
    // The test for a regular file comes first, so a device or a pipe is not opened at all. A file
    // shorter than 4 bytes is no TIFF.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly) || file.read(head, 4) != 4)
        return false;
    // The marks contain a zero byte, so they are compared as memory and not as strings. They are
    // the little-endian and big-endian forms of the number 42; BigTIFF uses 43 and does not match.
    return std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0;
}

// The text belongs to the calling thread. Opening another file or starting an RGBA read clears it,
// so fetch it directly after the failure.
QString LastTiffError() { return QString::fromLocal8Bit(t_lastError.c_str()); }

QTvTiff::QTvTiff(const QString &fileName)
{
    // Process-wide: every later libtiff call of the program reports to the log too.
    RouteTiffMessagesToLog();
    // A message from an earlier file must not be given as the reason for this one.
    t_lastError.clear();
    m_pTiff = TIFFOpen(fileName.toLocal8Bit().constData(), "r");
    // When the file cannot be opened the handle stays null, and the read methods test for that
    // before using it.
    if (m_pTiff)
        m_Info.readTiffFields(m_pTiff);
}

QTvTiff::~QTvTiff()
{
    if (m_pTiff)
        TIFFClose(m_pTiff);
}

bool QTvTiff::IsTiled() const { return m_pTiff && TIFFIsTiled(m_pTiff); }

// A missing size tag leaves a placeholder of 65535 that would be read as a real size.
bool QTvTiff::CheckSize(const char *module) const
{
    // Every path makes at least one 4-byte value per pixel: Qt's image allocation limit
    // bounds the pixels, so a header of a few bytes cannot ask for gigabytes.
    const uint32_t most = uint32_t(std::numeric_limits<int>::max());
    // The product is formed in 64 bits so that it cannot wrap. The sides are also held to int
    // separately, as QImage and QVector take their sizes as int.
    const bool fits = uint64_t(m_Info.m_iWidth) * m_Info.m_iLength <= uint64_t(General::MaxImagePixels());
    if (m_Info.m_bHasSize && m_Info.m_iWidth > 0 && m_Info.m_iLength > 0 && m_Info.m_iWidth <= most
        && m_Info.m_iLength <= most && fits)
        return true;
    // The missing tag is reported first because the sizes are then not the file's own. The last
    // message is left for a zero side or one past int.
    if (!m_Info.m_bHasSize)
        TIFFError(module, "Refused: the image has no width or no length tag");
    else if (!fits)
        TIFFError(module, "Refused: the image declares %u x %u pixels, more than can be read", m_Info.m_iWidth,
                  m_Info.m_iLength);
    else
        TIFFError(module, "Refused: the image size %u x %u is not usable", m_Info.m_iWidth, m_Info.m_iLength);
    return false;
}

bool QTvTiff::readImage(TvChannels &channels)
{
    const char *const module = "QTvTiff::readImage";
    channels.clear();
    if (!m_pTiff)
        return false;
    const unsigned bits = m_Info.m_iBitsPerSample;
    if (bits == 16 || bits == 24 || bits == 32) {
        // The gamma the caller should display with: 1 for 16-bit integers, 2.2 for 16-bit floats
        // and for all 24- and 32-bit samples, integers included.
        m_fGamma = bits == 16 && m_Info.m_iSampleFormat != SAMPLEFORMAT_IEEEFP ? 1.0f : 2.2f;
        Layout layout;
        // The order matters: the readers rely on a checked size and on the layout that
        // SampleLayout fills in.
        if (CheckSize(module) && SampleLayout(module, layout)
            && (IsTiled() ? ReadTiles(channels, layout) : ReadScanlines(channels, layout)))
            return true;
        // A reader that fails midway leaves the channels partly filled; the caller gets none.
        channels.clear();
        return false;
    }
    if (bits != 2 && bits != 4 && bits != 8) {
        // 1 bit is refused without an error message, because the caller can still turn to
        // read1bitTIFFImageToMono.
        if (bits != 1)
            TIFFError(module, "Refused: %u bits per sample are not supported", bits);
        return false;
    }
    m_fGamma = 1.0f;
    std::unique_ptr<QImage> image(read8bitTIFFImageTo32bit());
    if (!image)
        return false;
    const uint32_t width = uint32_t(image->width()), height = uint32_t(image->height());
    // The raster is freed by now but the image is still held, so the memory is asked for again.
    // The sum is 4 channels of `height` rows, each with its floats and one QVector object.
    if (!CheckMemory(module, MulSat(MulSat(4, height), AddSat(MulSat(width, sizeof(float)), sizeof(QVector<float>)))))
        return false;
    try {
        channels.resize(4);
        for (auto &channel : channels) {
            channel.resize(height);
            for (auto &row : channel)
                row.resize(width);
        }
    } catch (const std::bad_alloc &) {
        TIFFError(module, "Refused: out of memory for the channels");
        channels.clear();
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image->constScanLine(int(y)));
        float *r = channels[0][y].data(), *g = channels[1][y].data(), *b = channels[2][y].data(),
              *a = channels[3][y].data();
        for (uint32_t x = 0; x < width; ++x) {
            r[x] = float(qRed(line[x])) / 255.0f;
            g[x] = float(qGreen(line[x])) / 255.0f;
            b[x] = float(qBlue(line[x])) / 255.0f;
            a[x] = float(qAlpha(line[x])) / 255.0f;
        }
    }
    return true;
}

// False (and said) for a layout not read.
bool QTvTiff::SampleLayout(const char *module, Layout &layout) const
{
    const unsigned samples = m_Info.m_iSamplesPerPixel, planar = m_Info.m_iPlanarConfig;
    if (samples == 0) {
        TIFFError(module, "Refused: the image has no samples per pixel");
        return false;
    }
    // With a single sample per pixel both configurations store the same bytes, so an unknown value
    // does no harm there.
    if (samples > 1 && planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE) {
        TIFFError(module, "Refused: unknown planar configuration %u", planar);
        return false;
    }
    layout.separate = samples > 1 && planar == PLANARCONFIG_SEPARATE;
    // For 16-bit RGB the size is 2 bytes; the step from pixel to pixel is 6 when interleaved and 2
    // when the planes are separate.
    layout.size = m_Info.m_iBitsPerSample / 8;
    layout.step = layout.separate ? layout.size : layout.size * samples;
    return true;
}

// 16-, 24- and 32-bit samples, one scanline at a time. Rows are allocated as they are
// read, so a file that ends early fails before it has cost the whole image.
bool QTvTiff::ReadScanlines(TvChannels &channels, const Layout &layout)
{
    const char *const module = "QTvTiff::readImage";
    const uint32_t width = m_Info.m_iWidth, height = m_Info.m_iLength;
    const unsigned bits = m_Info.m_iBitsPerSample, format = m_Info.m_iSampleFormat;
    const unsigned samples = m_Info.m_iSamplesPerPixel;
    const size_t size = layout.size, step = layout.step;
    const bool separate = layout.separate;
    const tmsize_t lineSize = TIFFScanlineSize(m_pTiff);
    // The decoder reads `width` steps from each scanline, so a shorter one would be read past its
    // end. 100 pixels of interleaved 16-bit RGB need 600 bytes.
    if (lineSize <= 0 || uint64_t(lineSize) < MulSat(width, step)) {
        TIFFError(module, "Refused: scanlines of %lld bytes cannot hold %u samples of %u bits", (long long)lineSize,
                  width * (separate ? 1 : samples), bits);
        return false;
    }
    const uint64_t rowBytes = AddSat(MulSat(width, sizeof(float)), sizeof(QVector<float>));
    // Besides the channels this counts the two working buffers, one raw scanline and one decoded
    // row.
    if (!CheckMemory(module, AddSat(MulSat(samples, MulSat(height, rowBytes)), AddSat(uint64_t(lineSize), rowBytes))))
        return false;
    TiffBuffer buffer(lineSize);
    TiffBuffer decoded(tmsize_t(width) * tmsize_t(sizeof(float)));
    if (!buffer.data || !decoded.data) {
        TIFFError(module, "Refused: cannot allocate a scanline of %lld bytes", (long long)lineSize);
        return false;
    }
    // Stored floats one after the other need no decoding.
    const bool plain = bits == 32 && format == SAMPLEFORMAT_IEEEFP && step == size;
    // Chosen once for the whole read: rows are copied straight from the scanline when plain,
    // otherwise from what DecodeRow wrote. Interleaved samples are not plain, because their step
    // is larger than their size.
    const float *values = reinterpret_cast<const float *>(plain ? buffer.data : decoded.data);
    auto readRow = [&](uint32_t y, uint16_t sample) {
        // Bytes that the decoder leaves unwritten then read as 0 and not as data of the row
        // before.
        _TIFFmemset(buffer.data, 0, lineSize);
        if (TIFFReadScanline(m_pTiff, buffer.data, y, sample) != -1)
            return true;
        TIFFError(module, "Error \"%s\"", "TIFFReadScanline");
        return false;
    };
    // Rows are built from the decoded scanline in one pass, without zeroing them first.
    auto fillRow = [&](unsigned s, uint32_t y, const uint8_t *first) {
        if (!plain)
            DecodeRow(bits, format, first, step, reinterpret_cast<float *>(decoded.data), width);
        channels[s][y] = QVector<float>(values, values + width);
    };
    try {
        channels.resize(int(samples));
        for (auto &channel : channels)
            channel.resize(height);
        if (!separate) {
            for (uint32_t y = 0; y < height; ++y) {
                if (!readRow(y, 0))
                    return false;
                // One interleaved scanline serves all channels, each starting at its own sample:
                // in 16-bit RGB blue begins at byte 4.
                for (unsigned s = 0; s < samples; ++s)
                    fillRow(s, y, buffer.data + s * size);
            }
        } else {
            // Planes are stored one after the other, each in its own strips. Taking a whole plane
            // before the next keeps the reads in stored order; changing plane at each row would
            // make libtiff load strips again and again.
            for (unsigned s = 0; s < samples; ++s) {
                for (uint32_t y = 0; y < height; ++y) {
                    if (!readRow(y, uint16_t(s)))
                        return false;
                    fillRow(s, y, buffer.data);
                }
            }
        }
    } catch (const std::bad_alloc &) {
        TIFFError(module, "Refused: out of memory for the channels");
        return false;
    }
    return true;
}

// The same samples from a tiled file, one tile at a time; the tiles past the right and
// bottom edges are cut to the image.
bool QTvTiff::ReadTiles(TvChannels &channels, const Layout &layout)
{
    const char *const module = "QTvTiff::readImage";
    const uint32_t width = m_Info.m_iWidth, height = m_Info.m_iLength;
    const unsigned bits = m_Info.m_iBitsPerSample, format = m_Info.m_iSampleFormat;
    const unsigned samples = m_Info.m_iSamplesPerPixel;
    const size_t size = layout.size, step = layout.step;
    const bool separate = layout.separate;
    // Zero until the tags are read, as the refusal prints both values even when a tag is missing.
    uint32_t tileWidth = 0, tileLength = 0;
    // Tiles may overhang the image, but a small file must not make a huge one.
    if (!TIFFGetField(m_pTiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(m_pTiff, TIFFTAG_TILELENGTH, &tileLength)
        || tileWidth == 0 || tileLength == 0 || tileWidth > std::max(width, 1024u) || tileLength > std::max(height, 1024u)) {
        // A 100 x 100 image may have tiles of up to 1024 x 1024, and an image 3000 wide may have
        // tiles 3000 wide.
        TIFFError(module, "Refused: the tile size %u x %u is not usable", tileWidth, tileLength);
        return false;
    }
    const tmsize_t tileSize = TIFFTileSize(m_pTiff);
    // The loops below step through `tileLength` lines of `tileWidth` pixels, so a smaller tile
    // buffer would be read past its end.
    if (tileSize <= 0 || uint64_t(tileSize) < MulSat(MulSat(tileWidth, tileLength), step)) {
        TIFFError(module, "Refused: tiles of %lld bytes cannot hold %u x %u pixels", (long long)tileSize, tileWidth,
                  tileLength);
        return false;
    }
    const uint64_t rowBytes = AddSat(MulSat(width, sizeof(float)), sizeof(QVector<float>));
    if (!CheckMemory(module, AddSat(MulSat(samples, MulSat(height, rowBytes)), uint64_t(tileSize))))
        return false;
    TiffBuffer buffer(tileSize);
    TiffBuffer decoded(tmsize_t(tileWidth) * tmsize_t(sizeof(float)));
    if (!buffer.data || !decoded.data) {
        TIFFError(module, "Refused: cannot allocate a tile of %lld bytes", (long long)tileSize);
        return false;
    }
    const float *values = reinterpret_cast<const float *>(decoded.data);
    try {
        channels.resize(int(samples));
        for (auto &channel : channels) {
            // Whole rows must exist beforehand, because a tile fills only a stretch of each: with
            // tiles 256 wide, a row of 600 is filled in three pieces.
            channel.resize(height);
            for (auto &row : channel)
                row.resize(width);
        }
        // Interleaved files hold all samples in each tile and need a single pass.
        for (unsigned plane = 0; plane < (separate ? samples : 1u); ++plane) {
            // The height and the tile length are both within int, so adding them cannot wrap the
            // 32-bit counter.
            for (uint32_t y = 0; y < height; y += tileLength) {
                for (uint32_t x = 0; x < width; x += tileWidth) {
                    _TIFFmemset(buffer.data, 0, tileSize);
                    // TIFFReadTile takes the pixel position of a tile, not its number; the plane
                    // matters only for separate planes.
                    if (TIFFReadTile(m_pTiff, buffer.data, x, y, 0, uint16_t(plane)) == -1) {
                        TIFFError(module, "Error \"%s\"", "TIFFReadTile");
                        return false;
                    }
                    // For a width of 600 and tiles 256 wide, the third tile starts at 512 and
                    // gives 88 columns.
                    const uint32_t columns = std::min(tileWidth, width - x), rows = std::min(tileLength, height - y);
                    for (uint32_t r = 0; r < rows; ++r) {
                        // Tiles at the edge are stored at full width with padding, so lines are
                        // `tileWidth` apart and not `columns`.
                        const uint8_t *line = buffer.data + size_t(r) * tileWidth * step;
                        // With separate planes the tile holds just this plane's samples, so the
                        // loop runs once and the offset into the pixel is 0.
                        for (unsigned s = separate ? plane : 0; s < (separate ? plane + 1 : samples); ++s) {
                            DecodeRow(bits, format, line + (separate ? 0 : s * size), step,
                                      reinterpret_cast<float *>(decoded.data), columns);
                            std::copy(values, values + columns, channels[s][y + r].data() + x);
                        }
                    }
                }
            }
        }
    } catch (const std::bad_alloc &) {
        TIFFError(module, "Refused: out of memory for the channels");
        return false;
    }
    return true;
}

// Lets libtiff turn the file's own colour layout into 32-bit pixels. The caller owns the returned
// image; null means refused or unreadable.
QImage *QTvTiff::read8bitTIFFImageTo32bit()
{
    const char *const module = "QTvTiff::read8bitTIFFImageTo32bit";
    if (!m_pTiff || !CheckSize(module))
        return nullptr;
    const uint32_t width = m_Info.m_iWidth, height = m_Info.m_iLength;
    // 64-bit arithmetic: the raster of a 65536 x 65536 image is 2^34 bytes.
    const uint64_t bytes = MulSat(MulSat(width, height), 4);
    if (!CheckMemory(module, MulSat(bytes, 2)))  // the raster and the image
        return nullptr;
    std::unique_ptr<QImage> image(new QImage(int(width), int(height), QImage::Format_ARGB32));
    if (image->isNull()) {
        TIFFError(module, "Refused: cannot create a %u x %u image", width, height);
        return nullptr;
    }
    TiffBuffer raster{tmsize_t(bytes)};
    if (!raster.data) {
        TIFFError(module, "Refused: cannot allocate the raster of %llu bytes", (unsigned long long)bytes);
        return nullptr;
    }
    _TIFFmemset(raster.data, 0, tmsize_t(bytes));
    uint32_t *pixels = reinterpret_cast<uint32_t *>(raster.data);
    // Stops at the first strip or tile that cannot be read: a file cut short is refused,
    // not shown as its first rows over black, and the refusal keeps libtiff's reason.
    t_lastError.clear();
    if (!TIFFReadRGBAImageOriented(m_pTiff, width, height, pixels, ORIENTATION_TOPLEFT, 1)) {
        // Copied before reporting, because the TIFFError call below overwrites t_lastError through
        // the handler.
        const std::string cause = t_lastError;
        if (cause.empty())
            TIFFError(module, "Tiff read image error");
        else
            TIFFError(module, "Tiff read image error: %s", cause.c_str());
        return nullptr;
    }
    // libtiff packs red in the lowest byte; the image keeps blue there.
    for (uint64_t i = 0, n = uint64_t(width) * height; i < n; ++i) {
        // Alpha and green stay while red and blue change places: 0xFF112233 becomes 0xFF332211.
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
    }
    // Copied row by row through scanLine, so that the image decides where each line begins.
    for (uint32_t y = 0; y < height; ++y)
        _TIFFmemcpy(image->scanLine(int(y)), pixels + uint64_t(y) * width, tmsize_t(width) * 4);
    return image.release();
}

// Reads the bits as stored and leaves their meaning to a colour table of two entries. The caller
// owns the returned image, or gets null on failure.
QImage *QTvTiff::read1bitTIFFImageToMono()
{
    const char *const module = "QTvTiff::read1bitTIFFImageToMono";
    if (!m_pTiff || m_Info.m_iBitsPerSample != 1 || !CheckSize(module))
        return nullptr;
    const uint32_t width = m_Info.m_iWidth, height = m_Info.m_iLength;
    // The extra 8 bytes cover the rounding up to whole bytes and the padding of each line: 33
    // pixels are counted as 12 bytes, while the image uses 8.
    if (!CheckMemory(module, MulSat(height, AddSat(width / 8, 8))))
        return nullptr;
    std::unique_ptr<QImage> image(new QImage(int(width), int(height), QImage::Format_Mono));
    if (image->isNull()) {
        TIFFError(module, "Refused: cannot create a %u x %u image", width, height);
        return nullptr;
    }
    const QRgb black = 0xFF000000u, white = 0xFFFFFFFFu;
    image->setColorCount(2);
    // The photometric tag says which bit value is black. Swapping the two table entries handles
    // both cases without inverting pixels.
    if (m_Info.m_iPhotometric == PHOTOMETRIC_MINISBLACK) {
        image->setColor(0, black);
        image->setColor(1, white);
    } else if (m_Info.m_iPhotometric == PHOTOMETRIC_MINISWHITE) {
        image->setColor(0, white);
        image->setColor(1, black);
    } else {
        TIFFError(module, "Tiff read image error ( the image is not mono )");
        return nullptr;
    }
    // Scanlines go straight into the image's lines, so one must not be longer.
    const tmsize_t lineSize = TIFFScanlineSize(m_pTiff);
    // Image lines are padded to 4 bytes, so a scanline may be shorter: 33 pixels take 5 bytes in
    // the file and 8 in the image. More than one sample per pixel would not be a mono picture.
    if (m_Info.m_iSamplesPerPixel != 1 || lineSize <= 0 || lineSize > image->bytesPerLine()) {
        TIFFError(module, "Tiff read image error ( the image is not mono )");
        return nullptr;
    }
    // Format_Mono keeps the leftmost pixel in the highest bit, as libtiff delivers it, so the
    // bytes need no change.
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(m_pTiff, image->scanLine(int(y)), y, 0) < 0) {
            TIFFError(module, "Tiff read image error ( mono )");
            return nullptr;
        }
    }
    return image.release();
}
