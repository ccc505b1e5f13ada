/*
 * Moves values between memory and one binary file that begins with a 4-byte version. Open either
 * truncates the file and writes the version, or reads and checks it; later calls work from the
 * file's current position. Short reads only set m_bError, while failed writes pass through
 * ReportWriteFailure, which also logs the first one. Blocks of kChunk bytes or more go through
 * Chunked, which feeds the progress meter. Strings and embedded files are stored as a 4-byte
 * length followed by their bytes.
 */
#include "foundation/Stream.h"

#include "foundation/Progress.h"
#include "foundation/ShellServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

Stream::Stream(const QString &fileName, bool storing, uint64_t progressTotal, const QString &reportedName)
    : m_iProgressTotal(progressTotal), m_bStoring(storing), m_sFileName(fileName), m_sReportedName(reportedName)
{
    // An empty name leaves the stream without a file, and a version out of range throws out of
    // this constructor.
    Open();
}

Stream::~Stream()
{
    // Removal happens here and not in Close, so Reopen can close the file and still find it.
    Close();
    if (m_bRemoveOnClose && !m_sFileName.isEmpty())
        QFile::remove(m_sFileName);
}

void Stream::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

// Does not close a file already held; Reopen does that first.
bool Stream::Open()
{
    m_bError = false;
    m_sErrorReason.clear();
    if (m_sFileName.isEmpty())
        return false;
    // "w+b" empties the file but also allows reading back what was written, which OperationBuffer
    // needs for its backward reads.
    m_pFile = std::fopen(QFile::encodeName(m_sFileName).constData(), m_bStoring ? "w+b" : "rb");
    if (!m_pFile) {
        m_iSystemError = errno ? errno : EIO;
        return false;
    }
    if (m_bStoring) {
        m_iVersion = kCurrentVersion;
        Write(&m_iVersion, 4);
        return !m_bError;
    }
    std::fseek(m_pFile, 0, SEEK_END);
    // For a reading stream the file's size replaces the progress total given to the constructor.
    m_iProgressTotal = uint64_t(ftello(m_pFile));
    std::fseek(m_pFile, 0, SEEK_SET);
    if (std::fread(&m_iVersion, 1, 4, m_pFile) != 4) {
        Log("Stream file is too short to hold a version: %s\n", QFile::encodeName(m_sFileName).constData());
        m_bError = true;
        Close();
        return false;
    }
    // An older version is only logged; m_iVersion keeps the file's number.
    if (m_iVersion != kCurrentVersion)
        Log("Current stream version is %d, file is %d\n", kCurrentVersion, m_iVersion);
    // Every stream this program writes starts at version 1: a 0 there (a file of zeros) is
    // no stream, and not a newer one.
    if (m_iVersion < 1 || m_iVersion > kCurrentVersion) {
        const int version = m_iVersion;
        const QString name = m_sReportedName.isEmpty() ? m_sFileName : m_sReportedName;
        // A throw during construction skips ~Stream, so the file must be closed before it.
        Close();
        throw General::Error(
            1, version < 1 ? QCoreApplication::translate("Stream",
                                                         "Cannot open file for input!\n%1 is not a file this program "
                                                         "wrote: it starts with version %2, and its files start at "
                                                         "version 1.")
                                 .arg(name)
                                 .arg(version)
                           : QCoreApplication::translate("Stream", "File version is too new or is corrupt\nFile name: "
                                                                   "%1, File version: %2, Current version: %3")
                                 .arg(name)
                                 .arg(version)
                                 .arg(kCurrentVersion));
    }
    return true;
}

bool Stream::Reopen(bool storing)
{
    // Closing first flushes what was written. Reopening to store empties the file; reopening to
    // read starts again just after the version.
    Close();
    m_bStoring = storing;
    return Open();
}

uint64_t Stream::Tell() const { return m_pFile ? uint64_t(ftello(m_pFile)) : 0; }

bool Stream::Seek(uint64_t position) { return m_pFile && fseeko(m_pFile, off_t(position), SEEK_SET) == 0; }

// Measures by seeking to the end and back, so the position is unchanged: at 96 in a file of 100
// bytes it gives 4.
uint64_t Stream::BytesLeft() const
{
    if (!m_pFile)
        return 0;
    const off_t here = ftello(m_pFile);
    fseeko(m_pFile, 0, SEEK_END);
    const off_t end = ftello(m_pFile);
    fseeko(m_pFile, here, SEEK_SET);
    return end > here ? uint64_t(end - here) : 0;
}

// Lets a reader refuse a corrupt length before it allocates memory or creates a file for it. The
// position does not move.
bool Stream::Expect(uint64_t bytes)
{
    if (bytes <= BytesLeft())
        return true;
    m_bError = true;
    return false;
}

