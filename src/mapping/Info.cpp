/*
 * Keeps the settings of a map extraction as attributes of a node and holds them consistent with
 * each other. Construct gives them their choices, defaults, groups and owners, and sets m_bReady
 * as its last step; until then, and again once the destructor has begun, AttributeChanged ignores
 * events. After that a changed value is routed by AttributeChanged to the Update methods, which
 * work out locks and the search distance afresh from the current values. Values set along the way
 * with a second argument of true are not announced, so one change does not set off another.
 */
#include "mapping/Info.h"

#include "foundation/Diagnostics.h"
#include "foundation/ShellServices.h"
#include "foundation/Stream.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Object.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace MapExtraction {

// Built at compile time, so it is ready before any static constructor runs. The last entry is the
// factory that makes a node of this class.
constinit General::TypeInfo Info::s_typeInfo{&General::Node::s_typeInfo, "Info", &General::CreateNodes<Info>};

namespace {

// Qt returns the text itself when it has no translation, so the English always shows at least.
QString Tr(const char *text) { return QCoreApplication::translate("MapExtraction::Info", text); }

// The order matters: an enumeration's value is the position of its name, so a name put in the
// middle shifts the meaning of the ones after it.
void AddValues(General::AttributeEnumeration &attribute, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        attribute.m_aValues.Add(name);
}

// The section is an identifier and is not translated, the help is. A null help leaves the tooltip
// as it was.
void Describe(General::Attribute &attribute, const char *section, const char *help)
{
    attribute.SetGroup(QString::fromLatin1(section));
    if (help)
        attribute.SetTooltip(Tr(help));
}

// The low mesh must have a face to map onto. A level counts the faces it keeps on the hard
// drive too: the run reads them back.
bool AcceptsLowMesh(General::Node *node)
{
    // Null passes, so that the choice can be cleared.
    if (!node)
        return true;
    if (General::TypeInfo::IsKindOf(node->GetTypeInfo(), &SubdivLevel::s_typeInfo))
        return Object::WholeFaceCount(*static_cast<SubdivLevel *>(node)) > 0;
    // The cast is unchecked: whatever is not a SubdivLevel must be a Mesh, and the caller has to
    // keep to that.
    return static_cast<Mesh *>(node)->m_iFaceCount > 0;
}

// Selection sets belong to the scene, which registers their class.
bool AcceptsSelectionSet(General::Node *node)
{
    return !node || General::TypeInfo::IsKindOf(node->GetTypeInfo(), General::TypeInfo::Find("SelectionSet"));
}

// These texts are also the keys Tr looks translations up by, so an edited text shows in English
// until the translations follow.
const char *const kMaskHelp = "File name mask to use for normal maps\n%u - max U dimension\n%v - max V dimension\n"
                              "%x - x index of current map\n%y - y index of current map\n"
                              "%i - 4 digit identifier of the current map";
const char *const kDisplacementMaskHelp =
    "File name mask to use for displacement maps\n%u - max U dimension\n%v - max V dimension\n"
    "%x - x index of current map\n%y - y index of current map\n%i - 4 digit identifier of the current map\n"
    "%g - minimal value in displacement maps\n%f - maximum value in displacement maps";
const char *const kSpaceHelp =
    "Which base to transform normals before storing in the map\nObject space - store the normal vectors without "
    "transformation\nTangent space - transform the normal into nonorthogonal tangent space\nSemi-Ort tangent - "
    "transform into tangent space where the tangent and binormal is orthogonal to the vertex normal\nOrthogonal "
    "tangent - same as the previous but binormal is orthogonalized into normal-tangent plane\n(UV) means tangent "
    "points to U, binormal points to V, (VU) means tangent points to V, binormal to U";

}  // namespace

