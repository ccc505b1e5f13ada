// A walk of commands through the running window over small grids: keys, menu entries, the
// Layers window's menu, the Object List's row menus and the base row's padlock,
// rectangles, strokes, level steps, deletes, undo and redo, with pointer moves over the mesh
// between them and a paint of the brush cursor after each. It starts from written sequences
// that make and destroy levels under the pointer, each a test of its own; then draws steps
// at random, weighted toward the commands that make and destroy levels, until
// TEVRIN_WALK_SECONDS have passed (60 by default). TEVRIN_WALK_SEED
// chooses the seed; TEVRIN_WALK_ROUND starts at that round of it (the rounds before are drawn,
// not taken); TEVRIN_WALK_TRACE prints each step as it goes, with the status line it left.
// After each step nothing the controller keeps may name a level or object the scene no longer
// holds, a locked object must hold what it held: its levels and faces, its vertices, masks and
// layers (unless the step was an undo, a redo, a new scene or an open), no internal
// check may have failed, every level in memory must count as frozen the faces whose freeze is
// set, the object information panels must show the active level, the
// highest level and the faces shown that the scene holds, and a saved scene must open again
// as it was saved (less the objects whose level files were lost, which the save offers to
// leave out). Exports go to a
// scratch folder; Stroke On Curve runs along a curve clicked across the grids. A failure, or
// a crash under the sanitizers, prints the steps so far.
#include "LevelsOnDiskTest.h"
#include "PickedExtent.h"

#include "app/dialogs/MapperDlg.h"
#include "app/window/Tevrin.h"
#include "gui/editors/PathSelector.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/outliner/OutlinerItem.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/ObjectInfo.h"
#include "gui/common/DragRunner.h"
#include "gui/common/ModalDialogs.h"
#include "interaction/Interface.h"
#include "mesh/levels/LevelSwapFiles.h"
#include "mesh/levels/TakenFaces.h"
#include "interaction/InteractionServices.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/LayerLevel.h"
#include "mesh/object/LevelsInMemory.h"
#include "mesh/object/Object.h"
#include "mesh/subdivision/LevelFaceBits.h"
#include "scene/Brush.h"
#include "scene/Scene.h"
#include "support/NeighbourLinks.h"
#include "viewport/view/SceneView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRIN_WALK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TEVRIN_WALK_ASAN 1
#endif
#ifdef TEVRIN_WALK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

enum class Kind {
    kMove, kRectangle, kStroke, kKey, kMenu, kNewScene, kSaveOpen, kExport, kCurveStroke, kTool, kNewLayer, kBake, kOpen,
    kLoseFiles, kPickSet, kAxis, kLayersMenu, kRowMenu, kBasePadlock
};

// The base meshes a walk starts from: flat quads (with or without texture coordinates),
// triangles, quads whose middle block is one many-sided polygon, and textured quads lifted
// onto half a sphere (its rim through the grid's corners).
enum class Base { kQuads, kQuadsWithUVs, kTriangles, kPolygon, kDome };

// One step; points are fractions of the first grid's box on the view (outside 0..1 is off it).
struct Step {
    Kind kind;
    float ax = 0, ay = 0, bx = 0, by = 0;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char *menu = nullptr;
    const char *entry = nullptr;
    int answer = -1;  // the answer to the question the step asks, when it asks one
    const char *name = "";
};

Step Move(float x, float y) { return {Kind::kMove, x, y, 0, 0, 0, {}, nullptr, nullptr, -1, "move"}; }
Step Rect(float ax, float ay, float bx, float by)
{
    return {Kind::kRectangle, ax, ay, bx, by, 0, {}, nullptr, nullptr, -1, "rectangle"};
}
Step Drag(float ax, float ay, float bx, float by)
{
    return {Kind::kStroke, ax, ay, bx, by, 0, {}, nullptr, nullptr, -1, "stroke"};
}
Step Key(const char *name, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Kind::kKey, 0, 0, 0, 0, key, modifiers, nullptr, nullptr, -1, name};
}
Step Menu(const char *menu, const char *entry, int answer = -1)
{
    return {Kind::kMenu, 0, 0, 0, 0, 0, {}, menu, entry, answer, entry};
}
Step NewScene() { return {Kind::kNewScene, 0, 0, 0, 0, 0, {}, nullptr, nullptr, 1, "new scene"}; }
Step SaveOpen() { return {Kind::kSaveOpen, 0, 0, 0, 0, 0, {}, nullptr, nullptr, 1, "save and open"}; }
// File > `entry` into the scratch folder, as a file of type `suffix`.
Step Export(const char *entry, const char *suffix)
{
    return {Kind::kExport, 0, 0, 0, 0, 0, {}, "File", entry, -1, suffix};
}
// Ctrl+C, four clicks from (ax, ay) to (bx, by), Return, then Shift+C and OK.
Step CurveStroke(float ax, float ay, float bx, float by)
{
    return {Kind::kCurveStroke, ax, ay, bx, by, 0, {}, nullptr, nullptr, -1, "stroke on curve"};
}

// The tool of that name picked as a tray pick does.
Step Tool(const char *name) { return {Kind::kTool, 0, 0, 0, 0, 0, {}, nullptr, name, -1, "tool"}; }
// The Layers window's New Layer.
Step NewLayer() { return {Kind::kNewLayer, 0, 0, 0, 0, 0, {}, nullptr, nullptr, -1, "new layer"}; }
// The Texture Baking window: low the first object's level 0, high the object, Start.
Step Bake() { return {Kind::kBake, 0, 0, 0, 0, 0, {}, nullptr, nullptr, -1, "bake own levels"}; }
// A scene from the test data opened in place of the walk's grids.
Step Open(const char *file) { return {Kind::kOpen, 0, 0, 0, 0, 0, {}, nullptr, file, 1, "open"}; }
// The level files of the first object whose levels wait on the drive, removed from the
// temporary folder as a temp cleaner or a disk fault would, or damaged in place (`key` holds
// the apptest::Damage).
Step LoseFiles(apptest::Damage damage = apptest::Damage::kMissing, const char *name = "lose level files")
{
    return {Kind::kLoseFiles, 0, 0, 0, 0, int(damage), {}, nullptr, nullptr, -1, name};
}

// Ctrl+D, then the two faces of the level shown on either side of the first grid's middle, in
// the row at `y` (a fraction of its box from the top), selected, and Ctrl+V.
Step Axis(float y) { return {Kind::kAxis, 0, y, 0, 0, 0, {}, nullptr, nullptr, -1, "axis from the row at"}; }

// A click on the last selection set's row in the Object List, which selects the set's faces.
Step PickSet() { return {Kind::kPickSet, 0, 0, 0, 0, 0, {}, nullptr, nullptr, -1, "pick the set's row"}; }

// The Layers window's row at `row` picked (the base row first, then the layers), and the entry
// of its menu at `entry` run (both fractions of the rows and of the entries offered).
Step LayersMenu(float row = 0, float entry = 0)
{
    return {Kind::kLayersMenu, row, entry, 0, 0, 0, {}, nullptr, nullptr, -1, "layers menu"};
}
// A right click on the Object List's row at `row` (of the meshes, their levels and layers, and
// the selection sets) and the entry of the menu it opens at `entry`, chosen as a person does.
Step RowMenu(float row = 0, float entry = 0)
{
    return {Kind::kRowMenu, row, entry, 0, 0, 0, {}, nullptr, nullptr, -1, "row menu"};
}
// A click on the padlock of the Layers window's base row.
Step BasePadlock() { return {Kind::kBasePadlock, 0, 0, 0, 0, 0, {}, nullptr, nullptr, -1, "base row's padlock"}; }

const Step kFaces = Key("V", Qt::Key_V);
const Step kSubdivide = Key("Shift+D", Qt::Key_D, Qt::ShiftModifier);
const Step kDelete = Key("Delete", Qt::Key_Delete);
const Step kUndo = Key("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier);
const Step kRedo = Key("Shift+Z", Qt::Key_Z, Qt::ShiftModifier);
const Step kLevelUp = Key("PgUp", Qt::Key_PageUp);
const Step kLevelDown = Key("PgDown", Qt::Key_PageDown);
const Step kLeftHalf = Rect(-0.1f, -0.1f, 0.5f, 1.1f);
const Step kAll = Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier);
const Step kDeselect = Key("Ctrl+D", Qt::Key_D, Qt::ControlModifier);
const Step kToDisk = Menu("Mesh", "Move Levels Data", 0);
const Step kExportSelection = Export("Export Selection", "obj");
const Step kExportLevels = Export("Export Levels", "bio");