// Returns whole items, not bytes: 10 items of 4 bytes give 10. A failure is recorded on this
// stream even when `file` is another one.
uint64_t Stream::WriteBlock(const void *buffer, uint64_t itemSize, uint64_t count, std::FILE *file)
{
    if (!TV_CHECK(file))
        return 0;
    const uint64_t written = std::fwrite(buffer, itemSize, count, file);
    if (written < count)
        ReportWriteFailure();
    return written;
}

bool Stream::Flush()
{
    if (!m_pFile || !m_bStoring)
        return !m_bError;
    // fwrite may leave bytes in the C library's buffer, so a full disk may show itself only at
    // this flush.
    if (std::fflush(m_pFile) != 0)
        ReportWriteFailure();
    return !m_bError;
}

QString Stream::WriteFailureMessage(const QString &fileName)
{
    return QCoreApplication::translate("Stream", "Could not write to file %1. Disk may be full.").arg(fileName);
}

void Stream::ReportWriteFailure()
{
    // The first system error is kept, since later failures usually follow from it. EIO stands in
    // when errno says nothing.
    if (!m_iSystemError)
        m_iSystemError = errno ? errno : EIO;
    if (!m_bError) {
        const QString message = WriteFailureMessage(m_sReportedName.isEmpty() ? m_sFileName : m_sReportedName);
        Log("%s\n", message.toUtf8().constData());
        if (m_bTellsFailures)
            General::Shell().CriticalMessage(message);
    }
    m_bError = true;
}

uint64_t Stream::Read(void *buffer, uint64_t size)
{
    if (!m_pFile) {
        m_bError = true;
        return 0;
    }
    const uint64_t done = size < kChunk ? std::fread(buffer, 1, size, m_pFile) : Chunked(buffer, size, false);
    // The caller gets the count that did arrive; the rest of the buffer is not filled.
    if (done < size)
        m_bError = true;
    return done;
}

uint64_t Stream::Write(const void *buffer, uint64_t size)
{
    if (size < kChunk)
        return WriteBlock(buffer, 1, size, m_pFile);
    // The const_cast holds because Chunked only reads from the buffer when `writing` is true.
    return Chunked(const_cast<void *>(buffer), size, true);
}

uint64_t Stream::Chunked(void *buffer, uint64_t size, bool writing)
{
    General::ProgressMeter &meter = General::Progress();
    meter.Start(writing ? QStringLiteral("writing...") : QStringLiteral("reading..."), m_iProgressTotal, 100);
    char *bytes = static_cast<char *>(buffer);
    uint64_t done = 0;
    while (done < size) {
        // Tell gives the place in the whole file, not in this block, to match the total. Passing
        // the threshold runs the event loop, so other program code may run between two chunks.
        meter.AdvanceTo(Tell());
        const uint64_t chunk = std::min(kChunk, size - done);
        const uint64_t moved = writing ? WriteBlock(bytes + done, 1, chunk, m_pFile)
                                       : (m_pFile ? std::fread(bytes + done, 1, chunk, m_pFile) : 0);
        done += moved;
        // A short chunk ends the loop, not the method, so the meter is still ended and the partial
        // count returned.
        if (moved < chunk)
            break;
    }
    meter.End();
    return done;
}

Stream &Stream::Serialize(bool &value)
{
    unsigned char byte = value ? 1 : 0;
    Transfer(&byte, 1);
    if (!m_bStoring)
        value = byte != 0;
    return *this;
}

Stream &Stream::operator<<(const QString &value)
{
    // The length counts Latin-1 bytes, with no terminator: "Level" takes 4 + 5 = 9 bytes.
    // Characters outside Latin-1 do not survive.
    const QByteArray bytes = value.toLatin1();
    int length = int(bytes.size());
    Write(&length, 4);
    if (length)
        Write(bytes.constData(), uint64_t(length));
    return *this;
}

Stream &Stream::operator>>(QString &value)
{
    // Cleared first, so a failure before the text is read leaves an empty string and not the old
    // value.
    value.clear();
    int length = 0;
    if (Read(&length, 4) != 4)
        return *this;
    // No writer produces a negative length: the record is corrupt, and the caller must know.
    if (length < 0) {
        m_bError = true;
        return *this;
    }
    // A length of 1000 with 20 bytes left stops here, before the buffer is allocated.
    if (!Expect(uint64_t(length)))
        return *this;
    QByteArray bytes(length, '\0');
    if (length)
        Read(bytes.data(), uint64_t(length));
    value = QString::fromLatin1(bytes);
    return *this;
}