// Builds a complete node except for its name. The default constructor delegates here and then adds
// a name no other node of this class has.
Info::Info(Scratch)
    : m_aNodeName(QStringLiteral("Node Name")),
      m_aStart(QStringLiteral("Start")),
      m_aCancel(QStringLiteral("Cancel")),
      m_aLowMesh(QStringLiteral("Low Resolution Mesh")),
      m_aLowSubdivision(QStringLiteral("Subdivision")),
      m_aSmoothUVs(QStringLiteral("Smooth UVs")),
      m_aSelectedOnly(QStringLiteral("Extract Selected Low Res. Faces Only")),
      m_aHighMesh(QStringLiteral("High Resolution Mesh")),
      m_aSelectionSet(QStringLiteral("Selection Set")),
      m_aLoadMeshFromFile(QStringLiteral("Load Mesh From File"), true),
      m_aHighSubdivision(QStringLiteral("Subdivision")),
      m_aCreateNormalMap(QStringLiteral("Create Normal Map")),
      m_aNormalMapFilename(QStringLiteral("Normal Map Filename"), false),
      m_aCreateDisplacementMap(QStringLiteral("Create Displacement Map")),
      m_aDisplacementMapFilename(QStringLiteral("Displacement Map Filename"), false),
      m_aMapWidth(QStringLiteral("Map Width")),
      m_aMapHeight(QStringLiteral("Map Height")),
      m_aFileType(QStringLiteral("File Type")),
      m_aFillWholeMaps(QStringLiteral("Fill Whole Maps")),
      m_aEdgeBleeding(QStringLiteral("Edge Bleeding")),
      m_aRayCenter(QStringLiteral("Ray Center")),
      m_aTestBothSides(QStringLiteral("Test Both Sides")),
      m_aMultipleMapLabel(QStringLiteral("<    Multiple Map Support")),
      m_aProcessMultipleTiles(QStringLiteral("Process Multiple Tiles")),
      m_aURange(QStringLiteral("URange")),
      m_aUStart(QStringLiteral("UStart"), 60, 4),
      m_aSkipEmptyMaps(QStringLiteral("Skip Empty Maps")),
      m_aNormalMapLabel(QStringLiteral("<    Normal Map Settings")),
      m_aNormalMapFormat(QStringLiteral("Normal Map Format")),
      m_aNormalMapSpace(QStringLiteral("Normal Map Space")),
      m_aSmoothNormals(QStringLiteral("Smooth Normals")),
      m_aTangentLabel(QStringLiteral("    ")),
      m_aDisplacementLabel(QStringLiteral("<    Displacement Map Settings"), false),
      m_aDisplacementMapFormat(QStringLiteral("Displacement Map Format")),
      m_aKeepZeroAsMiddleGrey(QStringLiteral("Keep Zero As Middle Grey")),
      m_aNormalizeToSearchDistance(QStringLiteral("Normalize to Search Distance")),
      m_aSearchDistance(QStringLiteral("Search Distance"), 0.0f, kLargestSearchDistance)
{
    Construct();
}

// The name is set after Construct, when events are already let through, hence quietly.
Info::Info() : Info(Scratch{}) { m_aNodeName.SetValue(DefaultName(), true); }

Info::~Info()
{
    // Cleared first, so that an event raised during the teardown returns at once from
    // AttributeChanged. The attributes themselves are destroyed only after this body, so they
    // still exist while the shell releases the node.
    m_bReady = false;
    General::Shell().ReleaseNode(this);
}