// Sequences that destroy levels under the pointer, each on a fresh 16 x 16 grid.
const std::vector<std::vector<Step>> kWritten = {
    // The faces a partial subdivision made, deleted with the pointer on them.
    {kFaces, kLeftHalf, kSubdivide, kLeftHalf, Move(0.25f, 0.5f), kDelete, Move(0.27f, 0.52f), kUndo, kRedo},
    // The partial level deleted from the menu with the pointer on it, then undo and redo.
    {kFaces, kLeftHalf, kSubdivide, Move(0.25f, 0.5f), Menu("Mesh", "Delete Highest Level"), Move(0.26f, 0.5f),
     kUndo, kRedo},
    // Level down, a delete on the coarse level under the parked faces, back up.
    {kFaces, kLeftHalf, kSubdivide, kLevelDown, Rect(-0.1f, -0.1f, 0.3f, 1.1f), Move(0.1f, 0.5f), kDelete,
     kLevelUp, Move(0.2f, 0.5f), kDelete, kUndo},
    // The partial level's faces removed, stepped down and up, restored.
    {kFaces, kLeftHalf, kSubdivide, kLeftHalf, Move(0.25f, 0.5f), Menu("Edit", "Remove Selected"),
     Move(0.25f, 0.55f), kLevelDown, kLevelUp, Menu("Edit", "Unremove All"), kDelete},
    // A whole subdivision moved to disk and back, stepped, deleted.
    {kFaces, Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier), kSubdivide, Move(0.5f, 0.5f),
     Menu("Mesh", "Move Levels Data", 0), kLevelDown, kLevelUp, Menu("Mesh", "Move Levels Data", 0), kLeftHalf,
     kDelete, Menu("Mesh", "Delete Highest Level")},
    // Hidden faces of a partial level removed.
    {kFaces, kLeftHalf, kSubdivide, Rect(-0.1f, -0.1f, 0.3f, 1.1f), Key("H", Qt::Key_H), Move(0.1f, 0.5f),
     Menu("Edit", "Remove Hidden"), kUndo, Key("U", Qt::Key_U), kDelete},
    // A stroke, then the whole object deleted and brought back.
    {Key("1", Qt::Key_1), Drag(0.3f, 0.5f, 0.7f, 0.5f), Move(0.5f, 0.5f), kFaces,
     Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier), kDelete, kUndo, Move(0.5f, 0.5f), kRedo, kUndo},
    // A new scene and an open with the pointer over a partial level.
    {kFaces, kLeftHalf, kSubdivide, Move(0.25f, 0.5f), SaveOpen(), Move(0.25f, 0.55f), NewScene(),
     Move(0.25f, 0.5f)},
    // A sculpted level moved to disk, saved and opened again.
    {kFaces, kAll, kSubdivide, Key("1", Qt::Key_1), Drag(0.3f, 0.4f, 0.7f, 0.4f), Drag(0.3f, 0.6f, 0.7f, 0.6f),
     kToDisk, SaveOpen(), kToDisk, kExportLevels, kExportSelection},
    // Deletes before and after the levels went to disk, then a subdivision under the pointer.
    {kFaces, Rect(-0.1f, -0.1f, 0.5f, 0.5f), Rect(0.1f, 0.1f, 0.3f, 0.3f), Move(0.2f, 0.2f), kDelete, kToDisk,
     kFaces, Rect(0.6f, 0.6f, 0.75f, 0.75f), Move(0.7f, 0.7f), kDelete, kFaces, Rect(-0.1f, -0.1f, 0.9f, 0.9f),
     Move(0.5f, 0.5f), kSubdivide, kUndo, kToDisk},
    // A reopened scene subdivided, its levels moved to disk and back.
    {SaveOpen(), kFaces, kAll, kSubdivide, kToDisk, kToDisk, kLevelDown, kLevelUp},
    // Every face selected straight after a partial subdivision, exported; a grid without
    // texture coordinates exported in part.
    {kFaces, kAll, kSubdivide, kDeselect, kLeftHalf, kSubdivide, kAll, kExportSelection, kDeselect,
     Rect(-0.1f, -0.1f, 0.5f, 0.5f), kExportSelection, kExportLevels},
    // Deletes on a subdivided grid, then a subdivision of what is left.
    {kFaces, kAll, kSubdivide, Rect(-0.1f, -0.1f, 0.3f, 1.1f), Move(0.1f, 0.5f), kDelete, kAll, kSubdivide, kUndo,
     kUndo, Rect(0.6f, -0.1f, 1.1f, 0.4f), Move(0.8f, 0.2f), kDelete, kAll, kSubdivide},
    // Every face removed, saved and opened, brought back and saved again.
    {kFaces, kAll, Menu("Edit", "Remove Selected"), SaveOpen(), Menu("Edit", "Unremove All"), SaveOpen(), kAll,
     kSubdivide},
    // Flatten along a curve clicked from the first grid across the second.
    {Key("7", Qt::Key_7), CurveStroke(0.2f, 0.5f, 1.8f, 0.5f), kUndo, Key("2", Qt::Key_2),
     CurveStroke(0.3f, 0.3f, 1.6f, 0.7f)},
    // The middle level's hidden faces removed under a sculpted finer level, stepped down.
    {kFaces, kAll, kSubdivide, kAll, kSubdivide, Menu("Edit", "Remove Hidden"), Tool("Soft"),
     Drag(0.2f, 0.5f, 0.8f, 0.5f), kAll, kLevelDown, kUndo, Menu("Edit", "Unremove All"), kLevelDown},
    // Frozen faces deleted, the delete undone and done again, saved.
    {kFaces, Rect(0.02f, 0.02f, 0.5f, 0.98f), Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), Move(0.25f, 0.5f),
     kDelete, kUndo, kRedo, SaveOpen()},
    // A topological axis from the two middle faces of a row, then a delete of the top row, its
    // undo and redo, the axis set again, and a subdivision that derives the finer level's pairs
    // from it; a delete that leaves the halves unlike.
    {kFaces, Rect(0.44f, 0.44f, 0.56f, 0.5f), Menu("Mesh", "Set Topological Axis"),
     Rect(-0.1f, -0.1f, 0.99f, 0.05f), kDelete, kUndo, kRedo, Rect(0.44f, 0.565f, 0.56f, 0.625f),
     Menu("Mesh", "Set Topological Axis"), kAll, kSubdivide, kLevelDown, Rect(0.8f, 0.8f, 1.1f, 1.1f), kDelete,
     kUndo, SaveOpen()},
    // The axis set, a subdivision, a delete of the two middle faces of a row that takes the
    // axis, the way down, the axis set again and a stroke with the tangent mirror; saved and
    // opened.
    {Axis(0.98f), kDeselect, kFaces, kLeftHalf, kSubdivide, kDeselect, Axis(0.28f), kDelete,
     Key("U", Qt::Key_U), kAll, kSubdivide, kDeselect, kLevelDown, Axis(0.98f), Key("Alt+T", Qt::Key_T, Qt::AltModifier),
     Tool("Soft"), Drag(0.6f, 0.3f, 0.9f, 0.3f), SaveOpen(), Axis(0.98f)},
    // A whole row deleted (the grid cut in two), the axis set on the lower piece, strokes with
    // the tangent mirror over both pieces, undone and done again; saved and opened.
    {kFaces, Rect(-0.1f, 0.245f, 1.1f, 0.318f), kDelete, Axis(0.98f), Key("Alt+T", Qt::Key_T, Qt::AltModifier),
     Tool("Soft"), Drag(0.6f, 0.9f, 0.9f, 0.9f), Drag(0.6f, 0.1f, 0.9f, 0.1f), kUndo, kRedo, SaveOpen(), kAll,
     kSubdivide, Drag(0.6f, 0.1f, 0.9f, 0.1f), Axis(0.1f)},
};

