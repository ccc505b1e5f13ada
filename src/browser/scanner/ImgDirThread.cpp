/*
 * Lists a folder on a worker thread, delivers a thumbnail record for each image, then keeps
 * comparing the folder with what it saw before. The public calls only change flags, settings and
 * the command under the mutex and wake the thread, while run() reads the command and picks the
 * pass. A full scan fills m_lKnownOrder and m_hKnown, which later watch passes use as their
 * baseline and update as they report differences. Full-scan results travel as posted events, watch
 * results as signals.
 */
#include "browser/scanner/ImgDirThread.h"

#include "browser/scanner/ThumbnailCache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSet>

#include <vector>

ImgThreadEvent::~ImgThreadEvent() = default;

ImgThreadAppendThumbnailEvent::~ImgThreadAppendThumbnailEvent() = default;

ImgDirThread::ImgDirThread(QObject *owner) : QThread(owner), m_pOwner(owner)
{
    // The signals carrying an ImgInfo are emitted from the worker thread, and a queued connection
    // can copy the argument only if its type is registered.
    qRegisterMetaType<ImgInfo>();
    connect(&m_cWatcher, &QFileSystemWatcher::directoryChanged, this, &ImgDirThread::Nudge);
}

// A QThread must not be destroyed while it still runs, and run() uses members that would be gone.
ImgDirThread::~ImgDirThread() { Stop(); }

void ImgDirThread::StartScan(const QDir &folder, int width, int height, bool makeCache)
{
    // The old pass is cancelled first. m_bAbort then stays set until BeginPass accepts the new
    // command, so a pass still busy ends at its next check.
    AbortPass();
    // removePaths() prints a warning when given an empty list.
    if (!m_cWatcher.directories().isEmpty())
        m_cWatcher.removePaths(m_cWatcher.directories());
    m_cWatcher.addPath(folder.absolutePath());
    QMutexLocker lock(&m_mutex);
    m_cSettings.folder = folder;
    m_cSettings.width = width;
    m_cSettings.height = height;
    m_cSettings.makeCache = makeCache;
    m_iCommand = FullScan;
    m_cWake.wakeAll();
}

void ImgDirThread::AbortPass()
{
    // The scanner changes the command only in a locked step that also finds the abort flag
    // clear, so the 0 written here stands until the next StartScan: no wait is needed.
    QMutexLocker lock(&m_mutex);
    m_bAbort = true;
    m_iCommand = Idle;
    m_cWake.wakeAll();
}

void ImgDirThread::Stop()
{
    {
        // The lock ends before wait(): run() needs the mutex to see m_bStop, and holding it here
        // would block both threads for good.
        QMutexLocker lock(&m_mutex);
        m_bStop = true;
        m_cWake.wakeAll();
    }
    wait();
}

QDir ImgDirThread::Folder() const
{
    QMutexLocker lock(&m_mutex);
    return m_cSettings.folder;
}

int ImgDirThread::GetCommand() const
{
    QMutexLocker lock(&m_mutex);
    return m_iCommand;
}

ImgDirThread::Reading ImgDirThread::Read(const QFileInfo &info)
{
    return Reading{info.size(), info.lastModified().toMSecsSinceEpoch(), info.isDir()};
}

bool ImgDirThread::BeginPass(int command, Settings &settings)
{
    QMutexLocker lock(&m_mutex);
    if (m_bStop || m_iCommand != command)
        return false;
    m_bAbort = false;
    settings = m_cSettings;
    return true;
}

bool ImgDirThread::Interrupted() const
{
    QMutexLocker lock(&m_mutex);
    return m_bStop || m_bAbort;
}

bool ImgDirThread::Pause(int ms)
{
    // The deadline is fixed once, outside the loop, so a wake meant for something else doesn't
    // change the length: Pause(30) woken by Nudge after 10 ms waits the remaining 20.
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_mutex);
    while (!m_bStop && !m_bAbort && !deadline.hasExpired())
        m_cWake.wait(&m_mutex, deadline);
    return !m_bStop && !m_bAbort;
}

void ImgDirThread::Nudge()
{
    QMutexLocker lock(&m_mutex);
    // The flag outlasts the wake: when the folder changes during a pass nobody is waiting, and the
    // next WaitToWatch returns at once because of it.
    m_bNudged = true;
    m_cWake.wakeAll();
}

void ImgDirThread::WaitToWatch(int ms)
{
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&m_mutex);
    while (!m_bStop && !m_bNudged && m_iCommand == Watch && !deadline.hasExpired())
        m_cWake.wait(&m_mutex, deadline);
    // Cleared before the next listing is made, never after it, so a change that comes during the
    // pass is kept for another one.
    m_bNudged = false;
}

void ImgDirThread::run()
{
    for (;;) {
        int command = Idle;
        {
            QMutexLocker lock(&m_mutex);
            if (m_bStop)
                return;
            command = m_iCommand;
            if (command == Idle) {
                // Checking the command and starting to wait happen under one lock, so a wake can't
                // slip in between. After it, everything is read again from the top.
                m_cWake.wait(&m_mutex);
                continue;
            }
        }
        Settings settings;
        bool settled = true;
        if (BeginPass(command, settings)) {
            if (command == FullScan) {
                RunFullScan(settings);
            } else {
                ++m_iWatchPasses;
                settled = RunWatchPass(settings);
            }
        }
        // If the command changed before or during the pass, WaitToWatch returns at once, whatever
        // interval it is given.
        if (command == Watch)
            WaitToWatch(settled ? kWatchIntervalMs : kSettleRetryMs);
        else
            Pause(10);
    }
}