// Runs once, from the constructor. The choices come first, then the defaults, then the texts and
// owners; the defaults are set quietly, since nothing has been chosen yet that others should
// follow.
void Info::Construct()
{
    const char *subdivisions[] = {"None", "Good", "High", "Highest"};
    for (General::AttributeEnumeration *e : {&m_aLowSubdivision, &m_aHighSubdivision})
        for (const char *name : subdivisions)
            e->m_aValues.Add(name);
    // The positions must match the file type constants: AttributeChanged and UpdateFormatFlags
    // compare the value with fileTIF directly.
    AddValues(m_aFileType, {"TIF", "BMP", "PNG", "JPG", "TGA"});
    AddValues(m_aRayCenter, {"Furthest outside", "Furthest inside", "Closest to lowres mesh"});
    // This list is shorter than the displacement one, so its position is not a map format;
    // GetNormalMapFormat translates it.
    AddValues(m_aNormalMapFormat, {"8 bit", "16 bit", "32 bit"});
    AddValues(m_aNormalMapSpace, {"Object", "Tangent", "World"});
    // Here the position is used as the map format itself: UpdateFormatFlags compares it with
    // mapFloat and mapBWFloat, so the order must follow those constants.
    AddValues(m_aDisplacementMapFormat, {"8 bit", "16 bit", "16 bit (black&white)", "32 bit FP",
                                         "32 bit FP (black&white)", "Normal alpha"});

    m_aLowMesh.SetNullText(QStringLiteral("Select Mesh"));
    m_aLowMesh.SetAcceptFilter(&AcceptsLowMesh);
    m_aHighMesh.SetNullText(QStringLiteral("Select Mesh"));
    m_aSelectionSet.SetNullText(QStringLiteral("Select Set"));
    m_aSelectionSet.SetAcceptFilter(&AcceptsSelectionSet);

    m_aCreateNormalMap.SetValue(true, true);
    m_aCreateDisplacementMap.SetValue(true, true);
    m_aMapWidth.SetValue(1024, true);
    m_aMapHeight.SetValue(1024, true);
    m_aEdgeBleeding.SetValue(10, true);
    // Position 2, "Closest to lowres mesh".
    m_aRayCenter.SetValue(2, true);
    m_aProcessMultipleTiles.SetValue(true, true);
    m_aURange.SetValue(1, true);
    m_aUStart.SetValue(1, true);
    // Position 1, "Tangent", the one space that leaves the tangent settings open in
    // AttributeChanged.
    m_aNormalMapSpace.SetValue(1, true);
    m_aSmoothNormals.SetValue(true, true);
    m_aKeepZeroAsMiddleGrey.SetValue(true, true);
    // Stands until a mesh is chosen; UpdateSearchDistance then replaces it.
    m_aSearchDistance.SetValue(10.0f, true);

    Describe(m_aNodeName, "#top", "Identifier of the operation.");
    Describe(m_aStart, "#bottom", nullptr);
    Describe(m_aCancel, "#bottom", nullptr);
    Describe(m_aLowMesh, "#top", "Low resolution mesh with the texture coordinates");
    Describe(m_aLowSubdivision, "#top", "Subdivide the low resolution mesh before extraction");
    Describe(m_aSmoothUVs, "Advanced Settings",
             "Smooth texture coordinates on the low resolution mesh after each subdivision step");
    Describe(m_aSelectedOnly, "Advanced Settings",
             "If checked only selected faces from the low resolution mesh will be updated on the maps");
    Describe(m_aHighMesh, "#top", "High resolution mesh to get normals and displacement values from");
    Describe(m_aSelectionSet, "#top", nullptr);
    Describe(m_aLoadMeshFromFile, "#top", "Browse for a mesh file containing the high resolution surface");
    Describe(m_aHighSubdivision, "#top", "Level of smoothing around the cross point");
    Describe(m_aCreateNormalMap, "#top", "Calculate normal vectors from the high resolution mesh");
    Describe(m_aNormalMapFilename, "#top", kMaskHelp);
    Describe(m_aCreateDisplacementMap, "#top", "Calculate displacement values from the high resolution mesh");
    Describe(m_aDisplacementMapFilename, "#top", kDisplacementMaskHelp);
    Describe(m_aMapWidth, "#top", "Width of map");
    Describe(m_aMapHeight, "#top", "Height of map");
    Describe(m_aFileType, "#top", "Type of the generated texture files");
    Describe(m_aFillWholeMaps, "Advanced Settings",
             "If checked the empty area of the map will be filled after extraction with approximated values");
    Describe(m_aEdgeBleeding, "Advanced Settings", "How many pixels to extract at the edge of the maps");
    Describe(m_aRayCenter, "Advanced Settings", "Controls which point of the ray should be used as the closest point");
    Describe(m_aTestBothSides, "Advanced Settings",
             "If true faces will be checked from both sides not only from front side");
    Describe(m_aMultipleMapLabel, "Advanced Settings", nullptr);
    Describe(m_aProcessMultipleTiles, "Advanced Settings",
             "Process multiply tile spaces. If unchecked only the first will be processed");
    Describe(m_aURange, "Advanced Settings",
             "Number of the maps in a row (used in the calculation of the current map identifier)");
    Describe(m_aUStart, "Advanced Settings", "Identifier of the first map in the first row");
    Describe(m_aSkipEmptyMaps, "Advanced Settings",
             "Skip maps which are not used on the surface of the low resolution mesh");
    Describe(m_aNormalMapLabel, "Advanced Settings", nullptr);
    Describe(m_aNormalMapFormat, "Advanced Settings", "Format of the normal map");
    Describe(m_aNormalMapSpace, "Advanced Settings", kSpaceHelp);
    Describe(m_aSmoothNormals, "Advanced Settings", "Smooth normal maps inside a face of the high resolution mesh");
    Describe(m_aTangentLabel, "Advanced Settings", nullptr);
    Describe(m_aDisplacementLabel, "Advanced Settings", nullptr);
    Describe(m_aDisplacementMapFormat, "Advanced Settings",
             "Format of the displacement map. \"Normal map alpha\" means no separated displacement map, use the "
             "alpha channel in the normal map");
    Describe(m_aKeepZeroAsMiddleGrey, "Advanced Settings",
             "During normalization map the zero displacement value into middle grey color of the map");
    Describe(m_aNormalizeToSearchDistance, "Advanced Settings", "Normalize the displacement values to the search distance");
    Describe(m_aSearchDistance, "#top", "Ray length");

    // The tangent settings are listed among this node's, then the displacement settings
    // (built while the configuration was the current node) after them.
    for (int i = 0; i < Surface::TangentConfig::kAttributeCount; ++i) {
        // These attributes live in the configuration but are owned by this node, so their events
        // arrive in AttributeChanged, which hands them back to the configuration.
        General::Attribute *attribute = m_cTangentConfig.GetConfigAttribute(i);
        attribute->SetGroup(QStringLiteral("Advanced Settings"));
        attribute->SetOwner(this);
    }
    for (General::Attribute *attribute : std::initializer_list<General::Attribute *>{
             &m_aDisplacementLabel, &m_aDisplacementMapFormat, &m_aKeepZeroAsMiddleGrey,
             &m_aNormalizeToSearchDistance, &m_aSearchDistance})
        attribute->SetOwner(this);

    // Locked until UpdateTileFlags meets a low mesh whose texture coordinates go beyond the first
    // tile.
    m_aProcessMultipleTiles.SetReadOnly(true);
    m_aSkipEmptyMaps.SetReadOnly(true);
    // Last, so that nothing above is taken for a change made by the user.
    m_bReady = true;
}