// Sequences from scenes a person saved and could not open again, or that changed when saved
// with the levels on the hard drive, each on its own base.
struct Opener {
    Base base;
    std::vector<Step> steps;
    int objects = 1;
    int cells = 16;  // the grids' faces along each side
};
const Step kUpperLeft = Rect(-0.1f, -0.1f, 0.5f, 0.5f);
const std::vector<Opener> kOpeners = {
    // Partial levels with deletes: a subdivision under the grid's upper middle, the faces it
    // hid removed, saved and opened.
    {Base::kQuads,
     {Open("scenes/partial-levels-with-deletes.tev"), Move(0.5f, 0.2f), kSubdivide, Move(0.5f, 0.25f),
      Menu("Edit", "Remove Hidden"), SaveOpen(), kSubdivide, SaveOpen()}},
    // Faces removed and hidden on a subdivided grid, the levels moved to the hard drive and saved.
    {Base::kQuads,
     {kFaces, kAll, kSubdivide, kDeselect, kUpperLeft, Menu("Edit", "Remove Selected"), kToDisk, SaveOpen(),
      Rect(0.6f, 0.6f, 1.1f, 1.1f), Key("H", Qt::Key_H), Menu("Edit", "Remove Hidden"), SaveOpen(), kToDisk,
      SaveOpen()}},
    // A layer's masks and erasures around steps, undo and redo, with levels on the hard drive.
    {Base::kQuads,
     {kToDisk, SaveOpen(), kFaces, Rect(-0.1f, -0.1f, 0.9f, 0.9f), kSubdivide, Rect(0.1f, 0.1f, 0.3f, 0.3f),
      Move(0.2f, 0.2f), kDelete, Tool("Freeze"), Drag(0.3f, 0.5f, 0.7f, 0.5f), kLevelDown,
      Menu("Mesh", "Delete Highest Level"), NewLayer(), Tool("Mask"), Drag(0.2f, 0.4f, 0.8f, 0.4f),
      Drag(0.2f, 0.6f, 0.8f, 0.6f), Tool("Erase"), Drag(0.2f, 0.5f, 0.8f, 0.5f), kUndo, kRedo,
      CurveStroke(0.2f, 0.3f, 0.8f, 0.7f), Menu("Mesh", "Delete Highest Level"), SaveOpen(), kToDisk, SaveOpen()}},
    // A selection set made after a partial subdivision, baked, saved with its levels on the drive.
    {Base::kQuadsWithUVs,
     {kFaces, kAll, kSubdivide, kDeselect, kLeftHalf, kSubdivide, Key("1", Qt::Key_1), Drag(0.1f, 0.4f, 0.4f, 0.4f),
      kAll, Menu("Create", "Selection Set"), Bake(), kToDisk, Bake(), SaveOpen(), kAll, kExportSelection}},
    // Deletes on a polygon base and its finer level.
    {Base::kPolygon,
     {kFaces, kAll, kSubdivide, Rect(0.42f, 0.42f, 0.58f, 0.58f), Move(0.5f, 0.5f), kDelete, SaveOpen(), kUndo,
      kLevelDown, Rect(0.45f, 0.45f, 0.55f, 0.55f), kDelete, kAll, kSubdivide, kToDisk, SaveOpen()}},
    // A delete that empties the finer level, then every level exported.
    {Base::kQuads,
     {kFaces, kUpperLeft, kSubdivide, kUpperLeft, Move(0.25f, 0.25f), kDelete, kAll, kExportLevels, SaveOpen()}},
    // A triangle base subdivided in part, moved to the drive, saved, sculpted, saved.
    {Base::kTriangles,
     {kFaces, kLeftHalf, kSubdivide, kAll, kSubdivide, kToDisk, SaveOpen(), Key("1", Qt::Key_1),
      Drag(0.3f, 0.5f, 0.7f, 0.5f), SaveOpen(), kToDisk, kLevelDown, SaveOpen()}},
    // A scene whose layer the open mends: every face exported, a step down and up, exported
    // again, a stroke, saved.
    {Base::kQuads,
     {Open("scenes/refused-layer-order.tev"), kAll, kExportSelection, kLevelDown, kLevelUp, kAll, kExportSelection,
      Tool("Soft"), Drag(0.3f, 0.5f, 0.7f, 0.5f), SaveOpen()}},
    // The first grid's levels on the drive lose their files: a stroke on the second grid, an
    // export, undo, the rest saved and opened, a new scene.
    {Base::kQuads,
     {kFaces, kLeftHalf, kSubdivide, kToDisk, LoseFiles(), Key("1", Qt::Key_1), Drag(1.4f, 0.5f, 2.0f, 0.5f),
      kExportSelection, kUndo, SaveOpen(), Drag(0.3f, 0.5f, 0.7f, 0.5f), NewScene()},
     2},
    // The same with the files damaged in place: cut short, zeroed, one byte changed. The rest
    // is worked on, exported and saved, and the save opens as it was saved.
    {Base::kQuads,
     {kFaces, kLeftHalf, kSubdivide, kToDisk, LoseFiles(apptest::Damage::kCutShort, "cut level files short"),
      Key("1", Qt::Key_1), Drag(1.4f, 0.5f, 2.0f, 0.5f), kAll, kExportSelection, kDelete, kUndo, SaveOpen()},
     2},
    {Base::kQuads,
     {kFaces, kLeftHalf, kSubdivide, kToDisk, LoseFiles(apptest::Damage::kZeroed, "zero level files"),
      Key("1", Qt::Key_1), Drag(1.4f, 0.5f, 2.0f, 0.5f), kAll, kExportSelection, SaveOpen(),
      Menu("Mesh", "Move Levels Data", 0), SaveOpen()},
     2},
    // Two textured grids: subdivided whole, stepped down, a part subdivided again, base faces
    // under it deleted (from the menu, or with the key, undone and done again), a step down,
    // freeze, a stroke, a step up, the selection grown, another delete, then a subdivision of
    // what is shown.
    {Base::kQuadsWithUVs,
     {kFaces, Menu("Mesh", "Subdivide Selection"), kLevelDown, kSubdivide, Rect(0.1f, 0.1f, 0.6f, 0.6f),
      Menu("Edit", "Delete Selected"), kSubdivide, Menu("Mesh", "Step Level Down"),
      Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), kAll, Drag(0.2f, 0.5f, 0.8f, 0.5f), kLevelUp,
      Key("Shift+S", Qt::Key_S, Qt::ShiftModifier), kDelete, kFaces, kFaces, Menu("Mesh", "Subdivide Selection"),
      SaveOpen()},
     2, 8},
    {Base::kQuadsWithUVs,
     {kFaces, Menu("Mesh", "Subdivide Selection"), kLevelDown, kSubdivide, Rect(0.1f, 0.1f, 0.6f, 0.6f), kDelete,
      kUndo, kRedo, kSubdivide, Menu("Mesh", "Step Level Down"), Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), kAll,
      Drag(0.2f, 0.5f, 0.8f, 0.5f), kLevelUp, Key("Shift+S", Qt::Key_S, Qt::ShiftModifier), kDelete, kUndo, kRedo,
      kFaces, kFaces, Menu("Mesh", "Subdivide Selection"), SaveOpen()},
     2, 8},
    // The same faces chosen by Ctrl+A, or by a selection set picked from the Object List, each
    // delete undone and done again; the same on half a sphere, and on a part of a part.
    {Base::kQuadsWithUVs,
     {kFaces, Menu("Mesh", "Subdivide Selection"), kLevelDown, kSubdivide, kAll, Menu("Edit", "Delete Selected"),
      kUndo, kRedo, kSubdivide, Menu("Mesh", "Step Level Down"), Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), kAll,
      Drag(0.2f, 0.5f, 0.8f, 0.5f), kLevelUp, kAll, kDelete, kUndo, kFaces, kFaces,
      Menu("Mesh", "Subdivide Selection"), SaveOpen()},
     2, 8},
    {Base::kQuadsWithUVs,
     {kFaces, Menu("Mesh", "Subdivide Selection"), kLevelDown, kSubdivide, Rect(0.1f, 0.1f, 0.6f, 0.6f),
      Menu("Create", "Selection Set"), kDeselect, PickSet(), Menu("Edit", "Delete Selected"), kUndo, kRedo,
      kSubdivide, Menu("Mesh", "Step Level Down"), PickSet(), Key("Shift+S", Qt::Key_S, Qt::ShiftModifier), kDelete,
      kUndo, kFaces, kFaces, Menu("Mesh", "Subdivide Selection"), SaveOpen(), PickSet(), kDelete, SaveOpen()},
     2, 8},
    {Base::kDome,
     {kFaces, Menu("Mesh", "Subdivide Selection"), kLevelDown, kSubdivide, Rect(0.1f, 0.1f, 0.6f, 0.6f),
      Menu("Edit", "Delete Selected"), kUndo, kRedo, kSubdivide, Menu("Mesh", "Step Level Down"),
      Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), kAll, Drag(0.2f, 0.5f, 0.8f, 0.5f), kLevelUp,
      Key("Shift+S", Qt::Key_S, Qt::ShiftModifier), kDelete, kFaces, kFaces, Menu("Mesh", "Subdivide Selection"),
      SaveOpen()},
     2, 8},
    {Base::kQuadsWithUVs,
     {kFaces, kLeftHalf, kSubdivide, Rect(-0.1f, -0.1f, 0.3f, 0.5f), kSubdivide, Rect(0.1f, 0.1f, 0.6f, 0.6f),
      Menu("Edit", "Delete Selected"), kUndo, kRedo, kSubdivide, Menu("Mesh", "Step Level Down"),
      Key("Shift+M", Qt::Key_M, Qt::ShiftModifier), kAll, Drag(0.2f, 0.5f, 0.8f, 0.5f), kLevelUp,
      Key("Shift+S", Qt::Key_S, Qt::ShiftModifier), kDelete, kUndo, kRedo, kFaces, kFaces,
      Menu("Mesh", "Subdivide Selection"), SaveOpen(), kLevelDown, kLevelDown, SaveOpen()},
     2, 8},
    {Base::kQuads,
     {kFaces, kLeftHalf, kSubdivide, kToDisk, LoseFiles(apptest::Damage::kByteFlipped, "flip a byte of level files"),
      Key("1", Qt::Key_1), Drag(1.4f, 0.5f, 2.0f, 0.5f), kAll, kDelete, SaveOpen(), kLevelDown, SaveOpen()},
     2},
};

struct Weighted {
    int weight;
    Step step;  // points drawn anew each time
};