// Whenever the file cannot be embedded, a size of 0 is still written, so ReadFile finds a complete
// record and later data stays aligned.
bool Stream::WriteFile(const QString &path)
{
    std::FILE *source = std::fopen(QFile::encodeName(path).constData(), "rb");
    unsigned size = 0;
    // A file that is there but cannot be read whole is named with the system's reason, for the
    // caller that tells of the failed write.
    const auto unreadable = [&](int error) {
        Log("Cannot embed %s: %s\n", QFile::encodeName(path).constData(), std::strerror(error));
        SetError(QCoreApplication::translate("Stream", "%1 could not be read: %2")
                     .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
    };
    if (!source) {
        // A missing file or an empty path is an ordinary case: it returns false with no error
        // text.
        if (errno != ENOENT && !path.isEmpty())
            unreadable(errno);
        Write(&size, 4);
        return false;
    }
    struct stat info {};
    // On Linux fopen can open a directory for reading, and a pipe has no length to seek to, so
    // only regular files go on.
    if (fstat(fileno(source), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno ? errno : EINVAL;
        std::fclose(source);
        unreadable(error);
        Write(&size, 4);
        return false;
    }
    fseeko(source, 0, SEEK_END);
    const off_t length = ftello(source);
    // The size field is 32 bits wide: a larger file cannot be embedded without corrupting the stream.
    if (length < 0 || uint64_t(length) > 0xFFFFFFFFu) {
        std::fclose(source);
        Log("File is too large to embed: %s\n", QFile::encodeName(path).constData());
        Write(&size, 4);
        return false;
    }
    size = unsigned(length);
    // The size goes out before the bytes, so a source that grows or shrinks during the copy is
    // caught by comparing `copied` with it at the end.
    Write(&size, 4);
    fseeko(source, 0, SEEK_SET);
    constexpr size_t kBuffer = 0x100000;
    std::unique_ptr<char, void (*)(void *)> buffer(static_cast<char *>(Allocate(kBuffer, false)), Deallocate);
    uint64_t copied = 0;
    for (;;) {
        const size_t got = std::fread(buffer.get(), 1, kBuffer, source);
        if (got && Write(buffer.get(), got) != got)
            break;
        copied += got;
        if (got < kBuffer)
            break;
    }
    // Taken before fclose, which may change errno.
    const int readError = std::ferror(source) ? errno : 0;
    std::fclose(source);
    // When a Write failed, m_bError is already set, and the source is not blamed for it.
    if (copied != size && !m_bError)
        unreadable(readError ? readError : EIO);
    return copied == size && !m_bError;
}

bool Stream::ReadFile(const QString &path)
{
    unsigned size = 0;
    // Checked before the target is opened, so a record cut short does not empty a file already at
    // `path`.
    if (Read(&size, 4) != 4 || !Expect(size))
        return false;
    // A file that cannot be made or written is no fault of the stream's bytes: the reason
    // names it and the system's words.
    const auto beyond = [&](const char *what, int error) {
        Log("Cannot extract %s: %s\n", QFile::encodeName(path).constData(), std::strerror(error));
        SetErrorBeyondFile(QCoreApplication::translate("Stream", what)
                               .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
    };
    std::FILE *target = std::fopen(QFile::encodeName(path).constData(), "w+b");
    if (!target) {
        beyond(QT_TRANSLATE_NOOP("Stream", "%1 could not be made: %2"), errno ? errno : EIO);
        // Skip the embedded bytes so that what follows in the stream still lines up.
        if (m_pFile)
            fseeko(m_pFile, off_t(size), SEEK_CUR);
        return false;
    }
    constexpr size_t kBuffer = 0x100000;
    std::unique_ptr<char, void (*)(void *)> buffer(static_cast<char *>(Allocate(kBuffer, false)), Deallocate);
    uint64_t remaining = size;
    bool ok = true;
    int error = 0;
    while (remaining > 0) {
        const uint64_t got = Read(buffer.get(), std::min<uint64_t>(remaining, kBuffer));
        // Nothing more came from the stream: Read has set m_bError, and `remaining` stays above 0,
        // which makes the result false.
        if (got == 0)
            break;
        if (std::fwrite(buffer.get(), 1, got, target) != got) {
            ok = false;
            error = errno;
            break;
        }
        remaining -= got;
    }
    // fclose writes out buffered bytes and can fail on a full disk. It runs in either case, but an
    // earlier write error keeps its own reason.
    if (std::fclose(target) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        beyond(QT_TRANSLATE_NOOP("Stream", "%1 could not be written: %2"), error ? error : EIO);
    return ok && remaining == 0;
}
