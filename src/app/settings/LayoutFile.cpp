/*
 * Wraps a window state in a checked file and lets it back into the window only after two tests.
 * Parse compares the trailing mark and hash and cuts out the state; StateReader then walks that
 * state field by field, in the order it is stored, and stops at the first value out of bounds.
 * Restore runs both and calls restoreState last, so a refused file does not touch the window. The
 * hash shows only that the bytes are unchanged, which is why the structure is checked as well.
 */
#include "app/settings/LayoutFile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDockWidget>
#include <QMainWindow>
#include <QSet>
#include <QToolBar>

namespace LayoutFile {

namespace {

const QByteArray kMark = QByteArrayLiteral("TvL1");
// The length of a SHA-1 digest in bytes.
constexpr qsizetype kHashSize = 20;

QByteArray Hash(const QByteArray &state) { return QCryptographicHash::hash(state, QCryptographicHash::Sha1); }

// The markers and flags of the state's sections.
constexpr int kVersionMarker = 0xff;
constexpr uchar kDockState = 0xfd;
constexpr uchar kToolBarState = 0xfc;
// The same byte as kToolBarState. The two don't clash, because each is looked for only at its own
// place in the stream.
constexpr uchar kSequence = 0xfc;
constexpr uchar kTabbed = 0xfa;
constexpr uchar kWidget = 0xfb;
constexpr uchar kFloating = 0x2;
constexpr uchar kKnownFlags = 0x3;  // visible, floating
constexpr int kDockCount = 4;
// Far beyond any screen, well inside what sums of sizes can hold.
constexpr int kMaxCoordinate = 1 << 16;
// Qt's largest widget size, plus what a tab bar or title adds to it.
constexpr int kMaxWidgetSize = 1 << 25;
constexpr int kMaxItems = 64;
// Bounds the recursion of Area, so deeply nested input cannot use up the stack.
constexpr int kMaxDepth = 8;

// Reads a state once from front to back and keeps nothing but the names met. Each check also
// consumes its field, so the order of the calls, including those joined by && and ||, is the file
// format and must not change. The name lists are held by reference and must outlive the reader.
class StateReader {
public:
    StateReader(const QByteArray &state, const QStringList &docks, const QStringList &toolBars)
        : m_cStream(state), m_lDocks(docks), m_lToolBars(toolBars)
    {
        m_cStream.setVersion(QDataStream::Qt_6_0);
    }

    bool Read()
    {
        // saveState and restoreState use version 0 unless told otherwise, and Restore passes none.
        int marker = 0, version = 0;
        m_cStream >> marker >> version;
        if (!Ok() || marker != kVersionMarker || version != 0)
            return false;
        return DockState() && ToolBarState() && Ok() && m_cStream.atEnd();
    }

private:
    bool Ok() const { return m_cStream.status() == QDataStream::Ok; }

    bool Int(int low, int high, int *value = nullptr)
    {
        int read = 0;
        m_cStream >> read;
        if (value)
            *value = read;
        // `value` is written even when the test fails, so callers may use it only after true. A
        // failed stream yields 0, which can lie in range, hence the Ok() test.
        return Ok() && read >= low && read <= high;
    }
    bool Coordinate() { return Int(-kMaxCoordinate, kMaxCoordinate); }
    bool Size() { return Int(-1, kMaxCoordinate) && Int(-1, kMaxCoordinate); }
    // A docked item's place in its area: position, size, and its smallest and largest size.
    // Qt writes -1 for a size it has not laid out yet and never a position or size below it:
    // a negative size would be spread over the area's other items when the state is restored,
    // which then writes positions past any screen.
    bool Placement() { return Int(-1, kMaxCoordinate) && Int(-1, kMaxCoordinate) && Coordinate() && Int(-1, kMaxWidgetSize); }

    // A name of `known` that has not been met yet.
    bool Name(const QStringList &known)
    {
        QString name;
        m_cStream >> name;
        if (!Ok() || !known.contains(name) || m_cNames.contains(name))
            return false;
        // Docks and tool bars share this set, so a name used by one cannot appear again for the
        // other.
        m_cNames.insert(name);
        return true;
    }

    bool DockState()
    {
        uchar marker = 0;
        int count = 0;
        m_cStream >> marker;
        if (!Ok() || marker != kDockState || !Int(0, kDockCount, &count))
            return false;
        // Each of the four dock positions may be described only once.
        QSet<int> positions;
        for (int i = 0; i < count; ++i) {
            int position = 0;
            if (!Int(0, kDockCount - 1, &position) || positions.contains(position) || !Size() || !Area(0))
                return false;
            positions.insert(position);
        }
        if (!Size())
            return false;
        for (int corner = 0; corner < 4; ++corner) {
            int area = 0;
            // A corner belongs to exactly one dock area, a single bit out of 1, 2, 4 and 8. For 4,
            // 4 & 3 is 0 and it passes; for 6, 6 & 5 is 4 and it is refused. Zero would pass the
            // bit test, so the range starts at 1.
            if (!Int(1, 8, &area) || (area & (area - 1)) != 0)
                return false;
        }
        return true;
    }