// Finds the lowest free number by walking the node list again after each clash. With "Baker #0"
// and "Baker #2" present, the first walk meets #0 and moves on to 1, the second finds no clash and
// "Baker #1" is returned. Only nodes of this class count, and the search ends because every new
// walk tries a higher number.
QString Info::DefaultName()
{
    int n = 0;
    for (bool taken = true; taken;) {
        taken = false;
        const QString name = QString::asprintf("Baker #%d", n);
        for (General::Node *node = General::Node::GetHead(); node; node = node->GetNext())
            if (General::TypeInfo::IsKindOf(node->GetTypeInfo(), &s_typeInfo) && node->GetName() == name) {
                taken = true;
                ++n;
                break;
            }
    }
    return QString::asprintf("Baker #%d", n);
}

// The notification carries an event other than kValueChanged, which AttributeChanged drops for the
// attributes locked here, so changing a lock cannot start another round of updates.
void Info::SetDisabled(General::Attribute &attribute, bool disabled)
{
    attribute.SetReadOnly(disabled);
    attribute.Notify(General::Attribute::kNodeCreated);
}

// Changes locks only; a locked attribute keeps its value. With a 16 bit format and normalizing to
// the search distance switched on, that switch stays open and the middle grey one is locked; with
// a floating point format both are locked.
void Info::UpdateFormatFlags()
{
    const bool tiff = m_aFileType.GetValue() == fileTIF;
    SetDisabled(m_aNormalMapFormat, !tiff);
    SetDisabled(m_aDisplacementMapFormat, !tiff);
    const int format = m_aDisplacementMapFormat.GetValue();
    const bool floats = format == mapFloat || format == mapBWFloat;
    SetDisabled(m_aNormalizeToSearchDistance, floats);
    SetDisabled(m_aKeepZeroAsMiddleGrey, floats || m_aNormalizeToSearchDistance.GetValue());
}

void Info::UpdateTileFlags()
{
    SubdivLevel *low = m_aLowMesh.GetValue();
    // Without a low mesh the locks stay as they were last set.
    if (!low)
        return;
    const AABB box = low->TCBounds(true);
    // A largest coordinate of exactly 1.0 still belongs to the first tile; 2.7 on either axis
    // makes the mesh a multiple tile one.
    const bool multiTile = box.m_vMax.x > 1.0f || box.m_vMax.y > 1.0f;
    SetDisabled(m_aProcessMultipleTiles, !multiTile);
    // The numbering settings need both, a mesh over several tiles and the switch to process them;
    // the switch itself depends on the mesh alone.
    const bool tiles = multiTile && m_aProcessMultipleTiles.GetValue();
    SetDisabled(m_aUStart, !tiles);
    SetDisabled(m_aURange, !tiles);
    SetDisabled(m_aSkipEmptyMaps, !tiles);
}

// The low mesh decides and the high mesh only stands in for it; with neither, the distance stays.
// AttributeChanged has no branch for the search distance, so setting it here leads to no further
// updates.
void Info::UpdateSearchDistance()
{
    Mesh *mesh = m_aLowMesh.GetValue();
    if (!mesh)
        mesh = m_aHighMesh.GetValue();
    if (!mesh)
        return;
    // The slider's bounds widen to hold it.
    m_aSearchDistance.SetValue(SearchDistanceFor(mesh->GetAABB(false)));
}

