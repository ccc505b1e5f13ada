/*
 * Reads and writes the settings stream and carries the main window's placement in and out of a
 * QWidget. LoadSettingsFile checks the path and version, ReadAll fills a Scratch, and only a
 * complete read reaches Apply, which changes the preferences, the global tools, materials and
 * falloff curves, and the caller's window and view records. Failures go through Refuse, which
 * words the message and may move the file aside. SaveSettingsFile writes its blocks in the order
 * ReadAll consumes them, so a change on one side needs its match on the other.
 */
#include "app/settings/SettingsFile.h"

#include "app/settings/Preferences.h"
#include "app/settings/SettingsWriter.h"
#include "foundation/curves/CurvePointTable.h"
#include "foundation/Diagnostics.h"
#include "foundation/Stream.h"
#include "mesh/surface/Material.h"
#include "scene/Brush.h"
#include "scene/BrushBounds.h"
#include "viewport/view/ViewToggles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("SettingsFile", text); }

// Everything a settings file holds, read but not yet applied.
struct Scratch {
    PreferencesRecord preferences;
    std::vector<std::unique_ptr<Brush>> tools;  // one per stored record
    std::vector<bool> hidden;
    float sharedSize[2] = {0.0f, 0.0f};
    std::unique_ptr<Surface::Material> material;
    WindowPlacement window;
    ViewToggles view;
    // Set only for streams of version 135 and up. Otherwise ApplyFalloffs returns at once and the
    // current curves stay.
    bool hasFalloffCurves = false;
    std::vector<std::unique_ptr<General::NURBSCurve>> falloffs;
};

// The smallest stored tool and falloff records: every field of the oldest form.
constexpr uint64_t kSmallestTool = 19;
constexpr uint64_t kSmallestCurve = 4;

// Compares the count with what the stream can still hold before the caller allocates anything:
// 1000 tools need at least 19000 bytes. The product is taken in 64 bits so that a huge count
// cannot wrap round to a small number.
bool ReadCount(Stream &stream, unsigned &count, uint64_t smallestItem)
{
    if (stream.Read(&count, 4) != 4)
        return false;
    return stream.Expect(uint64_t(count) * smallestItem);
}

bool ReadTools(Stream &stream, Scratch &scratch)
{
    unsigned count = 0;
    if (!ReadCount(stream, count, kSmallestTool))
        return false;
    const auto &tools = Brush::Tools();
    // The record reader moves the shared sizes: keep them until the whole file is read.
    const float shared[2] = {Brush::s_fSharedSize[0], Brush::s_fSharedSize[1]};
    // The loop ends through this flag rather than a return, so the shared sizes are put back below
    // even when a record fails.
    bool ok = true;
    for (unsigned i = 0; i < count && ok; ++i) {
        auto tool = std::make_unique<Brush>(QString(), 0, QString(), 1, QString());
        // The record is read over a copy of the current tool at the same index, so whatever
        // Serialize does not set keeps that tool's value. Records past the end of the list start
        // from a blank Brush.
        if (i < tools.size())
            *tool = *tools[i];
        ok = tool->Serialize(stream);
        scratch.tools.push_back(std::move(tool));
    }
    scratch.sharedSize[0] = Brush::s_fSharedSize[0];
    scratch.sharedSize[1] = Brush::s_fSharedSize[1];
    Brush::s_fSharedSize[0] = shared[0];
    Brush::s_fSharedSize[1] = shared[1];
    return ok;
}

bool ReadFalloffs(Stream &stream, Scratch &scratch)
{
    const int version = stream.GetVersion();
    // Versions 98 to 119 and 130 upward carry a falloff block. For version 125 nothing is read and
    // the result is still true; 110 goes on to the older tables, 140 to the curves.
    if (!((version >= 98 && version <= 119) || version >= 130))
        return true;
    unsigned count = 0;
    if (!ReadCount(stream, count, kSmallestCurve))
        return false;
    if (version < 135) {
        // Older falloff tables: read and dropped.
        for (unsigned i = 0; i < count; ++i) {
            // The tables must be read even though they are dropped: bytes left unread here would
            // be taken by ReadAll for the preferences' tail.
            CurvePointTable table;
            if (!table.Serialize(stream))
                return false;
        }
        return true;
    }
    scratch.hasFalloffCurves = true;
    const auto &falloffs = Brush::Falloffs();
    for (unsigned i = 0; i < count; ++i) {
        auto curve = std::make_unique<General::NURBSCurve>(3);
        // As with the tools, a stored curve starts from the current one at its index, and those
        // past the end from a new curve.
        if (i < falloffs.size())
            *curve = *falloffs[i];
        if (!curve->Serialize(stream))
            return false;
        scratch.falloffs.push_back(std::move(curve));
    }
    return true;
}