// Weighted toward what makes and destroys levels.
const std::vector<Weighted> kRandom = {
    {12, Move(0, 0)},
    {10, Rect(0, 0, 0, 0)},
    {4, Drag(0, 0, 0, 0)},
    {3, kFaces},
    {1, Key("1", Qt::Key_1)},
    {1, Key("2", Qt::Key_2)},
    {8, kSubdivide},
    {5, kLevelUp},
    {5, kLevelDown},
    {8, kDelete},
    {5, kUndo},
    {4, kRedo},
    {2, Key("Ctrl+A", Qt::Key_A, Qt::ControlModifier)},
    {2, Key("Ctrl+D", Qt::Key_D, Qt::ControlModifier)},
    {1, Key("Ctrl+Shift+I", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier)},
    {2, Key("H", Qt::Key_H)},
    {2, Key("U", Qt::Key_U)},
    {1, Key("Shift+S", Qt::Key_S, Qt::ShiftModifier)},
    {1, Key("Shift+A", Qt::Key_A, Qt::ShiftModifier)},
    {1, Key("Shift+M", Qt::Key_M, Qt::ShiftModifier)},
    {1, Key("Ctrl+]", Qt::Key_BracketRight, Qt::ControlModifier)},
    {4, Menu("Edit", "Remove Selected")},
    {2, Menu("Edit", "Unremove All")},
    {1, Menu("Edit", "Unremove Selected")},
    {2, Menu("Edit", "Remove Hidden")},
    {2, Menu("Edit", "Delete Selected")},
    {6, Menu("Mesh", "Delete Highest Level")},
    {2, Menu("Mesh", "Subdivide Selection")},
    {1, Menu("Mesh", "Step Level Down")},
    {1, Menu("Mesh", "Step Level Up")},
    {2, Menu("Mesh", "Move Levels Data", 0)},
    // A lock must hold against every command above; unlocked as often as locked, so that the
    // walk spends most of its steps on objects the commands may change.
    {1, Key("Shift+F", Qt::Key_F, Qt::ShiftModifier)},
    {1, Menu("Edit", "Invert Locked")},
    {2, LayersMenu()},
    {2, RowMenu()},
    {1, BasePadlock()},
    {2, Key("Ctrl+Shift+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier)},
    {1, NewScene()},
    {2, SaveOpen()},
    {1, kExportSelection},
    {1, kExportLevels},
    {1, CurveStroke(0, 0, 0, 0)},
    {2, Tool("Mask")},
    {1, Tool("Erase")},
    {1, Tool("Freeze")},
    {1, Tool("Soft B")},
    {1, NewLayer()},
    {1, Menu("Create", "Selection Set")},
    {1, Menu("Mesh", "Set Topological Axis")},
    {3, Axis(0)},
    {1, Key("Alt+T", Qt::Key_T, Qt::AltModifier)},
    {1, Bake()},
    {1, LoseFiles()},
};

// A flat grid of n x n cells, two units wide, `shift` to the right, with texture coordinates
// across it: quads, each quad halved into triangles, or quads whose middle block of
// (n / 4) x (n / 4) cells (at least 2 x 2) is one polygon, or quads lifted onto a sphere.
void WriteBase(const QString &file, int n, float shift, Base base)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = (float(i) / float(n) - 0.5f) * 2.0f, y = (float(j) / float(n) - 0.5f) * 2.0f;
            const float z = base == Base::kDome ? std::sqrt(std::max(0.0f, 2.0f - x * x - y * y)) : 0.0f;
            text << "v " << x + shift << ' ' << y << ' ' << z << '\n';
            text << "vt " << float(i) / float(n) << ' ' << float(j) / float(n) << '\n';
        }
    const auto at = [n](int i, int j) { return j * (n + 1) + i + 1; };
    const auto face = [&](const std::vector<int> &corners) {
        text << 'f';
        for (const int c : corners)
            text << ' ' << c << '/' << c;
        text << '\n';
    };
    const int side = std::max(2, n / 4), low = (n - side) / 2, high = low + side;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (base == Base::kPolygon && i >= low && i < high && j >= low && j < high)
                continue;
            if (base == Base::kTriangles) {
                face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            } else {
                face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    if (base == Base::kPolygon) {
        std::vector<int> ring;
        for (int i = low; i < high; ++i)
            ring.push_back(at(i, low));
        for (int j = low; j < high; ++j)
            ring.push_back(at(high, j));
        for (int i = high; i > low; --i)
            ring.push_back(at(i, high));
        for (int j = high; j > low; --j)
            ring.push_back(at(low, j));
        face(ring);
    }
}

// The walk's answers: file names in the scratch folder, OK in every window it opens
// (the stamps of Stroke On Curve among them).
class WalkModals : public GUI::ModalDialogs {
public:
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &filter,
                            QString &chosenFilter) override
    {
        chosenFilter = filter;
        return save;
    }
    // A name for a selection set, layer or the like: the one proposed.
    bool GetText(QWidget *, const QString &, const QString &, QString &) override { return true; }
    // Nothing else the walk does should wait on a person: a window it did not expect is closed.
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int AskQuestion(QWidget *, const QString &, const QString &, const QStringList &, int, int escape) override
    {
        return escape;
    }
    QAction *ExecMenu(QMenu &, const QPoint &) override { return nullptr; }
    bool Run(QDialog &dialog) override
    {
        if (auto *count = dialog.findChild<QLineEdit *>(); count && dialog.windowTitle().contains("Curve"))
            count->setText(QStringLiteral("12"));
        if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("OK")))
            ok->click();
        else
            dialog.accept();
        return dialog.result() == QDialog::Accepted;
    }
    QString save;
};

std::string Describe(const Step &step)
{
    char text[160];
    switch (step.kind) {
    case Kind::kMove:
        std::snprintf(text, sizeof text, "move %.2f %.2f", double(step.ax), double(step.ay));
        break;
    case Kind::kAxis:
        std::snprintf(text, sizeof text, "%s %.2f", step.name, double(step.ay));
        break;
    case Kind::kLayersMenu:
    case Kind::kRowMenu:
        std::snprintf(text, sizeof text, "%s, row %.2f, entry %.2f", step.name, double(step.ax), double(step.ay));
        break;
    case Kind::kRectangle:
    case Kind::kStroke:
        std::snprintf(text, sizeof text, "%s %.2f %.2f to %.2f %.2f", step.name, double(step.ax), double(step.ay),
                      double(step.bx), double(step.by));
        break;
    case Kind::kMenu:
        std::snprintf(text, sizeof text, "%s > %s", step.menu, step.entry);
        break;
    case Kind::kExport:
        std::snprintf(text, sizeof text, "%s > %s (.%s)", step.menu, step.entry, step.name);
        break;
    case Kind::kCurveStroke:
        std::snprintf(text, sizeof text, "%s %.2f %.2f to %.2f %.2f", step.name, double(step.ax), double(step.ay),
                      double(step.bx), double(step.by));
        break;
    case Kind::kTool:
        std::snprintf(text, sizeof text, "%s %s", step.name, step.entry);
        break;
    default:
        std::snprintf(text, sizeof text, "%s", step.name);
        break;
    }
    return text;
}

// The steps taken so far, for the report of a failure or a crash.
std::string &Trail()
{
    static std::string trail;
    return trail;
}

#ifdef TEVRIN_WALK_ASAN
void PrintTrail() { std::fprintf(stderr, "\nCommand walk, steps up to the crash:\n%s\n", Trail().c_str()); }
#endif

// A drag a step starts (a rectangle begun off the view, over a tab of the view's panel)
// is dropped nowhere at once: Qt's own drag loop would wait for a person's mouse.
class DropNowhere : public GUI::DragRunner {
public:
    Qt::DropAction Exec(QDrag &, Qt::DropActions, Qt::DropAction) override { return Qt::IgnoreAction; }
};

class CommandWalkTest : public apptest::LevelCommandsTest {
protected:
    void SetUp() override
    {
        LevelCommandsTest::SetUp();
        UseModals(m_modals);
        GUI::DragRunner::Install(&m_drags);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("exports")));
#ifdef TEVRIN_WALK_ASAN
        __sanitizer_set_death_callback(PrintTrail);
