#pragma once
// The main window with levels moved to the hard drive: the menu entry that moves them, a
// save and an open by name, and the comparison of level shapes.
#include "LevelCommandsTest.h"

#include "app/window/Tevrin.h"
#include "foundation/Stream.h"
#include "interaction/Interface.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/SubdivLevel.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "scene/Scene.h"
#include "support/RecordingShell.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace apptest {

using Shapes = std::vector<std::vector<General::Vector>>;

// Each level's positions, base first.
inline Shapes LevelPositions(const Object &object)
{
    Shapes shapes;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext)
        shapes.push_back(Positions(*level));
    return shapes;
}

// Empty when the levels hold the same positions bit for bit; else, for each level that differs,
// how many of its vertices do and the first of them.
inline std::string Differences(const Shapes &now, const Shapes &was)
{
    if (now.size() != was.size())
        return std::to_string(now.size()) + " levels where there were " + std::to_string(was.size());
    std::string said;
    for (size_t level = 0; level < now.size(); ++level) {
        if (now[level].size() != was[level].size()) {
            said += "level " + std::to_string(level) + " has " + std::to_string(now[level].size()) +
                    " vertices where it had " + std::to_string(was[level].size()) + "; ";
            continue;
        }
        size_t first = 0, differ = 0;
        for (size_t v = 0; v < now[level].size(); ++v)
            if (std::memcmp(&now[level][v], &was[level][v], sizeof(General::Vector)) != 0 && differ++ == 0)
                first = v;
        if (!differ)
            continue;
        const General::Vector &a = now[level][first], &b = was[level][first];
        said += QStringLiteral("level %1: %2 of %3 vertices differ, the first %4 at (%5, %6, %7) where it was "
                               "(%8, %9, %10); ")
                    .arg(level)
                    .arg(differ)
                    .arg(now[level].size())
                    .arg(first)
                    .arg(double(a.x), 0, 'g', 9)
                    .arg(double(a.y), 0, 'g', 9)
                    .arg(double(a.z), 0, 'g', 9)
                    .arg(double(b.x), 0, 'g', 9)
                    .arg(double(b.y), 0, 'g', 9)
                    .arg(double(b.z), 0, 'g', 9)
                    .toStdString();
    }
    return said;
}

// How far apart two sets of shapes lie, level by level, or a huge distance when their sizes
// differ. A level that went to the hard drive and back may hold its vertices in another
// order, so each position is matched with the nearest one of the other level, both ways.
inline float Farthest(const Shapes &a, const Shapes &b)
{
    if (a.size() != b.size())
        return 1e30f;
    const auto oneWay = [](const std::vector<General::Vector> &from, const std::vector<General::Vector> &to) {
        float farthest = 0;
        for (const General::Vector &p : from) {
            float nearest = 1e30f;
            for (const General::Vector &q : to)
                nearest = std::min(nearest, (p - q).Length());
            farthest = std::max(farthest, nearest);
        }
        return farthest;
    };
    float farthest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return 1e30f;
        farthest = std::max({farthest, oneWay(a[i], b[i]), oneWay(b[i], a[i])});
    }
    return farthest;
}

// What a person sees of each level: the shown faces, the selected ones among them, their
// centres, and the mask on their corners; and the object's layers.
struct ShownLevels {
    std::vector<unsigned> shown, selected;
    std::vector<double> mask;
    Shapes centres;
    int layers = 0;
};

inline ShownLevels ShownOf(const Object &object)
{
    ShownLevels state;
    for (const SubdivLevel *level = &object; level; level = level->m_pNext) {
        unsigned shown = 0, selected = 0;
        double mask = 0;
        std::vector<General::Vector> centres;
        for (unsigned f = 0; f < level->m_iFaceCount; ++f) {
            if (!level->IsFaceVisible(f))
                continue;
            ++shown;
            selected += level->IsFaceSelected(f);
            General::Vector centre(0, 0, 0);
            for (unsigned c = 0; c < level->Corners(); ++c) {
                centre = centre + level->CornerPosition(f, c) * (1.0f / float(level->Corners()));
                mask += level->m_pVertices[level->FaceVertexIndex(f, c)].m_cMask;
            }
            centres.push_back(centre);
        }
        state.shown.push_back(shown);
        state.selected.push_back(selected);
        state.mask.push_back(mask);
        state.centres.push_back(centres);
    }
    for (const Layer3D *layer = object.m_pLayers; layer; layer = layer->m_pNext)
        ++state.layers;
    return state;
}