float Info::SearchDistanceFor(const AABB &box)
{
    const float distance = 0.1f * box.GetMaxSize();
    // Written so that a NaN, for which the comparison is false, becomes 0 just as a negative size
    // does. A largest size of 5 gives 0.5.
    return distance >= 0.0f ? distance : 0.0f;
}

// Takes the box around all levels of the level's object, so the result is the same whichever of
// them is passed. A level without an object is measured by itself, and empty level slots are
// skipped.
float Info::SearchDistanceFor(SubdivLevel &level)
{
    Object *object = level.GetObject();
    if (!object)
        return SearchDistanceFor(level.GetAABB(true));
    AABB box;
    for (int i = 0; i < object->LevelCount(); ++i)
        if (SubdivLevel *each = object->GetLevel(i))
            box.Extend(each->GetAABB(true));
    return SearchDistanceFor(box);
}

// Turns the position in the list into a map format: 2 is "32 bit" and gives mapFloat. Position 0
// and any unexpected value fall back to 8 bit.
int Info::GetNormalMapFormat() const
{
    switch (m_aNormalMapFormat.GetValue()) {
    case 1:
        return map16Bit;
    case 2:
        return mapFloat;
    default:
        return map8Bit;
    }
}

// The order of the tests counts: readiness first, then the tangent settings, which get every kind
// of event, and only then the filter that lets value changes through to this node's own
// attributes.
void Info::AttributeChanged(General::Attribute *attribute, int event)
{
    if (!m_bReady)
        return;
    if (m_cTangentConfig.Holds(attribute)) {
        m_cTangentConfig.AttributeChanged(attribute, event);
        return;
    }
    if (event != General::Attribute::kValueChanged)
        return;
    if (attribute == &m_aFileType) {
        if (m_aFileType.GetValue() != fileTIF) {
            // Only TIFF holds more than 8 bits.
            m_aNormalMapFormat.SetValue(map8Bit, true);
            m_aDisplacementMapFormat.SetValue(map8Bit, true);
        }
        // Runs for TIF as well, to open the format choices again. They stay at 8 bit after a
        // detour through another type; the earlier choice is not brought back.
        UpdateFormatFlags();
    } else if (attribute == &m_aDisplacementMapFormat || attribute == &m_aNormalizeToSearchDistance) {
        UpdateFormatFlags();
    } else if (attribute == &m_aLoadMeshFromFile) {
        // The three sources of the high surface exclude each other.
        m_aSelectionSet.SetValue(nullptr, true);
        // Quiet, because an announced change would enter the branch for m_aHighMesh below, which
        // empties the file name that has just been chosen.
        m_aHighMesh.SetValue(nullptr, true);
    } else if (attribute == &m_aHighMesh) {
        m_aLoadMeshFromFile.SetValue(QString(), true);
        m_aSelectionSet.SetValue(nullptr, true);
        // With a low mesh chosen this sets the low mesh's distance again, so a distance entered by
        // hand is lost when the high mesh changes.
        UpdateSearchDistance();
    } else if (attribute == &m_aSelectionSet) {
        m_aHighMesh.SetValue(nullptr, true);
        m_aLoadMeshFromFile.SetValue(QString(), true);
    } else if (attribute == &m_aCreateNormalMap) {
        // Only locks the file name; its text is kept for when the map is switched on again.
        SetDisabled(m_aNormalMapFilename, !m_aCreateNormalMap.GetValue());
    } else if (attribute == &m_aCreateDisplacementMap) {
        SetDisabled(m_aDisplacementMapFilename, !m_aCreateDisplacementMap.GetValue());
    } else if (attribute == &m_aLowMesh) {
        // Null is accepted, so a refused value is a real node and its name can be read for the
        // log. That has to happen before the value is cleared. The early return leaves the tile
        // locks and the search distance untouched.
        if (!AcceptsLowMesh(m_aLowMesh.GetValue())) {
            Log("%s has no faces to map onto\n", qPrintable(m_aLowMesh.GetValue()->GetName()));
            m_aLowMesh.SetValue(nullptr, true);
            return;
        }
        // When the low mesh is cleared, this call does nothing and the next one falls back to the
        // high mesh.
        UpdateTileFlags();
        UpdateSearchDistance();
    } else if (attribute == &m_aProcessMultipleTiles) {
        // Opens or locks the numbering settings along with the switch.
        UpdateTileFlags();
    } else if (attribute == &m_aNormalMapSpace) {
        m_cTangentConfig.SetAttributesDisabled(m_aNormalMapSpace.GetValue() != 1);
    }
}

}  // namespace MapExtraction