    // One dock area's sequence or tab group, and what it holds.
    bool Area(int depth)
    {
        uchar marker = 0, orientation = 0;
        // A sequence stores no current tab; -1 lets it pass the comparison with `count` below.
        int current = -1, count = 0;
        m_cStream >> marker;
        if (!Ok() || depth >= kMaxDepth || (marker != kSequence && marker != kTabbed))
            return false;
        // The tab index comes before the count in the stream, so it is first held to a fixed bound
        // and compared with the real count afterwards: index 2 of 2 tabs is refused.
        if (marker == kTabbed && !Int(-1, kMaxItems, &current))
            return false;
        m_cStream >> orientation;
        if (!Ok() || (orientation != Qt::Horizontal && orientation != Qt::Vertical) || !Int(1, kMaxItems, &count) ||
            current >= count)
            return false;
        for (int i = 0; i < count; ++i) {
            uchar item = 0;
            m_cStream >> item;
            if (!Ok())
                return false;
            if (item == kWidget) {
                uchar flags = 0;
                if (!Name(m_lDocks))
                    return false;
                m_cStream >> flags;
                if (!Ok() || (flags & ~kKnownFlags) != 0)
                    return false;
                // Floating: x, y, width, height.
                if (flags & kFloating) {
                    if (!Coordinate() || !Coordinate() || !Coordinate() || !Coordinate())
                        return false;
                } else if (!Placement()) {
                    return false;
                }
            } else if (item == kSequence) {
                // The nested area reads its own marker, so it may be a sequence or a tab group.
                if (!Placement() || !Area(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    bool ToolBarState()
    {
        uchar marker = 0;
        int lines = 0;
        m_cStream >> marker;
        if (!Ok() || marker != kToolBarState || !Int(0, int(m_lToolBars.size()), &lines))
            return false;
        for (int line = 0; line < lines; ++line) {
            int count = 0;
            // A line holds at least one bar, and since names cannot repeat, the number of bars
            // limits both lines and bars per line.
            if (!Int(0, kDockCount - 1) || !Int(1, int(m_lToolBars.size()), &count))
                return false;
            for (int i = 0; i < count; ++i) {
                uchar shown = 0;
                quint32 geometry[2];
                if (!Name(m_lToolBars))
                    return false;
                m_cStream >> shown;
                if (!Ok() || shown > 3 || !Coordinate() || !Coordinate())
                    return false;
                // Read to bring the stream to the next bar; only a failed read counts here.
                m_cStream >> geometry[0] >> geometry[1];
                if (!Ok())
                    return false;
            }
        }
        return true;
    }

    QDataStream m_cStream;
    const QStringList &m_lDocks;
    const QStringList &m_lToolBars;
    QSet<QString> m_cNames;
};

QStringList NamesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (QWidget *widget : widgets)
        names << widget->objectName();
    return names;
}

}  // namespace

QByteArray Compose(const QByteArray &state) { return state + kMark + Hash(state); }

bool Parse(const QByteArray &file, QByteArray &state)
{
    const qsizetype trailer = kMark.size() + kHashSize;
    // Keeps `size` below from going negative. A file of exactly 24 bytes has an empty state, which
    // StateReader refuses.
    if (file.size() < trailer)
        return false;
    // For a file of 300 bytes the state is the first 276, the mark the next 4 and the hash the
    // last 20.
    const qsizetype size = file.size() - trailer;
    const QByteArray body = file.left(size);
    if (file.mid(size, kMark.size()) != kMark || file.right(kHashSize) != Hash(body))
        return false;
    state = body;
    return true;
}

bool IsPlausible(const QByteArray &state, const QStringList &docks, const QStringList &toolBars)
{
    return StateReader(state, docks, toolBars).Read();
}

bool Restore(QMainWindow &window, const QByteArray &file)
{
    QByteArray state;
    if (!Parse(file, state))
        return false;
    // findChildren searches all descendants, so docks and bars nested deeper in the window count
    // as known too.
    QList<QWidget *> docks, toolBars;
    for (QDockWidget *dock : window.findChildren<QDockWidget *>())
        docks << dock;
    for (QToolBar *bar : window.findChildren<QToolBar *>())
        toolBars << bar;
    if (!IsPlausible(state, NamesOf(docks), NamesOf(toolBars)))
        return false;
    return window.restoreState(state);
}

}  // namespace LayoutFile