inline void ExpectSame(const ShownLevels &disk, const ShownLevels &memory)
{
    EXPECT_EQ(disk.shown, memory.shown) << "faces shown per level";
    EXPECT_EQ(disk.selected, memory.selected) << "selected faces per level";
    EXPECT_EQ(disk.mask, memory.mask) << "mask on the shown faces per level";
    EXPECT_EQ(disk.layers, memory.layers);
    EXPECT_LT(Farthest(disk.centres, memory.centres), 1e-5f) << "the shown faces lie elsewhere";
}

// What befalls the level files of an object on the hard drive.
enum class Damage { kMissing, kCutShort, kZeroed, kByteFlipped };

// Damages one level file as a temp cleaner, a full drive or a failing disk would; true when
// the file changed. A byte is flipped only in vertex files, whose records are taken as read.
inline bool DamageFile(const QString &path, LevelSwapFiles::Kind kind, Damage damage)
{
    const qint64 size = QFileInfo(path).size();
    if (!QFileInfo::exists(path) || (damage != Damage::kMissing && size < 2))
        return false;
    QFile file(path);
    switch (damage) {
    case Damage::kMissing:
        return QFile::remove(path);
    case Damage::kCutShort:
        return file.resize(size / 2);
    case Damage::kZeroed:
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray(size, '\0')) == size;
    case Damage::kByteFlipped: {
        if (kind != LevelSwapFiles::kVertices || !file.open(QIODevice::ReadWrite) || !file.seek(size / 2))
            return false;
        char byte = 0;
        return file.getChar(&byte) && file.seek(size / 2) && file.putChar(char(byte ^ 0x5A));
    }
    }
    return false;
}

// Damages every level file of the object; true when one changed.
inline bool DamageLevelFiles(Object &object, Damage damage)
{
    bool damaged = false;
    for (SubdivLevel *level = &object; level; level = level->m_pNext)
        for (int kind = 0; kind < LevelSwapFiles::kKindCount && !level->m_sSwapBase.isEmpty(); ++kind)
            damaged = DamageFile(LevelSwapFiles::Path(level->m_sSwapBase, LevelSwapFiles::Kind(kind)),
                                 LevelSwapFiles::Kind(kind), damage) ||
                      damaged;
    return damaged;
}

class LevelsOnDiskTest : public LevelCommandsTest {
public:
    // Mesh > Move Levels Data, answered with OK.
    void MoveLevelsData()
    {
        Recorder().answers = {0};
        Menu("Mesh", "Move Levels Data");
        Recorder().answers.clear();
    }

    // Ctrl+S under the scene's name `file`.
    void Save(const QString &file)
    {
        Scene::GetCurrent()->m_sFileName = file;
        Key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFileInfo::exists(file));
    }

    // The scene file opened in place of the scene; its first object.
    Object *Open(const QString &file)
    {
        ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
        Interface::Redraw();
        return Scene::GetCurrent()->m_pObjects;
    }

    // The object's record as a save writes it.
    QByteArray Bytes(Object &object)
    {
        const QString file = File(QStringLiteral("object.bytes"));
        {
            Stream stream(file, true);
            EXPECT_TRUE(object.Serialize(stream) && stream.Flush());
        }
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // Each level of the first object with its levels in memory (moved back when on disk).
    Shapes ShapesInMemory()
    {
        Object &object = *Scene::GetCurrent()->m_pObjects;
        if (object.m_bLevelsOnDisk)
            MoveLevelsData();
        EXPECT_FALSE(object.m_bLevelsOnDisk);
        return LevelPositions(object);
    }

    QPoint At(float x, float y) const
    {
        return QPoint(m_grid.left() + int(x * float(m_grid.width())), m_grid.top() + int(y * float(m_grid.height())));
    }
    // A rectangle selection over fractions of the grid's box.
    void Rect(float ax, float ay, float bx, float by)
    {
        Rectangle(At(ax, ay), At(bx, by));
        MoveTo(At((ax + bx) / 2, (ay + by) / 2));
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { Key(key, modifiers); }
    QString StatusLine() const { return m_window->GetStatusMessage(); }
    // What the program logged since its window was built.
    static QString Logged() { return LogSince(0); }
};

}  // namespace apptest
