/*
 * Builds the default brushes and falloff curves from two constant tables. CreateDefaultFalloffs
 * fills the curve list only when it is empty, then runs CreateDefaultTools, which adds the rows
 * whose names are not yet in Brush::Tools() and refreshes the descriptions of those that are.
 * FixUpTools is a separate pass over the whole list that forces flags and directions by type or
 * name, whether or not a tool came from the table.
 */
#include "scene/Brush.h"

#include <algorithm>

namespace {

// The control points of one curve, point i being (x[i], y[i]). The x values start at 0 and end at
// 1 but need not rise in between: the fifth row goes from 0.753 back to 0.709.
struct FalloffPoints {
    float x[4];
    float y[4];
};

constexpr FalloffPoints kFalloffs[8] = {
    {{0, 0.12f, 0.452f, 1}, {1, 0.422f, 0, 0}},
    {{0, 0.3f, 0.6f, 1}, {1, 0.5f, 0.2f, 0}},
    {{0, 0.5f, 0.506f, 1}, {0.984f, 0.992f, 0, 0}},
    {{0, 0.503f, 0.741f, 1}, {1, 1, 0, 0}},
    {{0, 0.753f, 0.709f, 1}, {1, 0.984f, 0, 0}},
    {{0, 0.547f, 0.834f, 1}, {1, 1, 0.555f, 0}},
    {{0, 0.508f, 0.506f, 1}, {0.5f, 0.492f, 0, 0}},
    {{0, 0.273f, 0.772f, 1}, {0.984f, 0.984f, 0.992f, 0.984f}},
};

// The fields follow the order of AddTool's arguments after the index. The third flag is stored
// inverted, as m_bSmoothLayer; Smooth is the one row that sets it, so it is created with
// m_bSmoothLayer false.
struct ToolRow {
    const char *name;
    const char *description;
    int type;
    const char *group;
    int direction;
    float size;
    float strength;
    bool flags[4];
};

// A row's place is the index its tool is inserted at, and its name is the key that decides whether
// the tool exists already. Renaming a row would therefore add a second tool beside one held under
// the old name.
constexpr ToolRow kTools[] = {
    {"Soft", "Pulls the surface out under the brush, or pushes it in when inverted",
     1, "sculpting", 1, 25, 15, {1, 1, 0, 0}},
    {"Soft B", "Like the Soft brush, in dabs spaced evenly along the stroke", 1, "sculpting", 1, 25, 30, {1, 1, 0, 0}},
    {"Scratch", "Like the Soft brush, but its effect does not depend on how fast you draw",
     7, "sculpting", 1, 25, 3, {0, 1, 0, 0}},
    {"Smooth", "Reduces noise on the surface", 4, "sculpting", 1, 25, 100, {0, 1, 1, 0}},
    {"Pinch", "Moves vertices toward the brush center", 2, "sculpting", 1, 25, 15, {0, 1, 0, 0}},
    {"Bulge", "Inflates the surface: pushes each vertex out along the normal of the surface around it",
     17, "sculpting", 2, 25, 15, {1, 1, 0, 0}},
    {"Flatten", "Aligns the vertices into a plane", 18, "sculpting", 1, 25, 100, {0, 1, 0, 0}},
    {"Stamp", "Presses its stamp picture into the surface as you draw", 1, "sculpting", 1, 25, 15, {1, 1, 0, 1}},
    {"Smear", "Pushes the surface along the stroke, smearing its detail", 1, "sculpting", 3, 25, 5, {1, 1, 0, 0}},
    {"Move", "Drags the vertices under the brush along with the pointer", 3, "deform", 9, 25, 100, {0, 1, 0, 0}},
    {"Faces", "Selects the faces the brush passes over, for the commands that act on a selection",
     6, "selection", 1, 25, 15, {0, 1, 0, 0}},
    {"Objects", "Selects the objects the brush passes over, for the commands that act on objects",
     5, "selection", 1, 25, 15, {0, 1, 0, 0}},
    {"Translate", "Moves the selected object with a handle in the view", 22, "transform", 1, 0, 0, {0, 1, 0, 0}},
    {"Rotate", "Turns the selected object with a handle in the view", 23, "transform", 1, 0, 0, {0, 1, 0, 0}},
    {"Scale", "Scales the selected object with a handle in the view", 24, "transform", 1, 0, 0, {0, 1, 0, 0}},
    {"Freeze", "Freezes vertices so that no operation affects them", 8, "propPaint", 1, 25, 15, {0, 1, 0, 0}},
    {"Mask", "Paints the active layer's mask on the vertices under the brush",
     13, "propPaint", 1, 25, 15, {1, 1, 0, 0}},
    {"Erase", "Deletes the active layer's changes on the vertices under the brush",
     19, "propPaint", 1, 25, 15, {1, 1, 0, 0}},
};

}  // namespace