#endif
    }
    void TearDown() override
    {
#ifdef TEVRIN_WALK_ASAN
        __sanitizer_set_death_callback(nullptr);
#endif
        LevelCommandsTest::TearDown();
        GUI::DragRunner::Install(nullptr);
    }

    QPoint At(float x, float y) const
    {
        return QPoint(m_grid.left() + int(x * float(m_grid.width())), m_grid.top() + int(y * float(m_grid.height())));
    }

    // A fresh scene with grids of n x n faces on that base.
    void Fresh(int objects, int n, Base base = Base::kQuads)
    {
        Recorder().answers = {1};
        LevelCommandsTest::Key(Qt::Key_N, Qt::ControlModifier);
        for (int i = 0; i < objects; ++i) {
            const QString file = File(QStringLiteral("walk%1.obj").arg(i));
            if (base == Base::kQuads)
                apptest::WriteGrid(file, n, 2.5f * float(i));
            else
                WriteBase(file, n, 2.5f * float(i), base);
            apptest::ConsoleLines([&] { Controller().OpenFile(true, file, 0); });
        }
        Recorder().Clear();
        FindGrid();
    }

    // On the first grid's level shown, two shown faces that share an edge, their centres
    // mirrored across x = 0, in the row nearest `y`, selected; none on a level without them.
    void SelectMirroredPair(float y)
    {
        Object *first = Scene::GetCurrent() ? Scene::GetCurrent()->m_pObjects : nullptr;
        SubdivLevel *level = first && first->m_pActiveLevel ? first->m_pActiveLevel : first;
        if (!level || level->m_aGenericFaces.HasItems() || !level->m_iFaceCount)
            return;
        const unsigned k = level->Corners();
        std::vector<General::Vector> centres(level->m_iFaceCount, General::Vector(0, 0, 0));
        for (unsigned f = 0; f < level->m_iFaceCount; ++f)
            for (unsigned c = 0; c < k; ++c)
                centres[f] = centres[f] + level->CornerPosition(f, c) * (1.0f / float(k));
        std::optional<std::pair<unsigned, unsigned>> best;
        level->WithFaces([&](auto &records) {
            for (unsigned f = 0; f < level->m_iFaceCount && f < records.GetItemCount(); ++f)
                for (unsigned s = 0; s < k; ++s) {
                    const int32_t w = records[f].m_iAdjacent[s];
                    const unsigned g = w >= 0 ? unsigned(w) / k : level->m_iFaceCount;
                    if (g >= level->m_iFaceCount || !level->IsFaceVisible(f) || !level->IsFaceVisible(g))
                        continue;
                    const General::Vector a = centres[f], b = centres[g];
                    if (a.x >= -1e-4f || std::fabs(a.x + b.x) > 1e-4f || std::fabs(a.y - b.y) > 1e-4f)
                        continue;
                    if (!best || std::fabs(a.y - y) < std::fabs(centres[best->first].y - y))
                        best = std::pair(f, g);
                }
        });
        if (!best)
            return;
        level->WithFaces([&](auto &records) {
            LevelBits::SetSelected(records[best->first], true);
            LevelBits::SetSelected(records[best->second], true);
        });
        level->RecountMarks();
    }

    // The first grid's box, by the program's own pick; empty when none is in view.
    void FindGrid()
    {
        Scene *scene = Scene::GetCurrent();
        Object *first = scene ? scene->m_pObjects : nullptr;
        const QRect view = View().rect();
        const QRect box = first ? apptest::PickedExtent(view, 8, [&](int x, int y) {
            return InteractionHost().Pick(float(x), float(y)).object == first;
        })
                                : QRect();
        m_grid = box.width() > 1 ? box : View().rect();
        Controller().m_cHit = PickHit();
        Controller().m_cPicker.Clear();
    }

    // What a lock keeps of an object, part by part: the faces each level holds of its whole,
    // whether some were removed, the active level and where the levels live; each level's
    // vertices and masks; each layer's name, strength, level and records.
    struct LockedRecord {
        std::string name;
        std::map<std::string, std::string> parts;
    };
    static std::map<const Object *, LockedRecord> LockedRecords()
    {
        // A digest of bytes, enough to tell a change.
        const auto digest = [](const void *bytes, size_t size, uint64_t hash = 14695981039346656037ull) {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const unsigned char *>(bytes)[i]) * 1099511628211ull;
            return hash;
        };
        std::map<const Object *, LockedRecord> records;
        for (const Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject) {
            if (!object->m_bLocked)
                continue;
            LockedRecord &record = records[object];
            record.name = object->GetObjectName().toStdString();
            std::string &shape = record.parts["faces and levels"];
            for (int i = 0; i < object->LevelCount(); ++i) {
                const SubdivLevel *level = object->GetLevel(i);
                shape += std::to_string(level->m_iFaceCount) + "/" + std::to_string(level->m_iTotalFaceCount) +
                         (level->m_bFacesRemoved ? " removed; " : "; ");
                uint64_t positions = 14695981039346656037ull, masks = positions;
                for (unsigned v = 0; v < level->m_iVertexCount; ++v) {
                    positions = digest(&level->m_pVertices[v].m_vPosition, sizeof(General::Vector), positions);
                    masks = digest(&level->m_pVertices[v].m_cMask, 1, masks);
                }
                const std::string at = "level " + std::to_string(i);
                record.parts[at + " vertices"] = std::to_string(level->m_iVertexCount) + ":" + std::to_string(positions);
                record.parts[at + " masks"] = std::to_string(masks);
            }
            shape += "active " + std::to_string(object->m_pActiveLevel ? object->m_pActiveLevel->GetLevelIndex() : 0) +
                     (object->m_bLevelsOnDisk ? ", on the drive" : "");
            std::string &layers = record.parts["layers"];
            for (const Layer3D *layer = object->GetFirstLayer(); layer; layer = layer->GetNextInTree()) {
                uint64_t data = 14695981039346656037ull;
                for (const SubdivLevel *level = object; level; level = level->m_pNext)
                    if (const LayerLevel *at = layer->GetLevel(level))
                        for (const LayerLevel::VertexData &vertex : at->m_aData)
                            data = digest(&vertex, sizeof vertex, data);
                char text[96];
                std::snprintf(text, sizeof text, " strength %.4f, level %d, records %llx; ", double(layer->GetStrength()),
                              layer->GetLevelIndex(), static_cast<unsigned long long>(data));
                layers += layer->GetName().toStdString() + text;
            }
        }
        return records;
    }
    // Empty when every object locked before the step (and still locked) holds what it held;
    // else which object and which of its parts changed.
    static std::string LockBroken(const std::map<const Object *, LockedRecord> &before, const std::string &step)
    {
        const std::map<const Object *, LockedRecord> now = LockedRecords();
        for (const auto &[object, record] : before) {
            bool held = false;
            for (const Object *o = Scene::GetCurrent()->m_pObjects; o; o = o->m_pNextObject)
                held = held || o == object;
            // Unlocked by the step, it may change.
            if (held && !object->m_bLocked)
                continue;
            if (!held)
                return "the last step (" + step + ") took away the locked object " + record.name;
            std::string changed;
            for (const auto &[part, value] : record.parts) {
                const auto found = now.at(object).parts.find(part);
                const std::string after = found == now.at(object).parts.end() ? std::string() : found->second;
                if (after != value)
                    changed += "\n  " + part + ": " + (value.empty() ? "none" : value) + " became " +
                               (after.empty() ? "none" : after);
            }
            if (!changed.empty())
                return "the last step (" + step + ") changed the locked object " + record.name + ":" + changed;
        }
        return {};
    }
    // Whether the step is a command a lock holds against: not a new scene, an open, an undo
    // or redo (the history passes over the lock), or a loss of files.
    static bool LockHolds(const Step &step)
    {
        switch (step.kind) {
        case Kind::kNewScene: case Kind::kSaveOpen: case Kind::kOpen: case Kind::kLoseFiles: case Kind::kBake:
            return false;
        case Kind::kKey:
            return step.key != Qt::Key_Z;
        default:
            return true;
        }
    }

    // Takes one step and paints; false with a failure when something names what is gone.
    bool Take(const Step &step)
    {
        const std::map<const Object *, LockedRecord> locked = LockHolds(step) ? LockedRecords() : decltype(LockedRecords())();
        Trail() += "  " + Describe(step) + "\n";
        static const bool trace = std::getenv("TEVRIN_WALK_TRACE") != nullptr;
        if (trace) {
            std::fprintf(stderr, "walk: %s\n", Describe(step).c_str());
            // A step that says nothing leaves the line empty, not the last step's words.
            Tevrin::SetStatusMessage(0, QString());
        }
        if (step.answer >= 0)
            Recorder().answers = {step.answer};
        switch (step.kind) {
        case Kind::kMove:
            MoveTo(At(step.ax, step.ay));
            break;
        case Kind::kRectangle:
            Rectangle(At(step.ax, step.ay), At(step.bx, step.by));
            break;
        case Kind::kStroke:
            Stroke(At(step.ax, step.ay), At(step.bx, step.by));
            break;
        case Kind::kKey:
            LevelCommandsTest::Key(step.key, step.modifiers);
            break;
        case Kind::kMenu:
            LevelCommandsTest::Menu(step.menu, step.entry);
            break;
        case Kind::kNewScene:
            LevelCommandsTest::Key(Qt::Key_N, Qt::ControlModifier);
            break;
        case Kind::kSaveOpen: {
            // Saved under a name of its own, then opened in place of the scene: it must come
            // back as it was saved. Objects whose level files were lost are left out, as the
            // save's question offers; the scene then stays modified, and the open's question
            // is answered with Don't save.
            const QString file = File(QStringLiteral("walk.tev"));
            Scene::GetCurrent()->m_sFileName = file;
            const std::vector<Object *> kept = ObjectsWithTheirFiles();
            const bool leavesOut = int(kept.size()) != Scene::GetCurrent()->GetObjectCount();
            const bool onDisk = LevelsOnDisk(kept);
            const std::string before = SceneShape(kept);
            Recorder().boxes.clear();
            Recorder().messages.clear();
            if (leavesOut)
                Recorder().answers = {0, 1};
            // A file of an earlier save would hide a save that wrote nothing.
            QFile::remove(file);
            LevelCommandsTest::Key(Qt::Key_S, Qt::ControlModifier);
            // The walk's answers agree to every question a save asks: it writes the file, or a
            // box says why not.
            if (!QFileInfo::exists(file)) {
                const QStringList told = Recorder().boxes + Recorder().messages;
                ADD_FAILURE() << "the save wrote nothing and "
                              << (told.isEmpty() ? std::string("said nothing")
                                                 : "said:\n" + told.join(QLatin1Char('\n')).toStdString())
                              << "\nsteps:\n"
                              << Trail();
                return false;
            }
            apptest::ConsoleLines([&] { Controller().OpenFile(false, file, 0); });
            // What went to the hard drive before the save comes back from it after the open.
            const std::vector<Object *> opened = ObjectsWithTheirFiles();
            const std::string after =
                SceneShape(opened) + (LevelsOnDisk(opened) == onDisk ? "" : " (levels on disk changed)");
            // A refused open leaves the scene as it was: its box tells.
            QStringList said = Recorder().boxes + Recorder().messages;
            const qsizetype asked = said.removeIf([](const QString &box) {
                return box.contains(QLatin1String("could not be read back")) ||
                       box.contains(QLatin1String("Scene was modified"));
            });
            if (after != before || !said.isEmpty() || (leavesOut && asked != 2)) {
                ADD_FAILURE() << "the saved scene did not open as it was saved:\nsaved  " << before
                              << "\nopened " << after << "\nboxes: " << said.join(QLatin1Char('\n')).toStdString()
                              << (leavesOut && asked != 2 ? "\nthe save did not offer to leave out lost levels" : "")
                              << "\nsteps:\n"
                              << Trail();
                return false;
            }
            break;
        }
        case Kind::kLoseFiles:
            for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
                if (object->LevelsParked()) {
                    apptest::DamageLevelFiles(*object, apptest::Damage(step.key));
                    break;
                }
            break;
        case Kind::kExport:
            m_modals.save = File(QStringLiteral("exports/walk.") + QLatin1String(step.name));
            LevelCommandsTest::Menu(step.menu, step.entry);
            break;
        case Kind::kTool:
            if (Brush *tool = Brush::Find(QLatin1String(step.entry)))
                Controller().ApplyTrayItem(tool, false);
            else
                ADD_FAILURE() << "no tool " << step.entry;
            break;
        case Kind::kNewLayer:
            if (GUI::LayerList *layers = GUI::LayerList::First()) {
                GUI::QTvLayerList *tree = layers->GetTree();
                tree->setCurrentItem(tree->topLevelItem(0));
                layers->RunMenuCommand(GUI::LayerList::kNewLayer);
            }
            break;
        case Kind::kBake:
            BakeOwnLevels();
            break;
        case Kind::kPickSet:
            if (!ClickRow("SelectionSet"))
                ADD_FAILURE() << "no selection set's row to pick";
            break;
        case Kind::kLayersMenu:
            RunLayersMenu(step.ax, step.ay);
            break;
        case Kind::kRowMenu:
            RunRowMenu(step.ax, step.ay);
            break;
        case Kind::kBasePadlock:
            ClickBasePadlock();
            break;
        case Kind::kAxis:
            // Ctrl+D, the pair picked as a rectangle would pick it, then Ctrl+V.
            LevelCommandsTest::Key(Qt::Key_D, Qt::ControlModifier);
            SelectMirroredPair(1.0f - 2.0f * step.ay);
            LevelCommandsTest::Key(Qt::Key_V, Qt::ControlModifier);
            break;
        case Kind::kOpen:
            apptest::ConsoleLines([&] {
                Controller().OpenFile(false, QStringLiteral(TEVRIN_TEST_DATA "/") + QLatin1String(step.entry), 0);
            });
            break;
        case Kind::kCurveStroke: {
            LevelCommandsTest::Key(Qt::Key_C, Qt::ControlModifier);
            for (int i = 0; i < 4; ++i) {
                const float t = float(i) / 3.0f;
                const QPoint at = At(step.ax + (step.bx - step.ax) * t, step.ay + (step.by - step.ay) * t);
                QTest::mouseMove(&View(), at);
                QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
                QApplication::processEvents();
            }
            LevelCommandsTest::Key(Qt::Key_Return);
            LevelCommandsTest::Key(Qt::Key_C, Qt::ShiftModifier);
            break;
        }
        }
        Recorder().answers.clear();
        Repaint();
        if (trace) {
            std::fprintf(stderr, "walk:   status (%d) %s\n", m_window->GetStatusState(),
                         m_window->GetStatusMessage().toLocal8Bit().constData());
            for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject) {
                const SubdivLevel &shown = object->m_pActiveLevel ? *object->m_pActiveLevel : *object;
                std::fprintf(stderr, "walk:   %s: level %d of %d, %u faces, %u selected\n",
                             object->GetObjectName().toLocal8Bit().constData(), shown.GetLevelIndex(),
                             object->LevelCount(), shown.m_iFaceCount, shown.m_iSelectedFaces);
                // Each level: faces held of its whole, hidden, selected, and whether some wait in its files.
                std::string levels;
                for (int i = 0; i < object->LevelCount(); ++i) {
                    const SubdivLevel *level = object->GetLevel(i);
                    char text[96];
                    std::snprintf(text, sizeof text, " %d:%u/%u h%u s%u%s", i, level->m_iFaceCount,
                                  level->m_iTotalFaceCount, level->m_iHiddenFaces, level->m_iSelectedFaces,
                                  level->m_bFacesRemoved ? " removed" : "");
                    levels += text;
                }
                std::fprintf(stderr, "walk:    levels%s\n", levels.c_str());
            }
        }
        MoveTo(At(step.ax, step.ay) + QPoint(2, 1));
        Repaint();
        const QString stale = StaleReferences();
        if (!stale.isEmpty()) {
            ADD_FAILURE() << "after the last step the controller names what is gone (" << stale.toStdString()
                          << "); steps:\n"
                          << Trail();
            return false;
        }
        if (const std::string broken = LockBroken(locked, Describe(step)); !broken.empty()) {
            ADD_FAILURE() << broken << "\nsteps:\n" << Trail();
            return false;
        }
        if (Recorder().AssertionFailures() > 0) {
            // The check's own words are in the program's log, gone with the walk's home.
            const QStringList failed = apptest::LogSince(0).split(QLatin1Char('\n')).filter(QStringLiteral("Assertion failed"));
            ADD_FAILURE() << "the last step failed an internal check:\n"
                          << failed.join(QLatin1Char('\n')).toStdString() << "\nsteps:\n"
                          << Trail();
            return false;
        }
        if (const std::string twice = VerticesHeldTwice(); !twice.empty()) {
            ADD_FAILURE() << "after the last step " << twice << "; steps:\n" << Trail();
            return false;
        }
        if (const std::string wrong = FrozenCountWrong(); !wrong.empty()) {
            ADD_FAILURE() << "after the last step " << wrong << "; steps:\n" << Trail();
            return false;
        }
        if (const std::string differ = ShownNumbersDiffer(); !differ.empty()) {
            ADD_FAILURE() << "after the last step " << differ << "; steps:\n" << Trail();
            return false;
        }
        if (const std::string unsound = LevelUnsound(); !unsound.empty()) {
            ADD_FAILURE() << "after the last step " << unsound << "; steps:\n" << Trail();
            return false;
        }
        if (const std::string stale = AxisStale(); !stale.empty()) {
            ADD_FAILURE() << "after the last step " << stale << "; steps:\n" << Trail();
            return false;
        }
        if (step.kind == Kind::kNewScene || step.kind == Kind::kSaveOpen || step.kind == Kind::kOpen)
            FindGrid();
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            if (object->LevelCount() > 1) {
                ++m_withLevels;
                break;
            }
        return true;
    }

    // Empty when every level in memory holds records for the faces it counts, a partial level
    // one face map pair per face, a whole one every face the deletes left it, and every face's
    // held neighbours name it back; else which does not.
    static std::string LevelUnsound()
    {
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            for (int i = 0; i < object->LevelCount(); ++i) {
                const SubdivLevel &level = *object->GetLevel(i);
                const std::string name = "level " + std::to_string(i) + " of " + object->GetObjectName().toStdString();
                const std::optional<std::string> fault = testsupport::NeighbourNotNamingBack(level);
                if (!fault)
                    continue;  // its faces are on the drive
                if (!fault->empty())
                    return name + ": " + *fault;
                if (!level.m_bFull && level.m_aFaceMap.HasItems() && level.m_aFaceMap.GetItemCount() != level.m_iFaceCount)
                    return name + " counts " + std::to_string(level.m_iFaceCount) + " faces and maps " +
                           std::to_string(level.m_aFaceMap.GetItemCount());
                // A whole level holds every face the deletes left it: the count a person is told
                // and a step down waits for.
                if (level.m_bFull && !level.m_bFacesRemoved && level.m_cParked.IsEmpty() &&
                    FacesLeft(level) != level.m_iFaceCount)
                    return name + " is whole, holds " + std::to_string(level.m_iFaceCount) + " faces and counts " +
                           std::to_string(FacesLeft(level));
            }
        return {};
    }

    // Empty when every topological axis a level keeps pairs its faces as they stand: one entry
    // per face of the whole level, each paired face naming a face of it that names it back (a table
    // left from before a delete pairs faces by places the delete changed); else which does not.
    static std::string AxisStale()
    {
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            for (int i = 0; i < object->LevelCount(); ++i) {
                const SubdivLevel &level = *object->GetLevel(i);
                const General::Store<unsigned int> &axis = level.m_aObjectSymmetry;
                if (!axis.HasItems())
                    continue;
                const std::string name = "level " + std::to_string(i) + " of " + object->GetObjectName().toStdString();
                const unsigned faces = level.m_iTotalFaceCount ? level.m_iTotalFaceCount : level.m_iFaceCount;
                if (axis.GetItemCount() != faces)
                    return name + " keeps an axis of " + std::to_string(axis.GetItemCount()) + " faces for " +
                           std::to_string(faces);
                // An entry is the mirror face times the corners plus the turn between them,
                // with the side in its top bit; all bits set where a face has no mirror.
                const unsigned corners = level.Corners();
                const auto mirrorOf = [&](unsigned face) { return (axis[face] & 0x7FFFFFFF) / corners; };
                for (unsigned f = 0; f < axis.GetItemCount(); ++f) {
                    if (axis[f] == 0xFFFFFFFF)
                        continue;
                    const unsigned mirror = mirrorOf(f);
                    if (mirror >= faces || mirrorOf(mirror) != f)
                        return name + ": the axis pairs face " + std::to_string(f) + " with " +
                               std::to_string(mirror) + ", which does not name it back";
                }
            }
        return {};
    }

    // Empty when no level holds one vertex of the whole level under two local numbers (its
    // faces would part there, and a layer would keep two records of it); else which does.
    static std::string VerticesHeldTwice()
    {
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            for (int i = 0; i < object->LevelCount(); ++i) {
                const General::Map &map = object->GetLevel(i)->m_aVertexMap;
                std::vector<int> global;
                for (const General::IntPair &pair : map)
                    global.push_back(pair.second);
                std::sort(global.begin(), global.end());
                const auto twice = std::adjacent_find(global.begin(), global.end());
                if (twice != global.end())
                    return "level " + std::to_string(i) + " holds vertex " + std::to_string(*twice) + " twice";
            }
        return {};
    }

    // Empty when every level in memory counts as frozen the faces it holds whose own freeze is
    // not zero (the save writes the count, and the open refuses one past the faces held); else
    // which level counts what.
    static std::string FrozenCountWrong()
    {
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            for (int i = 0; i < object->LevelCount(); ++i) {
                const SubdivLevel *level = object->GetLevel(i);
                unsigned frozen = 0;
                const bool held = level->WithFaces([&](const auto &faces) {
                    if (faces.GetItemCount() < level->m_iFaceCount)
                        return false;
                    for (unsigned f = 0; f < level->m_iFaceCount; ++f)
                        frozen += (faces[f].m_iFreeze & 0xFF) != 0;
                    return true;
                });
                if (held && frozen != level->m_iFrozenFaces)
                    return object->GetObjectName().toStdString() + " level " + std::to_string(i) + " counts " +
                           std::to_string(level->m_iFrozenFaces) + " frozen faces of " + std::to_string(frozen);
            }
        return {};
    }

    // The scene's objects, but those whose level files were lost.
    static std::vector<Object *> ObjectsWithTheirFiles()
    {
        std::vector<Object *> objects;
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            if (QString reason; !object->ParkedFilesLost(reason))
                objects.push_back(object);
        return objects;
    }

    // Empty when every object information panel of the window shows what its object holds:
    // the active and the highest level, and the faces shown on the active level; else which
    // figure differs.
    std::string ShownNumbersDiffer() const
    {
        for (GUI::ObjectInfo *info : m_window->findChildren<GUI::ObjectInfo *>()) {
            const Object *object = info->GetObject();
            if (!object)
                continue;
            bool held = false;
            for (const Object *o = Scene::GetCurrent()->m_pObjects; o; o = o->m_pNextObject)
                held = held || o == object;
            if (!held)
                return "an object information panel shows an object the scene no longer holds";
            const SubdivLevel *active = object->m_pActiveLevel ? object->m_pActiveLevel : object;
            unsigned shown = 0;
            active->WithFaces([&](const auto &store) {
                for (unsigned f = 0; f < std::min(active->m_iFaceCount, store.GetItemCount()); ++f)
                    shown += LevelBits::IsVisible(store[f]) ? 1 : 0;
            });
            const std::pair<const char *, QString> figures[] = {
                {"ActiveLevel", QString::number(active->GetLevelIndex())},
                {"HighestLevel", QString::number(object->LevelCount() - 1)},
                {"FaceCount", QString::number(shown)}};
            for (const auto &[name, want] : figures) {
                const QLabel *label = info->findChild<QLabel *>(QLatin1String(name));
                if (label && label->text() != want)
                    return "the object information panel " + info->objectName().toStdString() + " shows " +
                           std::string(name) + " " +
                           label->text().toStdString() + " of " + object->GetObjectName().toStdString() +
                           ", which holds " + want.toStdString();
            }
        }
        return {};
    }

    static bool LevelsOnDisk(const std::vector<Object *> &objects)
    {
        return std::any_of(objects.begin(), objects.end(), [](const Object *object) { return object->m_bLevelsOnDisk; });
    }
    // What a saved scene must bring back of the objects: per object and level, the faces shown
    // and the shown faces selected as the view has them, then, with levels on the hard drive
    // read back whole as the program's own save does, the faces held, the vertices and a sum
    // over their positions.
    static std::string SceneShape(const std::vector<Object *> &objects)
    {
        std::string shape;
        const auto shown = [&](const SubdivLevel *level) {
            unsigned faces = 0, selected = 0;
            level->WithFaces([&](const auto &store) {
                for (unsigned f = 0; f < std::min(level->m_iFaceCount, store.GetItemCount()); ++f)
                    if (LevelBits::IsVisible(store[f])) {
                        ++faces;
                        selected += LevelBits::IsSelected(store[f]) ? 1 : 0;
                    }
            });
            char text[64];
            std::snprintf(text, sizeof text, " %u shown/%u selected", faces, selected);
            shape += text;
        };
        for (Object *object : objects) {
            shape += "[";
            for (int i = 0; i < object->LevelCount(); ++i)
                shown(object->GetLevel(i));
            shape += " ]";
        }
        const LevelsInMemory whole(objects);
        if (!whole.Whole())
            return shape + " levels not read back: " + whole.Failure().toStdString();
        for (Object *object : objects) {
            char count[32];
            std::snprintf(count, sizeof count, " [%d:", object->LevelCount());
            shape += count;
            for (int i = 0; i < object->LevelCount(); ++i) {
                const SubdivLevel *level = object->GetLevel(i);
                double sum = 0.0;
                for (unsigned v = 0; v < level->m_iVertexCount; ++v) {
                    const General::Vector &p = level->m_pVertices[v].m_vPosition;
                    sum += double(p.x) + 2.0 * double(p.y) + 3.0 * double(p.z);
                }
                char text[96];
                std::snprintf(text, sizeof text, " %u/%u/%.4f", level->m_iFaceCount, level->m_iVertexCount, sum);
                shape += text;
                shown(level);
            }
            shape += " ]";
        }
        return shape;
    }

    // The Texture Baking window as a person fills it for a small bake of the first object's
    // own levels into the scratch folder, started, then closed.
    void BakeOwnLevels()
    {
        Object *first = Scene::GetCurrent()->m_pObjects;
        if (!first)
            return;
        Controller().RunCommand("Texture bake");
        const QList<GUI::MapperDlg *> dialogs = m_window->findChildren<GUI::MapperDlg *>();
        if (dialogs.isEmpty()) {
            ADD_FAILURE() << "no Texture Baking window";
            return;
        }
        GUI::MapperDlg &dialog = *dialogs.back();
        dialog.m_pLowMesh->setCurrentIndex(dialog.m_pLowMesh->findText(first->GetObjectName() +
                                                                      QStringLiteral(" (level: 0)")));
        dialog.m_pHighMesh->setCurrentIndex(dialog.m_pHighMesh->findText(first->GetName()));
        for (auto [edit, text] : {std::pair<QLineEdit *, QString>{dialog.m_pOutputFolder->GetEdit(),
                                                                   File(QStringLiteral("exports"))},
                                  {dialog.m_pNormalMask, QStringLiteral("n")},
                                  {dialog.m_pDisplacementMask, QStringLiteral("d")},
                                  {dialog.m_pWidth, QStringLiteral("16")},
                                  {dialog.m_pHeight, QStringLiteral("16")}}) {
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QTest::mouseClick(dialog.m_pStart, Qt::LeftButton);
        dialog.close();
        QApplication::processEvents();
    }

    // The place a fraction `at` (drawn from a little outside 0..1) takes among `count` things.
    static size_t Place(float at, size_t count)
    {
        return std::min(count - 1, size_t(std::max(0.0f, at) * float(count)));
    }
    // Adds what a step chose to its line of the trail (and to the trace).
    static void Chose(const std::string &what)
    {
        if (!Trail().empty() && Trail().back() == '\n')
            Trail().pop_back();
        Trail() += ": " + what + "\n";
        if (std::getenv("TEVRIN_WALK_TRACE"))
            std::fprintf(stderr, "walk:   chose %s\n", what.c_str());
    }
    // The Layers window's row at `row` picked, then its menu's entry at `entry` run as the menu
    // runs the entry chosen from it.
    void RunLayersMenu(float row, float entry)
    {
        GUI::LayerList *layers = GUI::LayerList::First();
        if (!layers) {
            Chose("no Layers window");
            return;
        }
        GUI::QTvLayerList *tree = layers->GetTree();
        std::vector<QTreeWidgetItem *> rows;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows.push_back(*it);
        std::string chosen;
        if (!rows.empty()) {
            QTreeWidgetItem *picked = rows[Place(row, rows.size())];
            tree->setCurrentItem(picked);
            chosen = "row " + picked->text(GUI::QTvLayerList::kName).toStdString() + ", ";
        }
        std::unique_ptr<QMenu> menu(layers->BuildMenu(layers));
        std::vector<QAction *> entries;
        const std::function<void(QMenu &, const std::string &)> gather = [&](QMenu &from, const std::string &path) {
            for (QAction *action : from.actions()) {
                if (action->menu())
                    gather(*action->menu(), path + action->text().toStdString() + " > ");
                else if (!action->isSeparator() && action->isEnabled() && action->data().isValid())
                    entries.push_back(action);
            }
        };
        gather(*menu, {});
        if (entries.empty()) {
            Chose(chosen + "no entry offered");
            return;
        }
        QAction *action = entries[Place(entry, entries.size())];
        const auto *parent = qobject_cast<QMenu *>(action->parent());
        Chose(chosen + (parent && parent != menu.get() ? parent->title().toStdString() + " > " : std::string()) +
              action->text().toStdString());
        const int id = action->data().toInt();
        menu.reset();
        layers->RunMenuCommand(id);
        QApplication::processEvents();
    }
    // A right click on the Object List's row at `row` among the rows of meshes, levels, layers
    // and selection sets; the entry at `entry` of the menu it opens is chosen with the keys.
    void RunRowMenu(float row, float entry)
    {
        if (!GUI::SceneInfoDialog::First())
            RunMenu({QStringLiteral("Windows"), QStringLiteral("Object List")});
        InteractionHost().RefreshObjectList();
        QApplication::processEvents();
        GUI::SceneInfoDialog *list = GUI::SceneInfoDialog::First();
        if (!list) {
            Chose("no Object List");
            return;
        }
        QTreeWidget *tree = list->GetTree();
        std::vector<QTreeWidgetItem *> rows;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString type = static_cast<GUI::OutlinerItem *>(*it)->GetType();
            if (type.startsWith(QLatin1String("Geometry")) || type == QLatin1String("Layer") ||
                type == QLatin1String("SelectionSet"))
                rows.push_back(*it);
        }
        if (rows.empty()) {
            Chose("no row of a mesh, layer or set");
            return;
        }
        QTreeWidgetItem *picked = rows[Place(row, rows.size())];
        std::string chosen = static_cast<GUI::OutlinerItem *>(picked)->GetType().toStdString() + " row " +
                             picked->text(0).toStdString() + ", ";
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                chosen += "no menu";
                return;
            }
            std::vector<QAction *> entries;
            for (QAction *action : menu->actions())
                if (!action->isSeparator() && action->isEnabled() && !action->menu())
                    entries.push_back(action);
            if (entries.empty()) {
                chosen += "no entry offered";
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            QAction *action = entries[Place(entry, entries.size())];
            chosen += action->text().toStdString();
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        RightClickRow(tree, picked);
        Chose(chosen);
    }
    // A click on the padlock of the Layers window's base row.
    void ClickBasePadlock()
    {
        GUI::LayerList *layers = GUI::LayerList::First();
        GUI::QTvLayerListItem *row = layers ? layers->FindRow(nullptr) : nullptr;
        auto *padlock =
            row ? qobject_cast<QToolButton *>(layers->GetTree()->itemWidget(row, GUI::QTvLayerList::kLocked)) : nullptr;
        if (!padlock) {
            Chose("no base row with a padlock");
            return;
        }
        const Object *object = layers->GetObject();
        Chose(object ? object->GetObjectName().toStdString() + (object->m_bLocked ? ", locked" : ", unlocked")
                     : std::string("no object"));
        QTest::mouseClick(padlock, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The most faces any object's finest level holds.
    unsigned FinestFaces() const
    {
        unsigned most = 0;
        for (Object *object = Scene::GetCurrent()->m_pObjects; object; object = object->m_pNextObject)
            most = std::max(most, object->GetHighestLevel()->m_iFaceCount);
        return most;
    }

    int m_withLevels = 0;  // steps after which some object had a finer level
    WalkModals m_modals;
    DropNowhere m_drags;
};

// One written sequence, each its own test so that none waits on the others: the first of
// kWritten with one and two objects, the others with one or two by turns, then the openers.
struct Sequence {
    std::string name;
    const std::vector<Step> *steps;
    Base base;
    int objects;
    int cells = 16;
};

std::vector<Sequence> Sequences()
{
    std::vector<Sequence> all;
    for (size_t i = 0; i < kWritten.size(); ++i)
        for (const int objects : {1, 2})
            if (i == 0 || objects == int(i % 2) + 1)
                all.push_back({"written" + std::to_string(i) + "_" + std::to_string(objects), &kWritten[i],
                               Base::kQuads, objects});
    for (size_t i = 0; i < kOpeners.size(); ++i)
        all.push_back({"opener" + std::to_string(i), &kOpeners[i].steps, kOpeners[i].base, kOpeners[i].objects,
                       kOpeners[i].cells});
    return all;
}

void PrintTo(const Sequence &sequence, std::ostream *out) { *out << sequence.name; }

class WrittenSequenceTest : public CommandWalkTest, public testing::WithParamInterface<Sequence> {};

TEST_P(WrittenSequenceTest, NoCommandLeavesAReferenceToWhatItDestroyedAndEverySaveOpensAsSaved)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const Sequence &sequence = GetParam();
    Trail() = sequence.name + ", " + std::to_string(sequence.objects) + " object(s):\n";
    Fresh(sequence.objects, sequence.cells, sequence.base);
    for (const Step &step : *sequence.steps)
        if (!Take(step))
            return;
}

