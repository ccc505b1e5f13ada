/*
 * Holds the settings of a displacement and turns panel events into actions. Events reach
 * AttributeChanged, which keeps dependent attributes in step and, for the two gates, starts a run
 * or deletes the node. Start builds the tile list before it calls Run, because Run walks m_aTiles
 * and needs the offsets BuildTileList leaves behind. m_bReady shuts events out while the node is
 * built or torn down; m_bRunning and m_bDeleteRequested together postpone a deletion until the run
 * has returned. Serialize moves the same settings through a stream and also accepts records that
 * lack the later fields.
 */
#include "mapping/displacement/DisplaceOperation.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mapping/displacement/DisplaceRecord.h"
#include "mapping/displacement/FloatMap.h"
#include "mesh/object/LockRule.h"
#include "mesh/object/MeshHost.h"

#include <QCoreApplication>

#include <algorithm>
#include <initializer_list>
#include <climits>
#include <cmath>

namespace Displacement {

// constinit makes this a compile-time constant, so it is ready before any dynamic initialisation
// can ask for it. Its address also identifies nodes of this type in DefaultName.
constinit General::TypeInfo DisplaceOperation::s_typeInfo{&General::Node::s_typeInfo, "DisplaceOperation",
                                                          &General::CreateNodes<DisplaceOperation>};

namespace {

QString Tr(const char *text) { return QCoreApplication::translate("Displacement::DisplaceOperation", text); }

void Describe(General::Attribute &attribute, const char *group, const char *help)
{
    attribute.SetGroup(QString::fromLatin1(group));
    attribute.SetTooltip(Tr(help));
}

// QString::arg replaces only numbered places, so "%1" takes the map's kind while "%v", "%x" and
// "%i" stay in the tooltip as written.
const char *const kMapHelp = "File name or mask of the %1 map.\n%v - max V dimension\n%x - x index of current map\n"
                             "%i - 4 digit identifier of the current map";

// Marks the extension of the record beyond the original fields: the value range, the
// displacement channel and the float-map flag, which only make sense together.
constexpr int32_t kRangeExtension = 0x31505344;  // "DSP1"

}  // namespace

DisplaceOperation::DisplaceOperation()
    : General::Node(QStringLiteral("Displacement")),
      m_aNodeName(QStringLiteral("Node Name")),
      m_aTargetMesh(QStringLiteral("Target Mesh")),
      m_aDisplaceToLevel(QStringLiteral("Displace To Level")),
      m_aSmoothTCs(QStringLiteral("Smooth Texture Coors")),
      m_aFinalFaceCount(QStringLiteral("Final Face Count")),
      m_aDisplacementMap(QStringLiteral("Displacement Map"), true),
      m_aDisplacementMinimum(QStringLiteral("Displacement Minimum")),
      m_aDisplacementMaximum(QStringLiteral("Displacement Maximum")),
      m_aDisplacementChannel(QStringLiteral("Use Displacement Channel")),
      m_aMaskMap(QStringLiteral("Mask Map"), true),
      m_aMaskChannel(QStringLiteral("Use Mask Channel")),
      m_aURange(QStringLiteral("URange")),
      m_aInitialTile(QStringLiteral("Initial Tile Number")),
      m_aTileRange(QStringLiteral("Use Tile Range")),
      m_aStart(QStringLiteral("Start Operation")),
      m_aDelete(QStringLiteral("Delete Operation"))
{
    // The items must be added in the order of the Channel enumeration, because the item index is
    // used directly as the channel code, as in SetValue(kNone) below.
    for (General::AttributeEnumeration *e : {&m_aDisplacementChannel, &m_aMaskChannel})
        for (const char *name : {"Red", "Green", "Blue", "Alpha", "None"})
            e->m_aValues.Add(name);
    m_aDisplacementMaximum.SetValue(1.0f, true);
    // With "None" the run loads no mask, and each displaced vertex gets the full weight of 1.
    m_aMaskChannel.SetValue(kNone, true);
    m_aURange.SetValue(1, true);
    Describe(m_aNodeName, "#top", "Identifier of this operation");
    Describe(m_aTargetMesh, "#top",
             "The object where the displacement operation will use. The object must have texture coordinates.");
    Describe(m_aDisplaceToLevel, "#top", "Subdivision level where the object will be subdivided before the operation.");
    Describe(m_aSmoothTCs, "#top", "Smooth texture coordinates of the mesh after each subdivision step");
    Describe(m_aFinalFaceCount, "#top", "Number of poligons on the current target with the specified subdivision level.");
    m_aDisplacementMap.SetGroup(QStringLiteral("#top"));
    m_aDisplacementMap.SetTooltip(Tr(kMapHelp).arg(Tr("displacement")));
    Describe(m_aDisplacementMinimum, "#top", "Minimum value for displacement values (usefull only for 8 and 16 bit maps)");
    Describe(m_aDisplacementMaximum, "#top", "Maximum value for displacement values (usefull only for 8 and 16 bit maps)");
    Describe(m_aDisplacementChannel, "#top", "Channel to be used in the displacement map");
    m_aMaskMap.SetGroup(QStringLiteral("#top"));
    m_aMaskMap.SetTooltip(Tr(kMapHelp).arg(Tr("mask")));
    Describe(m_aMaskChannel, "#top", "Channel to be used in the mask map as the mask value.");
    Describe(m_aURange, "#top", "Number of tiles in a row.");
    Describe(m_aInitialTile, "#top", "Index of the top left most tile.");
    Describe(m_aTileRange, "#top", "Tiles to use in the dispacement operation.\nExample: 6-13,17,19-21");
    Describe(m_aStart, "#bottom", "Execute the operation.");
    Describe(m_aDelete, "#bottom",
             "Permanently delete the operation.\nIf you close this window the operation will remain in memory and you "
             "can access it later again.");
    // A new node has no target yet; choosing one in AttributeChanged decides whether the level and
    // smoothing can be edited. The face count is a result and stays read-only.
    m_aDisplaceToLevel.SetReadOnly(true);
    m_aSmoothTCs.SetReadOnly(true);
    m_aFinalFaceCount.SetReadOnly(true);
    // Lines close the groups: the name, the target, the displacement map, the mask map.
    for (General::Attribute *last : std::initializer_list<General::Attribute *>{
             &m_aNodeName, &m_aFinalFaceCount, &m_aDisplacementChannel, &m_aMaskChannel})
        last->SetSeparator(true);
    m_aNodeName.SetValue(DefaultName(), true);
    // Set last: until now AttributeChanged returns at once, so the values given above cannot set
    // off a probe or a face count on a half-built node.
    m_bReady = true;
}

DisplaceOperation::~DisplaceOperation()
{
    // Cleared before the shell releases the node, so that an attribute event raised on the way out
    // finds AttributeChanged inactive.
    m_bReady = false;
    General::Shell().ReleaseNode(this);
}

// Finds the lowest free number. With "Disp #1" and "Disp #3" present, n starts at 1, is raised to
// 2 by the first node, and the second pass finds no clash, giving "Disp #2".
QString DisplaceOperation::DefaultName()
{
    int n = 1;
    // Each raise restarts the walk from the head, since a node already passed may hold the new
    // number; the list need not be in name order.
    for (bool raised = true; raised;) {
        raised = false;
        const QString name = QString::asprintf("Disp #%d", n);
        for (General::Node *node = General::Node::GetHead(); node; node = node->GetNext())
            if (node->GetTypeInfo() == &s_typeInfo && node->GetName() == name) {
                ++n;
                raised = true;
                break;
            }
    }
    return QString::asprintf("Disp #%d", n);
}

void DisplaceOperation::SetDisabled(General::Attribute &attribute, bool disabled)
{
    if (attribute.IsReadOnly() == disabled)
        return;
    attribute.SetReadOnly(disabled);
    // AttributeChanged ignores events other than kValueChanged, so this announces the new state
    // without being taken for an edit of the value.
    attribute.Notify(General::Attribute::kNodeCreated);
}

void DisplaceOperation::ProbeFloatMap(const QString &file)
{
    // Samples of 32 bits are taken as final displacement values, while other depths are stretched
    // over the minimum and maximum range by Run.
    m_bFloatMap = TiffBitsPerSample(file) == 32;
    UpdateFloatFlags();
}

void DisplaceOperation::UpdateFloatFlags()
{
    // Run applies the range only when m_bFloatMap is false, so both fields are locked while they
    // would have no effect.
    SetDisabled(m_aDisplacementMinimum, m_bFloatMap);
    SetDisabled(m_aDisplacementMaximum, m_bFloatMap);
}

// Predicts the face count after subdivision, each level turning one face into four: 1500 faces at
// level 2 become 6000, then 24000.
void DisplaceOperation::UpdateFaceCount()
{
    Object *target = m_aTargetMesh.GetValue();
    if (!target) {
        m_aFinalFaceCount.SetValue(0, true);
        return;
    }
    uint64_t faces = target->m_iFaceCount;
    // The loop stops once the count passes INT_MAX, so the 64-bit product cannot overflow however
    // high the level; the result is then held to INT_MAX for the int attribute.
    for (int i = 0; i < m_aDisplaceToLevel.GetValue() && faces <= uint64_t(INT_MAX); ++i)
        faces *= 4;
    m_aFinalFaceCount.SetValue(int(std::min<uint64_t>(faces, INT_MAX)), true);
    m_aFinalFaceCount.Notify(General::Attribute::kNodeCreated);
}

void DisplaceOperation::AttributeChanged(General::Attribute *attribute, int event)
{
    if (!m_bReady || event != General::Attribute::kValueChanged)
        return;
    if (attribute == &m_aDelete) {
        // A run handles window events, so this gate can fire while Run is still on the stack.
        // Deleting then would pull the node from under it; the request is noted and honoured after
        // Start returns.
        if (m_bRunning)
            m_bDeleteRequested = true;
        else
            delete this;
        return;
    }
    if (attribute == &m_aStart) {
        Start();
        // Reached after a failed run as well, because Start catches the errors it reports. Nothing
        // may touch a member after the delete.
        if (m_bDeleteRequested)
            delete this;
        return;
    }
    if (attribute == &m_aTargetMesh) {
        Object *target = m_aTargetMesh.GetValue();
        // PrepareLevel subdivides only a target with a single level. One that already has more is
        // displaced at its active level, so the field shows that level's index and is locked.
        if (target && target->LevelCount() > 1) {
            SetDisabled(m_aDisplaceToLevel, true);
            SetDisabled(m_aSmoothTCs, true);
            SubdivLevel *current = target->m_pActiveLevel ? target->m_pActiveLevel : target;
            m_aDisplaceToLevel.SetValue(current->GetLevelIndex(), true);
        } else {
            SetDisabled(m_aDisplaceToLevel, !target);
            SetDisabled(m_aSmoothTCs, !target);
        }
    }
    // Comes after the block above, which may have just changed the level the count is computed
    // from.
    if (attribute == &m_aTargetMesh || attribute == &m_aDisplaceToLevel)
        UpdateFaceCount();
    if (attribute == &m_aDisplacementMap || attribute == &m_aMaskMap) {
        const QString file = attribute == &m_aDisplacementMap ? m_aDisplacementMap.GetValue() : m_aMaskMap.GetValue();
        // The probe needs the name of a real file, so it runs before "0001" is turned into a mask.
        if (attribute == &m_aDisplacementMap)
            ProbeFloatMap(file);
        // A picked first-tile file becomes the mask of every tile.
        QString mask = file;
        // For example "rock_0001.tif" becomes "rock_%i.tif", which ExpandMask turns into
        // "rock_0007.tif" for tile 7.
        mask.replace(QLatin1String("0001"), QLatin1String("%i"));
        static_cast<General::AttributeInstance<QString> *>(attribute)->SetValue(mask, true);
    }
}

void DisplaceOperation::Start()
{
    // The running check stops a second start, which the events handled during a run could
    // otherwise bring about.
    if (m_bRunning || !m_aTargetMesh.GetValue() || LockRule::Refuses(m_aTargetMesh.GetValue(), "Nothing displaced"))
        return;
    try {
        // Rebuilt for each run, because the texture coordinates, the row width or the tile text
        // may have changed since the last one.
        BuildTileList();
        Run();
    } catch (const General::Error &error) {
        General::Shell().ShowMessage(General::ShellServices::kWarning, Tr("Error"), error.GetMessage());
    } catch (General::Error *error) {
        // Errors may arrive thrown by pointer as well as by value; the pointer form is owned by
        // the catcher and deleted once shown.
        General::Shell().ShowMessage(General::ShellServices::kWarning, Tr("Error"), error->GetMessage());
        delete error;
    } catch (const std::bad_alloc &) {
        General::Shell().ShowMessage(General::ShellServices::kWarning, Tr("Error"), Tr("Out of memory"));
    }
    // Also done after a failure, since the target may already have been subdivided by then.
    MeshHost::Get().Redraw();
}

// With 4 tiles in a row, "d%u_%i_%x_%y" for tile 12 at column 2, row 1 gives "d4_0012_2_1".
// Numbers above 9999 keep all their digits, as four is only the minimum width.
QString DisplaceOperation::ExpandMask(const QString &mask, uint32_t tile, int x, int y) const
{
    QString name = mask;
    name.replace(QLatin1String("%u"), QString::number(m_aURange.GetValue()));
    name.replace(QLatin1String("%v"), QString::number(m_iRows));
    name.replace(QLatin1String("%i"), QString::asprintf("%04u", tile));
    name.replace(QLatin1String("%x"), QString::number(x));
    name.replace(QLatin1String("%y"), QString::number(y));
    return name;
}

// Lays a grid of unit tiles over the target's texture space, numbered row by row from "Initial
// Tile Number". Coordinates from 0 to 3.2 in U and 0 to 1.5 in V need 4 columns and 2 rows; with a
// first number of 1 the tiles are 1 to 8. Without texture coordinates a single unit square is
// assumed.
void DisplaceOperation::BuildTileList()
{
    m_aTiles.clear();
    Object *target = m_aTargetMesh.GetValue();
    if (!target)
        return;
    float minU = 0, minV = 0, maxU = 1, maxV = 1;
    // The smaller of the stated count and the array's real length, so that a mismatch cannot lead
    // the loop past the end.
    const unsigned count = std::min(target->m_iTCCount, target->m_pTCs.GetItemCount());
    if (count) {
        minU = minV = INFINITY;
        maxU = maxV = -INFINITY;
        for (unsigned i = 0; i < count; ++i) {
            const TC &tc = target->m_pTCs[i];
            // A single NaN or infinity would spoil the bounds, so such coordinates are left out.
            if (!std::isfinite(tc.u) || !std::isfinite(tc.v))
                continue;
            minU = std::min(minU, tc.u), maxU = std::max(maxU, tc.u);
            minV = std::min(minV, tc.v), maxV = std::max(maxV, tc.v);
        }
        // Still infinite and inverted when no coordinate was finite; the unit square then stands
        // in.
        if (!(minU <= maxU && minV <= maxV))
            minU = minV = 0, maxU = maxV = 1;
    }
    // Texture space far beyond any tile layout is damage: it is held to a million tiles.
    constexpr float kLimit = 1.0e6f;
    // The clamp also keeps the conversions to int below within range.
    minU = std::clamp(minU, -kLimit, kLimit), maxU = std::clamp(maxU, -kLimit, kLimit);
    minV = std::clamp(minV, -kLimit, kLimit), maxV = std::clamp(maxV, -kLimit, kLimit);
    m_iOffsetX = int(std::floor(minU));
    m_iOffsetY = int(std::floor(minV));
    // At least one tile per row: a row of none would divide by zero.
    const int cols = std::max(1, int(std::ceil(maxU) - std::floor(minU)));
    const int rows = std::max(1, int(std::ceil(maxV) - std::floor(minV)));
    // The row width is only ever raised: a user's 10 stays 10 over 4 columns, while 1 becomes 4 so
    // that tiles of different rows do not share a number.
    int range = std::max({m_aURange.GetValue(), int(std::ceil(maxU)), cols, 1});
    if (range != m_aURange.GetValue())
        m_aURange.SetValue(range, true);
    m_iRows = rows;
    const int64_t first = m_aInitialTile.GetValue();
    // Computed in 64 bits, since width times rows can exceed an int for widely spread coordinates.
    const int64_t last = first + int64_t(range) * rows - 1;
    const QString text = m_aTileRange.GetValue();
    // One flag per grid tile; it keeps a number named twice from being listed twice and later
    // tells which tiles were left out.
    std::vector<uint8_t> listed(size_t(last - first + 1), 0);
    if (text.isEmpty()) {
        for (int64_t t = first; t <= last; ++t)
            m_aTiles.push_back(Tile{uint32_t(t), 0});
        return;
    }
    // Items "a" or "a-b" separated by ","; numbers past the grid are held to it, so a
    // huge number neither overflows nor lists tiles that do not exist.
    int64_t start = 0, end = 0;
    bool second = false;
    // Closes one item. A lone "17" leaves end at 0, which is raised to start; "9-6" likewise lists
    // only 9. With a grid of 0 to 9, "6-8,7" lists 6, 7 and 8 once each.
    auto finish = [&] {
        if (end <= start)
            end = start;
        for (int64_t t = std::max(start, first); t <= std::min(end, last); ++t)
            if (!listed[size_t(t - first)]) {
                listed[size_t(t - first)] = 1;
                m_aTiles.push_back(Tile{uint32_t(t), 0});
            }
        start = end = 0;
        second = false;
    };
    // Characters other than digits, commas and hyphens are passed over, so blanks around numbers
    // do no harm.
    for (QChar c : text) {
        if (c == QLatin1Char(',')) {
            finish();
        } else if (c == QLatin1Char('-')) {
            second = true;
        } else if (c.isDigit()) {
            int64_t &number = second ? end : start;
            // The cap lies above any int yet leaves room for another multiplication by ten in 64
            // bits, so a long row of digits cannot overflow.
            number = std::min<int64_t>(number * 10 + c.digitValue(), int64_t(INT_MAX) * 10);
        }
    }
    // The last item has no comma after it and is closed here.
    finish();
    // Tiles left out are still appended, flagged as excluded, so that Run can claim their
    // vertices. They come last, so a vertex on a shared border goes to the listed tile first.
    for (int64_t t = first; t <= last; ++t)
        if (!listed[size_t(t - first)])
            m_aTiles.push_back(Tile{uint32_t(t), 1});
}

bool DisplaceOperation::Serialize(Stream &stream)
{
    const bool storing = stream.IsStoring();
    // The order of these fields is the record's format and must stay as it is for stored files to
    // be read.
    stream << m_aTargetMesh << m_aDisplaceToLevel << m_aFinalFaceCount << m_aURange << m_aInitialTile << m_aTileRange
           << m_aDisplacementMap << m_aMaskMap << m_aMaskChannel << m_aNodeName;
    if (stream.GetVersion() >= 156)
        stream << m_aSmoothTCs;
    bool extended = false;
    if (storing) {
        int32_t tag = kRangeExtension;
        stream.Transfer(&tag, 4);
        extended = true;
    } else if (stream.BytesLeft() >= 4) {
        // The position is remembered because the four bytes may belong to whatever follows a
        // record without the extension; they are handed back when the tag does not match.
        const uint64_t at = stream.Tell();
        int32_t tag = 0;
        stream.Transfer(&tag, 4);
        extended = tag == kRangeExtension;
        if (!extended)
            stream.Seek(at);
    }
    if (extended) {
        // Locals start with the current values and serve both directions; when reading they reach
        // the attributes only if the stream is free of errors.
        float minimum = m_aDisplacementMinimum.GetValue(), maximum = m_aDisplacementMaximum.GetValue();
        int channel = m_aDisplacementChannel.GetValue();
        bool floats = m_bFloatMap;
        stream.Serialize(minimum).Serialize(maximum).Serialize(channel).Serialize(floats);
        if (!storing && !stream.HasError()) {
            m_aDisplacementMinimum.SetValue(minimum, true);
            m_aDisplacementMaximum.SetValue(maximum, true);
            // A channel outside the enumeration is dropped, leaving the current choice in place.
            if (channel >= 0 && channel <= kNone)
                m_aDisplacementChannel.SetValue(channel, true);
            m_bFloatMap = floats;
            UpdateFloatFlags();
        }
    } else {
        // Without the stored flag the map itself says whether its values are floats; the
        // default range then passes them unchanged either way.
        ProbeFloatMap(m_aDisplacementMap.GetValue());
    }
    return !stream.HasError();
}

}  // namespace Displacement