// Returns null and changes nothing when the name is taken. Otherwise the list owns the new tool
// and the caller only borrows the pointer.
Brush *AddTool(int index, const QString &name, const QString &description, int type, const QString &group,
               int direction, float size, float strength, bool flag1, bool flag2, bool flag3, bool flag4)
{
    auto &tools = Brush::Tools();
    if (Brush::Find(name))
        return nullptr;
    auto tool = std::make_unique<Brush>(name, type, QString(), direction, description);
    tool->m_sGroup = group;
    tool->m_aPairs[0] = tool->m_aPairs[1] = Brush::Pair{size, strength};
    tool->m_bFlag1 = flag1;
    tool->m_bFlag2 = flag2;
    tool->m_bSmoothLayer = !flag3;
    tool->m_bFlag4 = flag4;
    // Taken before the move below, which leaves `tool` empty; the brush itself stays at this
    // address.
    Brush *added = tool.get();
    // Clamped so that the insert position stays within the list: -1 becomes 0, and 20 in a list of
    // five becomes 5, the end.
    const size_t at = std::min(size_t(std::max(index, 0)), tools.size());
    tools.insert(tools.begin() + std::ptrdiff_t(at), std::move(tool));
    return added;
}

// Looks only at the table, not at the tool's present values: Soft gives 15 / 25 = 0.6. A row of
// size 0, such as Translate, gives 0 instead of a division by zero, as does a name the table
// lacks.
float DefaultStrengthPerSize(const QString &name)
{
    for (const ToolRow &row : kTools)
        if (name == QLatin1String(row.name))
            return row.size > 0.0f ? row.strength / row.size : 0.0f;
    return 0.0f;
}

void CreateDefaultTools()
{
    int index = 0;
    for (const ToolRow &row : kTools) {
        // A tool read back from a file has lost its category, which names its picture and
        // decides what its panel offers: the table gives it again.
        // Its description is the program's help on it, not the file's: a file keeps older words.
        if (Brush *known = Brush::Find(QString::fromLatin1(row.name))) {
            // Only an empty group is filled in; one the tool already has stays.
            if (known->m_sGroup.isEmpty())
                known->m_sGroup = QString::fromLatin1(row.group);
            known->m_sDescription = QString::fromLatin1(row.description);
        }
        // The index advances even for a tool that exists, so a missing one lands at its table
        // place: with Soft and Scratch present in that order, Soft B goes in at 1, between them.
        Brush *tool = AddTool(index++, QString::fromLatin1(row.name), QString::fromLatin1(row.description), row.type,
                              QString::fromLatin1(row.group), row.direction, row.size, row.strength, row.flags[0],
                              row.flags[1], row.flags[2], row.flags[3]);
        // A tool that was there already keeps its size, strength and flags, and the settings below
        // do not touch it.
        if (!tool)
            continue;
        const QString name = tool->m_sName;
        if (name == QLatin1String("Soft") || name == QLatin1String("Soft B") || name == QLatin1String("Scratch"))
            tool->m_iStrokeSetting = 0;
        if (name == QLatin1String("Soft B"))
            tool->m_bSpacedDab = true;
        if (name == QLatin1String("Stamp")) {
            tool->m_sStampImage = QStringLiteral("Stamps/cells01.jpg");
            tool->m_iStampSetting = 7;
        }
    }
}

void CreateDefaultFalloffs()
{
    auto &falloffs = Brush::Falloffs();
    // A second call must not append the eight curves again; the tools are still completed below in
    // either case.
    if (falloffs.empty()) {
        for (const FalloffPoints &points : kFalloffs) {
            auto curve = std::make_unique<General::NURBSCurve>(3);
            for (int i = 0; i < 4; ++i) {
                if (i == 3)
                    curve->SetSampled(true);  // the table fills as the last point arrives
                curve->InsertControlPoint(General::Vector(points.x[i], points.y[i], 0.0f), -1);
            }
            falloffs.push_back(std::move(curve));
        }
    }
    CreateDefaultTools();
}

// Assigns fixed values by type and name, so running it again changes nothing more. It must follow
// the creation of the tools, since it overrides what AddTool stored.
void FixUpTools()
{
    for (const std::unique_ptr<Brush> &tool : Brush::Tools()) {
        if (tool->m_iType == 1 || tool->m_iType == 17)
            tool->m_bFlag1 = true;
        if (tool->m_iType == 17)
            tool->m_iDirection = 2;
        // Smear shares type 1 with Soft, so only the name tells it apart. Its table row leaves
        // m_bSmoothLayer true; here it is turned off.
        if (tool->m_sName == QLatin1String("Smear")) {
            tool->m_iDirection = 3;
            tool->m_bSmoothLayer = false;
        }
        if (tool->m_sName == QLatin1String("Move"))
            tool->m_sIconName = QStringLiteral("deform");
        // A pen's pressure scales size and strength down to the page's minimums; the Move
        // brush (3) and the selection brushes (5, 6) keep both whole.
        const bool pressure = tool->m_iType != 3 && tool->m_iType != 5 && tool->m_iType != 6;
        tool->m_bPressureSize = pressure;
        tool->m_bPressureStrength = pressure;
    }
}