INSTANTIATE_TEST_SUITE_P(Walk, WrittenSequenceTest, testing::ValuesIn(Sequences()),
                         [](const testing::TestParamInfo<Sequence> &info) { return info.param.name; });

// Steps drawn at random until the budget is spent (TEVRIN_WALK_SECONDS, 60 by default).
TEST_F(CommandWalkTest, NoCommandLeavesAReferenceToWhatItDestroyed)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    const char *seconds = std::getenv("TEVRIN_WALK_SECONDS");
    const char *seedText = std::getenv("TEVRIN_WALK_SEED");
    const qint64 budget = (seconds ? std::atoi(seconds) : 60) * qint64(1000);
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 70u;
    const char *roundText = std::getenv("TEVRIN_WALK_ROUND");
    const int firstRound = roundText ? std::atoi(roundText) : 0;
    QElapsedTimer clock;
    clock.start();
    int steps = 0;

    std::mt19937 random(seed);
    int total = 0;
    for (const Weighted &w : kRandom)
        total += w.weight;
    std::uniform_real_distribution<float> place(-0.15f, 1.15f);
    for (int round = 0; clock.elapsed() < budget; ++round) {
        const int objects = 1 + int(random() % 2);
        const Base base = Base(random() % 4);
        const int n = (base == Base::kPolygon ? 6 : 3) + int(random() % 6);
        static const char *const kBaseNames[] = {"quads", "quads with texture coordinates", "triangles", "a polygon"};
        Trail() = "seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", " +
                  std::to_string(objects) + " grid(s) of " + std::to_string(n) + " x " + std::to_string(n) + " on " +
                  kBaseNames[int(base)] + ":\n";
        // A round before the one asked for is drawn, not taken: the steps after it are the same.
        const bool skipped = round < firstRound;
        if (std::getenv("TEVRIN_WALK_TRACE") && !skipped)
            std::fprintf(stderr, "walk: %s", Trail().c_str());
        if (!skipped)
            Fresh(objects, n, base);
        for (int s = 0; s < 40 && (skipped || clock.elapsed() < budget); ++s) {
            int pick = int(random() % unsigned(total));
            size_t k = 0;
            while (pick >= kRandom[k].weight)
                pick -= kRandom[k++].weight;
            Step step = kRandom[k].step;
            // The meshes stay small: no subdivision past a few thousand faces.
            if ((step.key == Qt::Key_D && step.modifiers == Qt::ShiftModifier) ||
                (step.entry && std::string(step.entry) == "Subdivide Selection"))
                if (FinestFaces() > 4000)
                    step = kLevelDown;
            step.ax = place(random), step.ay = place(random);
            step.bx = place(random), step.by = place(random);
            if (skipped)
                continue;
            ++steps;
            if (!Take(step))
                return;
        }
    }
    // The walk reached what it is there for: scenes with finer levels (on a loaded machine
    // the budget may allow only a few rounds, too few for a share to mean anything).
    EXPECT_GT(m_withLevels, steps < 200 ? 0 : steps / 10);
    std::printf("command walk: %d steps in %lld ms (seed %u)\n", steps, static_cast<long long>(clock.elapsed()),
                seed);
}

}  // namespace