// Reads the blocks in file order and stops at the first that fails, leaving a partly filled
// scratch for the caller to discard. parts.preferences must not be null; parts.view may be.
bool ReadAll(Stream &stream, const SettingsParts &parts, Scratch &scratch)
{
    if (!parts.preferences->ReadRecord(stream, scratch.preferences) || !ReadTools(stream, scratch))
        return false;
    unsigned materials = 0;
    stream.Read(&materials, 4);  // the count of the writer's list; one record follows
    scratch.material = std::make_unique<Surface::Material>(-1);
    if (stream.HasError() || !scratch.material->Serialize(stream))
        return false;
    WindowPlacement &w = scratch.window;
    stream.Serialize(w.maximized).Serialize(w.x).Serialize(w.y).Serialize(w.width).Serialize(w.height);
    // The toggles start from the current view, so what Serialize does not set is kept. The block
    // is read without a view too, because the falloff block can only be reached through it.
    if (parts.view)
        scratch.view = *parts.view;
    if (stream.HasError() || !scratch.view.Serialize(stream))
        return false;
    if (!ReadFalloffs(stream, scratch) || stream.HasError())
        return false;
    // A file an older writer made ends here; one of ours carries the preferences' tail.
    return stream.BytesLeft() == 0 || Preferences::ReadTail(stream, scratch.preferences);
}

void ApplyTools(Scratch &scratch)
{
    // Brush objects already in the list are updated in place rather than replaced, and blank ones
    // are added first when the file holds more.
    auto &tools = Brush::Tools();
    const size_t count = scratch.tools.size();
    while (tools.size() < count)
        tools.push_back(std::make_unique<Brush>(QString(), 0, QString(), 1, QString()));
    for (size_t i = 0; i < count; ++i) {
        const Brush &record = *scratch.tools[i];
        Brush &tool = *tools[i];
        // Taken before CopySettings and put back below for records that are not hidden.
        const QString name = tool.m_sName;
        tool.CopySettings(record);
        tool.m_iType = record.m_iType;
        tool.m_sGroup.clear();
        // Tools made from the trays keep the stored name; the others keep their own.
        if (!record.m_bHidden)
            tool.m_sName = name;
    }
    // Tools beyond the file's count go before CreateDefaultTools runs: with 12 in the list and 9
    // in the file, it starts from 9.
    tools.resize(count);
    // The shared sizes that ReadTools held back take effect here, ahead of the bounds check at the
    // end.
    Brush::s_fSharedSize[0] = scratch.sharedSize[0];
    Brush::s_fSharedSize[1] = scratch.sharedSize[1];
    CreateDefaultTools();
    // The file's sizes, strengths and maximums are taken as the brush page takes them.
    const float side = BrushBounds::SceneSide();
    for (const std::unique_ptr<Brush> &tool : tools)
        BrushBounds::HoldAll(*tool, side);
}

void ApplyFalloffs(Scratch &scratch)
{
    if (!scratch.hasFalloffCurves)
        return;
    auto &falloffs = Brush::Falloffs();
    // A file with 5 curves overwrites the first 5 of a list of 9 and leaves the other 4. One with
    // 8 overwrites 8 and cuts the list to 8, as 8 is above the 7 tested below.
    const size_t count = scratch.falloffs.size();
    while (falloffs.size() < count)
        falloffs.push_back(std::make_unique<General::NURBSCurve>(3));
    for (size_t i = 0; i < count; ++i)
        *falloffs[i] = *scratch.falloffs[i];
    // The built-in curves stay unless the file held more than they are.
    if (count > 7 && falloffs.size() > count)
        falloffs.resize(count);
}

void Apply(const SettingsParts &parts, Scratch &scratch)
{
    parts.preferences->Apply(scratch.preferences);
    ApplyTools(scratch);
    // Settings load before any scene object holds a material.
    Surface::Material *material = scratch.material.release();
    // After release() the scratch no longer deletes the material, so the list is left as its
    // holder. Clearing first makes the stored material the list's first, which is the one
    // SaveSettingsFile writes.
    Surface::Materials().Clear();
    Surface::Materials().Append(material);
    // The stored diffuse texture name is not carried into this run; the material's other fields
    // are.
    material->m_aDiffuseTexture.SetValue(QString());
    if (parts.window)
        *parts.window = scratch.window;
    if (parts.view)
        *parts.view = scratch.view;
    ApplyFalloffs(scratch);
}