QFileInfoList ImgDirThread::ListFiles(const QDir &folder) const
{
    // Sub-folders are listed whatever the name filters say.
    QDir copy = folder;
    // The flags are added to the caller's own filter, on a copy. Without NoDotAndDotDot the folder
    // itself and its parent would be listed as entries.
    copy.setFilter(copy.filter() | QDir::AllDirs | QDir::NoDotAndDotDot);
    return copy.entryInfoList();
}

bool ImgDirThread::Record(const QFileInfo &file, const Settings &settings, ImgInfo &record) const
{
    if (!Thumbnails::MakeRecord(file, settings.width, settings.height, record))
        return false;
    if (settings.makeCache)
        Thumbnails::WriteCache(file, record.thumbnail);
    return true;
}

void ImgDirThread::RunFullScan(const Settings &settings)
{
    const QFileInfoList listing = ListFiles(settings.folder);
    m_lKnownOrder.clear();
    m_hKnown.clear();
    // Every entry is noted before any decoding, sub-folders and unreadable files too, so watch
    // passes don't report them as new. A file rewritten during the scan differs from its reading
    // here and is reported as changed later.
    for (const QFileInfo &entry : listing) {
        m_lKnownOrder << entry.absoluteFilePath();
        m_hKnown.insert(entry.absoluteFilePath(), Read(entry));
    }
    for (const QFileInfo &entry : listing) {
        if (Interrupted())
            break;
        if (entry.isDir() || !entry.isReadable())
            continue;
        ImgInfo record;
        QImage cached;
        // The cache is read whatever makeCache says; that setting only governs writing in
        // Record().
        if (Thumbnails::ReadCache(entry, cached)) {
            record.path = entry.absoluteFilePath();
            record.thumbnail = cached;
        } else if (!Record(entry, settings, record)) {
            continue;
        }
        // postEvent() may be called from any thread and takes ownership of the event.
        QCoreApplication::postEvent(m_pOwner, new ImgThreadAppendThumbnailEvent(std::move(record)));
    }
    QMutexLocker lock(&m_mutex);
    if (!m_bStop && !m_bAbort && m_iCommand == FullScan)
        m_iCommand = Watch;
}

bool ImgDirThread::RunWatchPass(const Settings &settings)
{
    const QFileInfoList listing = ListFiles(settings.folder);
    QSet<QString> listed;
    // New entries and files whose size or time moved since they were last seen; entries
    // that did not change cost nothing.
    struct Candidate {
        QString path;
        Reading first;
        bool isNew;
    };
    std::vector<Candidate> candidates;
    for (const QFileInfo &entry : listing) {
        const QString path = entry.absoluteFilePath();
        listed.insert(path);
        const Reading reading = Read(entry);
        const auto known = m_hKnown.constFind(path);
        if (known == m_hKnown.constEnd())
            candidates.push_back({path, reading, true});
        else if (!reading.isDir && !(known.value() == reading))
            candidates.push_back({path, reading, false});
    }
    // One settle wait for all of them: a file still being written changes meanwhile and
    // waits for a later pass.
    if (!candidates.empty() && !Pause(30))
        return true;
    bool settled = true;
    for (const Candidate &candidate : candidates) {
        const QFileInfo again(candidate.path);
        // Gone since the listing. A known path is still in listed, so its deletion is reported by
        // a later pass.
        if (!again.exists())
            continue;
        // A file at 4096 bytes in the listing and 8192 now is still growing. m_hKnown is left
        // alone, so the next pass, after the shorter wait, finds it again.
        if (!(Read(again) == candidate.first)) {
            settled = false;
            continue;
        }
        if (candidate.isNew) {
            // Skipped without being remembered, so it stays new and is tried on each pass until it
            // can be read.
            if (!again.isReadable())
                continue;
            if (again.isDir()) {
                emit itemAdded(candidate.path);
            } else {
                ImgInfo record;
                if (Record(again, settings, record))
                    emit itemAdded(record);
            }
            m_lKnownOrder << candidate.path;
        } else {
            ImgInfo record;
            if (Record(again, settings, record))
                emit itemChanged(record);
        }
        // Remembered also when it did not load, so a broken file is not decoded on every pass.
        m_hKnown.insert(candidate.path, candidate.first);
        if (Interrupted())
            return settled;
    }
    if (Interrupted())
        return settled;
    QStringList kept;
    for (int i = 0; i < m_lKnownOrder.size(); ++i) {
        const QString &path = m_lKnownOrder[i];
        if (listed.contains(path)) {
            kept << path;
            continue;
        }
        emit itemDeleted(path);
        m_hKnown.remove(path);
        if (Interrupted()) {
            // The entries not yet checked are kept unreported. With A, B, C, D known and B
            // deleted, an interruption right after B leaves A, C, D, so B is not reported twice.
            kept << m_lKnownOrder.mid(i + 1);
            break;
        }
    }
    m_lKnownOrder = kept;
    return settled;
}