// With keepAside false the file is not touched and keptCopy stays empty, which LoadSettings takes
// as left in place. With true a move is tried, and an empty result from KeepAside selects the
// message that names no destination. Each message goes to the log here; showing it to the person
// is up to the caller.
SettingsLoad Refuse(const QString &path, const QString &why, bool keepAside = true)
{
    SettingsLoad result;
    result.outcome = SettingsLoad::Refused;
    if (!keepAside) {
        result.message = Tr("%1\nThe default settings are used, and the settings of this run are not saved there.")
                             .arg(why);
        Log("%s\n", result.message.toUtf8().constData());
        return result;
    }
    result.keptCopy = KeepAside(path);
    // The two-argument arg() fills both markers in one pass, so a percent sequence within the path
    // in `why` is not mistaken for a marker.
    result.message = result.keptCopy.isEmpty()
                         ? Tr("%1\nThe default settings are used.").arg(why)
                         : Tr("%1\nThe default settings are used; the file was moved to %2.").arg(why, result.keptCopy);
    Log("%s\n", result.message.toUtf8().constData());
    return result;
}

}  // namespace

SettingsLoad LoadSettingsFile(const QString &path, const SettingsParts &parts)
{
    const QFileInfo info(path);
    // What is not a regular file stays where it is: moving a link or a device away helps nobody.
    if (info.isSymLink() && !info.exists())
        return Refuse(path, Tr("The settings file %1 is a link to nothing.").arg(path), false);
    // exists() follows links, so a link to nothing would pass for a missing file here if the test
    // above did not catch it first.
    if (!info.exists())
        return SettingsLoad{};
    if (!info.isFile())
        return Refuse(path, Tr("The settings file %1 is not a regular file.").arg(path), false);
    // An empty file counts as Missing: no message, no move, and the next save may replace it.
    // RecentFiles::Load, by contrast, treats an empty list as a failure.
    if (info.size() == 0)
        return SettingsLoad{};
    std::unique_ptr<Stream> stream;
    try {
        stream = std::make_unique<Stream>(path, false);
    } catch (const General::Error &) {
        return Refuse(path, Tr("The settings file %1 is of a newer version or damaged.").arg(path));
    }
    if (!stream->IsOpen())
        return Refuse(path, Tr("The settings file %1 cannot be read.").arg(path));
    const int version = stream->GetVersion();
    if (version <= 0)
        return Refuse(path, Tr("The settings file %1 is not a settings file (version %2).").arg(path).arg(version));
    // Version 87 is refused here, while 88 is still read.
    if (version < kOldestSettingsVersion)
        return Refuse(path, Tr("The settings file %1 is of version %2, too old to be read.").arg(path).arg(version));
    Scratch scratch;
    if (!ReadAll(*stream, parts, scratch))
        return Refuse(path, Tr("The settings file %1 is damaged.").arg(path));
    // The file is closed before anything is applied; from here on only the scratch is needed.
    stream.reset();
    Apply(parts, scratch);
    SettingsLoad result;
    result.outcome = SettingsLoad::Loaded;
    return result;
}

bool SaveSettingsFile(const QString &path, const SettingsParts &parts, const std::function<void()> &beforeReplace,
                      QString *error)
{
    return WriteReplacing(path, beforeReplace, [&parts](Stream &stream) {
        parts.preferences->Serialize(stream);
        unsigned count = unsigned(Brush::Tools().size());
        stream.Serialize(count);
        for (const auto &tool : Brush::Tools())
            tool->Serialize(stream);
        // One material record: the first material (a fresh default when there is none).
        Surface::MaterialList &materials = Surface::Materials();
        unsigned materialCount = unsigned(materials.Count());
        stream.Serialize(materialCount);
        if (Surface::Material *first = materials.First()) {
            first->Serialize(stream);
        } else {
            Surface::Material fallback(0);
            fallback.Serialize(stream);
        }
        // A null window or view still writes its block with default values, because the layout has
        // no mark for an absent block and ReadAll expects each one.
        WindowPlacement window = parts.window ? *parts.window : WindowPlacement{};
        stream.Serialize(window.maximized).Serialize(window.x).Serialize(window.y);
        stream.Serialize(window.width).Serialize(window.height);
        ViewToggles view = parts.view ? *parts.view : ViewToggles{};
        view.Serialize(stream);
        unsigned curves = unsigned(Brush::Falloffs().size());
        stream.Serialize(curves);
        for (const auto &curve : Brush::Falloffs())
            curve->Serialize(stream);
        // The tail has to come last: ReadAll recognises it only by bytes being left after the
        // curves.
        parts.preferences->WriteTail(stream);
    }, error);
}

WindowPlacement PlacementOf(const QWidget &window)
{
    // For a maximized window geometry() would give the maximized rectangle, not the one it returns
    // to.
    const QRect normal = window.isMaximized() ? window.normalGeometry() : window.geometry();
    return WindowPlacement{window.isMaximized(), normal.x(), normal.y(), normal.width(), normal.height()};
}

bool ApplyPlacement(QWidget &window, const WindowPlacement &placement)
{
    if (placement.maximized)
        return true;
    // Both sides must be positive for a resize, so 800 by 0 keeps the current size. The position
    // is applied either way.
    if (placement.width > 0 && placement.height > 0)
        window.resize(placement.width, placement.height);
    window.move(placement.x, placement.y);
    return false;
}
