// Every field a scene file holds, read from the scene's own record (the outline the program
// compares when a way out must decide whether to ask): each has a row that names the road by
// which a person changes it in the running window (a page field, a list cell, a menu entry)
// or says why none does. After a save, each road leaves the scene differing from its file:
// Exit, New Scene, Open and the window's close button ask, also after a stroke and its undo;
// a save then leaves nothing to ask about, and the file opened again holds the new value. A
// field the record gains fails the test until it has a row.
#include "LevelCommandsTest.h"

#include "foundation/OperationBuffer.h"
#include "gui/attributes/AttributeTextRows.h"
#include "gui/attributes/AttributeValueRows.h"
#include "gui/attributes/AttributeWidget.h"
#include "gui/common/ModalDialogs.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/editors/VectorEditor.h"
#include "gui/layers/LayerList.h"
#include "gui/layers/QTvLayerList.h"
#include "gui/properties/CameraProperties.h"
#include "gui/properties/ImagePlaneProperties.h"
#include "gui/properties/MaterialProperties.h"
#include "interaction/Interface.h"
#include "mesh/object/Layer3D.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"
#include "scene/SceneDigest.h"
#include "scene/SelectionSet.h"
#include "scene/Transformation.h"
#include "scene/camera/Camera.h"
#include "scene/camera/Light.h"
#include "support/FileAnswers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {
namespace {

// The file windows, the name and colour questions, answered as the test says.
class Answers : public testsupport::FileAnswers {
public:
    // The scene's file for Open, a picture for the image plane's chooser.
    QString GetOpenFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        return caption.contains(QLatin1String("Open")) ? save : picture;
    }
    // A name no other item has.
    bool GetText(QWidget *, const QString &, const QString &, QString &text) override
    {
        text = QStringLiteral("name %1").arg(++names);
        return true;
    }
    QColor GetColor(const QColor &, QWidget *) override { return color; }
    QString picture;
    int names = 0;
    QColor color = QColor(10, 200, 30);
};

// How a field is written: one write of `bytes` bytes, a text (its length, then its bytes when
// it has any) or an array (its count, then its items when it has any).
enum class Kind { kPlain, kText, kArray };

class SavedFieldsTest;
using Road = std::function<void(SavedFieldsTest &)>;

struct Row {
    const char *field;
    Kind kind;
    int bytes;   // a plain field's size
    Road road;   // how a person changes it; none: `why` says why no road changes it
    const char *why;
};

// The fields of one record's outline, in the order the record writes them.
using Record = std::vector<Row>;

// Reads the outline's writes by the rows, naming each field "record/field" (a record met more
// than once gets its number: "Camera 2/FOV"). Faults say where the writes and rows part.
class OutlineReader {
public:
    explicit OutlineReader(std::vector<QByteArray> writes) : m_writes(std::move(writes)) {}

    // Reads one record; returns the value of its last plain 4-byte field read (a count).
    void Read(const std::string &name, const Record &rows)
    {
        for (const Row &row : rows) {
            const std::string key = name + "/" + row.field;
            if (m_at >= m_writes.size()) {
                Fault(key + ": the record ends before it");
                return;
            }
            const QByteArray &first = m_writes[m_at++];
            QByteArray value = first;
            if (row.kind == Kind::kPlain) {
                if (first.size() != row.bytes)
                    Fault(key + ": written in " + std::to_string(first.size()) + " bytes, the row says " +
                          std::to_string(row.bytes));
            } else if (first.size() != 4) {
                Fault(key + ": its length or count is written in " + std::to_string(first.size()) + " bytes");
            } else if (Int(first) > 0) {
                if (m_at >= m_writes.size()) {
                    Fault(key + ": the record ends before its items");
                    return;
                }
                value += m_writes[m_at++];
            }
            m_values[key] = value;
            m_order.push_back(key);
            m_rows.insert_or_assign(key, row);
        }
    }
    int Count(const std::string &key) const
    {
        const auto found = m_values.find(key);
        return found == m_values.end() || found->second.size() != 4 ? 0 : Int(found->second);
    }
    void End()
    {
        if (m_at != m_writes.size())
            Fault("the record writes " + std::to_string(m_writes.size() - m_at) +
                  " more fields than the rows name, after " + (m_order.empty() ? std::string("none") : m_order.back()));
    }

    std::map<std::string, QByteArray> m_values;
    std::map<std::string, Row> m_rows;
    std::vector<std::string> m_order;
    std::vector<std::string> m_faults;

private:
    static int Int(const QByteArray &bytes)
    {
        int value = 0;
        std::memcpy(&value, bytes.constData(), 4);
        return value;
    }
    void Fault(const std::string &text)
    {
        if (m_faults.size() < 8)
            m_faults.push_back(text);
    }
    std::vector<QByteArray> m_writes;
    size_t m_at = 0;
};

class SavedFieldsTest : public LevelCommandsTest {
public:
    Scene &TheScene() { return *Scene::GetCurrent(); }
    Object &Grid() { return *TheScene().m_pObjects; }
    Camera &ActiveCamera() { return *TheScene().m_pActiveCamera; }

    using LevelCommandsTest::Key;
    using LevelCommandsTest::Menu;
    using MainWindowTest::PropertiesPage;

    template <class Shown> QWidget *PageOf(const char *type) { return PropertiesPage<Shown>(type); }
    // Types into a slider's field, or a named field, of a page.
    static void TypeIntoSlider(QWidget *page, const char *name, const char *text)
    {
        auto *slider = page ? page->findChild<GUI::TextSlider *>(QLatin1String(name)) : nullptr;
        ASSERT_NE(slider, nullptr) << name;
        TypeInto(slider->GetEdit(), QLatin1String(text));
    }
    static void TypeIntoVector(QWidget *page, const char *name, const char *text, int component = 0)
    {
        auto *editor = page ? page->findChild<GUI::VectorEditor *>(QLatin1String(name)) : nullptr;
        ASSERT_NE(editor, nullptr) << name;
        TypeInto(editor->GetField(component), QLatin1String(text));
    }
    // What a field of a page shows.
    static QString VectorText(QWidget *page, const char *name, int component)
    {
        auto *editor = page ? page->findChild<GUI::VectorEditor *>(QLatin1String(name)) : nullptr;
        return editor ? editor->GetField(component)->text() : QString();
    }
    static void Click(QWidget *page, const char *name)
    {
        auto *widget = page ? page->findChild<QWidget *>(QLatin1String(name)) : nullptr;
        ASSERT_NE(widget, nullptr) << name;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    // The camera, light and material pages, showing the scene's active camera, its current
    // light and the first material (the records the rows read first).
    template <class Shown> QWidget *Showing(const char *type, General::Node *node)
    {
        PropertiesPage<Shown>(type);
        if (auto *window = GUI::PropertiesDialog::First())
            window->ShowNode(QLatin1String(type), node);
        QApplication::processEvents();
        return m_window->findChild<Shown *>();
    }
    QWidget *CameraPage() { return Showing<GUI::CameraProperties>("Camera", &ActiveCamera()); }
    QWidget *CameraPage(Camera &camera) { return Showing<GUI::CameraProperties>("Camera", &camera); }
    QWidget *LightPage() { return Showing<GUI::LightProperties>("Light", TheScene().m_pCurrentLight); }
    QWidget *MaterialPage() { return Showing<GUI::MaterialProperties>("Material", Surface::Materials().At(0)); }
    // The Layers window's list and a cell of a row (null: the object's own row).
    GUI::LayerList *Layers()
    {
        GUI::LayerList *list = GUI::LayerList::First();
        if (list)
            list->UpdateLayers(true);
        return list;
    }
    void ClickCell(const Layer3D *layer, int column)
    {
        GUI::LayerList *list = Layers();
        ASSERT_NE(list, nullptr);
        GUI::QTvLayerListItem *row = list->FindRow(layer);
        ASSERT_NE(row, nullptr);
        auto *button = qobject_cast<QToolButton *>(list->GetTree()->itemWidget(row, column));
        ASSERT_NE(button, nullptr) << column;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void TypeIntoCell(const Layer3D *layer, int column, const char *text)
    {
        GUI::LayerList *list = Layers();
        ASSERT_NE(list, nullptr);
        auto *slider = qobject_cast<GUI::TextSlider *>(list->GetTree()->itemWidget(list->FindRow(layer), column));
        ASSERT_NE(slider, nullptr) << column;
        TypeInto(slider->GetEdit(), QLatin1String(text));
    }
    void LayersMenu(int command)
    {
        GUI::LayerList *list = Layers();
        ASSERT_NE(list, nullptr);
        list->RunMenuCommand(command);
        QApplication::processEvents();
    }

    // The outline of the scene as the program compares it, read by the rows.
    OutlineReader ReadOutline();

    // The questions File > Exit, New Scene and Open and the window's close button put, each
    // answered Cancel: the scene stays.
    QStringList Questions()
    {
        // A way out that finds nothing to ask would end the window or the scene.
        if (!TheScene().DiffersFromFile())
            return {};
        Recorder().Clear();
        Recorder().answers = {2, 2, 2, 2};
        Menu("File", "Exit");
        Menu("File", "New Scene");
        Menu("File", "Open");
        m_window->close();
        QApplication::processEvents();
        QStringList asked;
        for (const QString &box : Recorder().boxes)
            asked << box.section(QLatin1Char(':'), 0, 0);
        return asked;
    }
    void Save()
    {
        Recorder().answers = {0, 0};
        Key(Qt::Key_S, Qt::ControlModifier);
    }
    void OpenSaved()
    {
        Recorder().answers = {1, 1};
        Menu("File", "Open");
    }
    // The window on a grid with a new layer, saved to scene.tev, the Layers window open.
    void SaveGridWithALayer()
    {
        BuildGrids(1);
        m_answers.save = File(QStringLiteral("scene.tev"));
        UseModals(m_answers);
        RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
        LayersMenu(GUI::LayerList::kNewLayer);
        Save();
    }
    // A stroke and its undo; false when the stroke recorded nothing (a road hid what it
    // strokes), and so no undo follows it.
    bool StrokeAndUndo()
    {
        Key(Qt::Key_1);
        const uint64_t depth = Interface::UndoStack()->Tell();
        const QPoint middle = m_grid.center() + QPoint(0, m_grid.height() / 4);
        Stroke(middle - QPoint(20, 0), middle + QPoint(20, 0));
        if (Interface::UndoStack()->Tell() == depth)
            return false;
        Key(Qt::Key_Z, Qt::ControlModifier);
        return true;
    }

    Answers m_answers;
};

const char kNoRoad[] = "";

// --- the records ----------------------------------------------------------------------

Record SceneHead()
{
    return {
        {"object count", Kind::kPlain, 4, [](SavedFieldsTest &t) { t.Menu("File", "Import"); }, kNoRoad},
        {"camera count", Kind::kPlain, 4, [](SavedFieldsTest &t) { t.Menu("Create", "Camera"); }, kNoRoad},
        {"active camera", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             t.Menu("Create", "Camera");
             t.Save();
             Camera *last = t.TheScene().m_pCameras;
             while (last->m_pNext)
                 last = last->m_pNext.get();
             ChooseFromMenu("Look Through", [&] { Interface::Get()->CameraContextMenu(last, QPoint(5, 5)); });
         },
         kNoRoad},
        {"light count", Kind::kPlain, 4, [](SavedFieldsTest &t) { t.Menu("Create", "Light"); }, kNoRoad},
        {"material count", Kind::kPlain, 4, [](SavedFieldsTest &t) { t.Menu("Create", "Material"); }, kNoRoad},
    };
}

Record Material()
{
    const auto swatch = [](const char *name) -> Road {
        return [name](SavedFieldsTest &t) { SavedFieldsTest::Click(t.MaterialPage(), name); };
    };
    return {
        {"diffuse", Kind::kPlain, 16, swatch("Diffuse"), kNoRoad},
        {"specular", Kind::kPlain, 16, swatch("Specular"), kNoRoad},
        {"ambient", Kind::kPlain, 16, swatch("Ambient"), kNoRoad},
        {"emissive", Kind::kPlain, 16, swatch("Emissive"), kNoRoad},
        {"glossiness", Kind::kPlain, 4,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoSlider(t.MaterialPage(), "Glossiness", "7.5"); }, kNoRoad},
        {"name", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             ChooseFromMenu("Rename Material", [&] {
                 Interface::Get()->MaterialContextMenu(Surface::Materials().At(0), QPoint(5, 5));
             });
         },
         kNoRoad},
        {"number", Kind::kPlain, 4, nullptr, "given when the material is made: objects name their material by it"},
        {"diffuse texture", Kind::kText, 0, nullptr, "the texture is chosen on the material's Texture page (not in this build of the test)"},
        {"second texture", Kind::kText, 0, nullptr, "the texture is chosen on the material's Texture page (not in this build of the test)"},
        {"textures shown", Kind::kPlain, 1, nullptr, "follows the texture's page"},
        {"opacity", Kind::kPlain, 4,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoSlider(t.MaterialPage(), "Opacity", "60"); }, kNoRoad},
    };
}

Record CameraRecord()
{
    const auto check = [](const char *name) -> Road {
        return [name](SavedFieldsTest &t) { SavedFieldsTest::Click(t.CameraPage(), name); };
    };
    const auto typed = [](const char *row, int component, const char *text) -> Road {
        return [=](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoVector(t.CameraPage(), row, text, component); };
    };
    return {
        {"translate set", Kind::kPlain, 12, typed("Translate", 1, "1.5"), kNoRoad},
        {"rotate set", Kind::kPlain, 12, typed("Rotate", 0, "30"), kNoRoad},
        {"scale set", Kind::kPlain, 12, typed("Scale", 2, "2"), kNoRoad},
        {"pivot set", Kind::kPlain, 12, nullptr, "the page has no Pivot row: a focus sets the pivot, as it moves the view"},
        {"field of view", Kind::kPlain, 4,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoSlider(t.CameraPage(), "FOV", "45"); }, kNoRoad},
        {"near and far planes", Kind::kPlain, 8,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoSlider(t.CameraPage(), "NearPlane", "0.02"); }, kNoRoad},
        {"orthographic", Kind::kPlain, 1, check("Orthographic"), kNoRoad},
        {"name", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             ChooseFromMenu("Rename Camera", [&] {
                 Interface::Get()->CameraContextMenu(&t.ActiveCamera(), QPoint(5, 5));
             });
         },
         kNoRoad},
        {"lock pan", Kind::kPlain, 1, check("LockPan"), kNoRoad},
        {"lock rotate", Kind::kPlain, 1, check("LockRotate"), kNoRoad},
        {"lock zoom", Kind::kPlain, 1, check("LockZoom"), kNoRoad},
        {"image plane rotation", Kind::kPlain, 4, nullptr, "moved on the view with the image plane's own keys"},
        {"image plane offset x", Kind::kPlain, 4, nullptr, "moved on the view with the image plane's own keys"},
        {"image plane offset y", Kind::kPlain, 4, nullptr, "moved on the view with the image plane's own keys"},
        {"image plane scale", Kind::kPlain, 4, nullptr, "moved on the view with the image plane's own keys"},
        {"image plane aspect", Kind::kPlain, 4, nullptr, "follows the picture"},
        {"image plane picture", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             auto *page = t.PageOf<GUI::ImagePlaneProperties>("ImagePlane");
             SavedFieldsTest::Click(page, "ImportButton");
         },
         kNoRoad},
        {"image plane depth", Kind::kPlain, 4, nullptr, "set with the image plane's own keys"},
        {"image plane visibility", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             auto *page = t.PageOf<GUI::ImagePlaneProperties>("ImagePlane");
             SavedFieldsTest::TypeIntoSlider(page, "Visibility", "40");
         },
         kNoRoad},
        {"image plane shown", Kind::kPlain, 1, nullptr, "follows the picture: a picture chosen is shown"},
    };
}

Record ObjectHead()
{
    return {
        {"reserved", Kind::kPlain, 1, nullptr, "always 0"},
        {"locked", Kind::kPlain, 1,
         [](SavedFieldsTest &t) { t.ClickCell(nullptr, GUI::QTvLayerList::kLocked); }, kNoRoad},
        {"visible", Kind::kPlain, 1,
         [](SavedFieldsTest &t) { t.ClickCell(nullptr, GUI::QTvLayerList::kVisible); }, kNoRoad},
        {"name", Kind::kText, 0, [](SavedFieldsTest &t) { Interface::Get()->RenameGeometry(&t.Grid()); }, kNoRoad},
        {"material", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             t.Menu("Create", "Material");
             t.Save();
             t.Key(Qt::Key_A, Qt::ControlModifier);
             Surface::Material *made = Surface::Materials().At(Surface::Materials().Count() - 1);
             QWidget *page = t.PageOf<GUI::MaterialProperties>("Material");
             if (auto *window = GUI::PropertiesDialog::First())
                 window->ShowNode(QStringLiteral("Material"), made);
             SavedFieldsTest::Click(page, "Assign");
         },
         kNoRoad},
        {"active level", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             t.Key(Qt::Key_A, Qt::ControlModifier);
             t.Key(Qt::Key_D, Qt::ShiftModifier);
         },
         kNoRoad},
        {"symmetry target layer", Kind::kPlain, 4,
         [](SavedFieldsTest &t) { t.LayersMenu(GUI::LayerList::kSetSymmetryTarget); }, kNoRoad},
        {"layer count", Kind::kPlain, 4, [](SavedFieldsTest &t) { t.LayersMenu(GUI::LayerList::kNewLayer); }, kNoRoad},
        {"active layer", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             GUI::LayerList *list = t.Layers();
             ASSERT_NE(list, nullptr);
             list->GetTree()->setCurrentItem(list->FindRow(nullptr));
             QApplication::processEvents();
         },
         kNoRoad},
    };
}

Record LayerRecord()
{
    return {
        {"strength", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             t.TypeIntoCell(t.Grid().GetFirstLayer(), GUI::QTvLayerList::kTransparency, "40");
         },
         kNoRoad},
        {"name", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             GUI::LayerList *list = t.Layers();
             ASSERT_NE(list, nullptr);
             GUI::QTvLayerListItem *row = list->FindRow(t.Grid().GetFirstLayer());
             ASSERT_NE(row, nullptr);
             row->setText(GUI::QTvLayerList::kName, QStringLiteral("renamed layer"));
             QApplication::processEvents();
         },
         kNoRoad},
        {"visible", Kind::kPlain, 1,
         [](SavedFieldsTest &t) { t.ClickCell(t.Grid().GetFirstLayer(), GUI::QTvLayerList::kVisible); }, kNoRoad},
        {"bound level", Kind::kPlain, 4, nullptr, "the level a layer's first stroke binds it to: the history holds it"},
        {"locked", Kind::kPlain, 1,
         [](SavedFieldsTest &t) { t.ClickCell(t.Grid().GetFirstLayer(), GUI::QTvLayerList::kLocked); }, kNoRoad},
        {"strength before", Kind::kPlain, 4,
         [](SavedFieldsTest &t) {
             t.TypeIntoCell(t.Grid().GetFirstLayer(), GUI::QTvLayerList::kTransparency, "30");
         },
         kNoRoad},
        {"sub-layer count", Kind::kPlain, 4, nullptr, "the scene here has no sub-layers (a layer dragged onto another makes one)"},
        {"active sub-layer", Kind::kPlain, 4, nullptr, "the scene here has no sub-layers"},
    };
}

Record ObjectTail()
{
    // The object's Transformation row of the Object List shows its attribute rows.
    const auto vectorRow = [](General::AttributeInstance<General::Vector> Transformation::*attribute) -> Road {
        return [attribute](SavedFieldsTest &t) {
            auto *placement = dynamic_cast<Transformation *>(t.Grid().GetTransformation());
            ASSERT_NE(placement, nullptr);
            t.PageOf<GUI::CameraProperties>("Camera");
            GUI::PropertiesDialog *window = GUI::PropertiesDialog::First();
            ASSERT_NE(window, nullptr);
            window->ShowAttributes(placement);
            QApplication::processEvents();
            GUI::AttributeVectorbox *row = nullptr;
            for (GUI::AttributeWidget *shown : window->findChildren<GUI::AttributeWidget *>())
                if (shown->GetAttribute() == &(placement->*attribute))
                    row = dynamic_cast<GUI::AttributeVectorbox *>(shown);
            ASSERT_NE(row, nullptr);
            TypeInto(row->GetBox(0), QStringLiteral("0.25"));
        };
    };
    return {
        {"symmetry", Kind::kArray, 0, nullptr, "found by the symmetry command from the mesh's topology, with the levels"},
        {"symmetry plane", Kind::kPlain, 12, nullptr, "found by the symmetry command"},
        {"levels on the drive", Kind::kPlain, 1,
         [](SavedFieldsTest &t) {
             Recorder().answers = {0};
             t.Menu("Mesh", "Move Levels Data");
         },
         kNoRoad},
        {"translate", Kind::kPlain, 12, vectorRow(&Transformation::m_aTranslate), kNoRoad},
        {"scale", Kind::kPlain, 12, vectorRow(&Transformation::m_aScale), kNoRoad},
        {"rotate", Kind::kPlain, 12, vectorRow(&Transformation::m_aRotate), kNoRoad},
        {"pivot", Kind::kPlain, 12, nullptr, "moved with the pivot commands of the Move tool"},
    };
}

Record LightRecord()
{
    return {
        {"direction", Kind::kPlain, 12,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoVector(t.LightPage(), "Translate", "0.5"); }, kNoRoad},
        {"intensity", Kind::kPlain, 4,
         [](SavedFieldsTest &t) { SavedFieldsTest::TypeIntoSlider(t.LightPage(), "Intensity", "35"); }, kNoRoad},
        {"name", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             ChooseFromMenu("Rename Light", [&] {
                 Interface::Get()->LightContextMenu(t.TheScene().m_pCurrentLight, QPoint(5, 5));
             });
         },
         kNoRoad},
        {"diffuse", Kind::kPlain, 16, [](SavedFieldsTest &t) { SavedFieldsTest::Click(t.LightPage(), "Diffuse"); },
         kNoRoad},
        {"specular", Kind::kPlain, 16, [](SavedFieldsTest &t) { SavedFieldsTest::Click(t.LightPage(), "Specular"); },
         kNoRoad},
    };
}

Record SetRecord()
{
    return {
        {"name", Kind::kText, 0,
         [](SavedFieldsTest &t) {
             ChooseFromMenu("Rename", [&] {
                 Interface::Get()->SelectionSetContextMenu(t.TheScene().m_pSelectionSets, QPoint(5, 5));
             });
         },
         kNoRoad},
        {"entry count", Kind::kPlain, 4, nullptr, "one entry a level the set's faces were on"},
        {"entry level", Kind::kPlain, 4, nullptr, "the level the faces were on"},
        {"entry faces", Kind::kArray, 0, nullptr, "the faces selected when the set was made"},
    };
}

// The chains after the objects' and lights' records.
Record SetCount()
{
    return {{"set count", Kind::kPlain, 4,
             [](SavedFieldsTest &t) {
                 t.Key(Qt::Key_A, Qt::ControlModifier);
                 t.Menu("Create", "Selection Set");
             },
             kNoRoad}};
}
Record SceneTail()
{
    return {
        {"displacement nodes end", Kind::kPlain, 1, nullptr, "ends the list (the scene here has no displacement)"},
        {"map extraction nodes end", Kind::kPlain, 1, nullptr, "ends the list"},
        {"curve count", Kind::kPlain, 4, nullptr, "the scene here has no curves (drawn with the curve tools)"},
        {"bookmark count", Kind::kPlain, 4, nullptr, "the scene here has no camera bookmarks"},
    };
}
Record Ambient() { return {{"ambient level", Kind::kPlain, 4, nullptr, "no control sets it: kept as files have it"}}; }

OutlineReader SavedFieldsTest::ReadOutline()
{
    std::vector<QByteArray> writes;
    SceneDigest::Of(TheScene(), &writes);
    OutlineReader reader(std::move(writes));
    reader.Read("Scene", SceneHead());
    for (int i = 0; i < reader.Count("Scene/material count"); ++i)
        reader.Read("Material " + std::to_string(i + 1), Material());
    reader.Read("Scene", Ambient());
    for (int i = 0; i < reader.Count("Scene/camera count"); ++i)
        reader.Read("Camera " + std::to_string(i + 1), CameraRecord());
    for (int i = 0; i < reader.Count("Scene/object count"); ++i) {
        const std::string object = "Object " + std::to_string(i + 1);
        reader.Read(object, ObjectHead());
        for (int j = 0; j < reader.Count(object + "/layer count"); ++j)
            reader.Read(object + " layer " + std::to_string(j + 1), LayerRecord());
        reader.Read(object, ObjectTail());
    }
    for (int i = 0; i < reader.Count("Scene/light count"); ++i)
        reader.Read("Light " + std::to_string(i + 1), LightRecord());
    reader.Read("Scene", SetCount());
    for (int i = 0; i < reader.Count("Scene/set count"); ++i)
        reader.Read("Set " + std::to_string(i + 1), SetRecord());
    reader.Read("Scene", SceneTail());
    reader.End();
    return reader;
}

// The scene of the test: a grid with a layer and a selection set, saved.
void Prepare(SavedFieldsTest &t)
{
    t.LayersMenu(GUI::LayerList::kNewLayer);
    t.Key(Qt::Key_A, Qt::ControlModifier);
    t.Menu("Create", "Selection Set");
    t.Key(Qt::Key_D, Qt::ControlModifier);
}

}  // namespace

// The rows name every field the outline holds, in its order; each road changes its field,
// leaves the scene differing from its file (every way out asks, a stroke and its undo
// after it too), a save settles it, and the file opened again holds the value.
TEST_F(SavedFieldsTest, EveryFieldTheFileHoldsAsksBeforeItIsLostAndComesBackFromTheFile)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    m_answers.save = File(QStringLiteral("scene.tev"));
    m_answers.picture = File(QStringLiteral("plane.png"));
    m_answers.import = File(QStringLiteral("more.obj"));
    WriteGrid(m_answers.import, 4, -2.5f);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(m_answers.picture));
    UseModals(m_answers);
    RunMenu({QStringLiteral("Windows"), QStringLiteral("Layers")});
    Prepare(*this);
    Save();
    ASSERT_FALSE(TheScene().DiffersFromFile());
    const QString base = File(QStringLiteral("base.tev"));
    ASSERT_TRUE(QFile::copy(m_answers.save, base));

    const OutlineReader first = ReadOutline();
    ASSERT_TRUE(first.m_faults.empty()) << first.m_faults.front();
    // Every record kind the program writes is met in the scene here.
    for (const char *record : {"Scene/", "Material 1/", "Camera 1/", "Object 1/", "Object 1 layer 1/",
                               "Light 1/", "Set 1/"})
        EXPECT_TRUE(std::any_of(first.m_order.begin(), first.m_order.end(),
                                [&](const std::string &key) { return key.rfind(record, 0) == 0; }))
            << record;

    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene"),
                                QStringLiteral("Exit")};
    // The rows of the first record of each kind that have a road, in the outline's order.
    std::vector<std::string> roads;
    for (const std::string &key : first.m_order)
        if (first.m_rows.at(key).road && (key.rfind("Scene/", 0) == 0 || key.find(" 1/") != std::string::npos ||
                                           key.find(" 1 layer 1/") != std::string::npos))
            roads.push_back(key);
    int driven = 0;
    for (const std::string &key : roads) {
        SCOPED_TRACE(key);
        // Each road starts from the prepared scene.
        QFile::remove(m_answers.save);
        ASSERT_TRUE(QFile::copy(base, m_answers.save));
        OpenSaved();
        FindFirstObject();
        const OutlineReader before = ReadOutline();
        ASSERT_TRUE(before.m_faults.empty()) << before.m_faults.front();
        ASSERT_FALSE(TheScene().DiffersFromFile());
        Recorder().Clear();
        first.m_rows.at(key).road(*this);
        QApplication::processEvents();
        const OutlineReader after = ReadOutline();
        ASSERT_TRUE(after.m_faults.empty()) << after.m_faults.front();
        ASSERT_TRUE(after.m_values.count(key));
        EXPECT_NE(after.m_values.at(key), before.m_values.count(key) ? before.m_values.at(key) : QByteArray())
            << "the road leaves its field as it was";
        EXPECT_EQ(Questions(), askers);
        if (StrokeAndUndo())
            EXPECT_EQ(Questions(), askers) << "after a stroke and its undo";
        const QByteArray value = ReadOutline().m_values[key];
        // Saved, the ways out ask nothing: they read this one answer (asked here, as a way out
        // that found nothing to ask would end the window).
        Save();
        EXPECT_FALSE(TheScene().DiffersFromFile()) << "saved";
        OpenSaved();
        const OutlineReader opened = ReadOutline();
        EXPECT_EQ(opened.m_values.count(key) ? opened.m_values.at(key) : QByteArray(), value) << "the file opened again holds the value";
        EXPECT_FALSE(TheScene().DiffersFromFile()) << "opened";
        ++driven;
    }
    EXPECT_EQ(size_t(driven), roads.size());
}

// Moving the view changes no field a person saves: orbit, pan, zoom and focus leave nothing
// to ask about.
TEST_F(SavedFieldsTest, MovingTheViewLeavesNothingToSave)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    m_answers.save = File(QStringLiteral("scene.tev"));
    UseModals(m_answers);
    Save();
    ASSERT_FALSE(TheScene().DiffersFromFile());
    const QPoint middle = m_grid.center();
    MoveTo(middle);
    Key(Qt::Key_F);
    Key(Qt::Key_A);
    ActiveCamera().FocusOn(General::Vector(0, 0, 0), 2000.0f);
    ActiveCamera().SetTranslate(ActiveCamera().m_aTranslate.GetValue() + General::Vector(1, 2, 3));
    m_window->resize(m_window->width() - 40, m_window->height() - 30);
    Settle();
    EXPECT_FALSE(TheScene().DiffersFromFile());
    Recorder().Clear();
    Menu("File", "New Scene");
    EXPECT_TRUE(Recorder().boxes.isEmpty()) << "New Scene clears without a question";
}

// A command that finds nothing to change leaves the file as it was: no question, and the
// history keeps the stroke before it.
TEST_F(SavedFieldsTest, ACommandThatChangesNothingLeavesNothingToSave)
{
    REQUIRE_WINDOW_GL();
    SaveGridWithALayer();
    const struct {
        const char *command;
        std::function<void()> run;
    } cases[] = {
        {"Recreate Level UVs on a mesh of one level", [&] { Menu("Mesh", "Recreate Level UVs"); }},
        {"Merge Visible of one empty layer", [&] { LayersMenu(GUI::LayerList::kMergeVisible); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        const uint64_t depth = Interface::UndoStack()->Tell();
        Recorder().Clear();
        c.run();
        EXPECT_EQ(Interface::UndoStack()->Tell(), depth) << "the history is kept";
        EXPECT_FALSE(TheScene().DiffersFromFile());
        EXPECT_EQ(m_window->GetStatusState(), 1) << "a note: nothing to do";
    }
}

// A camera's placement typed on its page asks, for the view's camera and for another, and
// moving the view after it does not take the question away; typed back as the page showed
// it, it leaves nothing to save.
TEST_F(SavedFieldsTest, ACameraPlacementTypedOnItsPageAsksUntilTypedBack)
{
    REQUIRE_WINDOW_GL();
    BuildGrids(1);
    m_answers.save = File(QStringLiteral("scene.tev"));
    UseModals(m_answers);
    Menu("Create", "Camera");
    Save();
    ASSERT_FALSE(TheScene().DiffersFromFile());
    const QString base = File(QStringLiteral("base.tev"));
    ASSERT_TRUE(QFile::copy(m_answers.save, base));
    const auto view = [](SavedFieldsTest &t) { return &t.ActiveCamera(); };
    const auto other = [](SavedFieldsTest &t) {
        Camera *last = t.TheScene().m_pCameras;
        while (last->m_pNext)
            last = last->m_pNext.get();
        return last;
    };
    ASSERT_NE(other(*this), view(*this));
    const QStringList askers = {QStringLiteral("Exit"), QStringLiteral("New scene"), QStringLiteral("Load Scene"),
                                QStringLiteral("Exit")};
    const struct {
        const char *camera;
        std::function<Camera *(SavedFieldsTest &)> shown;
        const char *row;
        int component;
        const char *text;
    } cases[] = {
        {"the view's camera", view, "Translate", 1, "1.5"},
        {"the view's camera", view, "Rotate", 0, "30"},
        {"the view's camera", view, "Scale", 2, "2"},
        {"another camera", other, "Translate", 0, "7"},
        {"another camera", other, "Rotate", 1, "45"},
        {"another camera", other, "Scale", 0, "0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " " + c.row);
        QFile::remove(m_answers.save);
        ASSERT_TRUE(QFile::copy(base, m_answers.save));
        OpenSaved();
        ASSERT_FALSE(TheScene().DiffersFromFile());
        Camera *camera = c.shown(*this);
        QWidget *page = CameraPage(*camera);
        const QString shown = VectorText(page, c.row, c.component);
        TypeIntoVector(page, c.row, c.text, c.component);
        EXPECT_TRUE(TheScene().DiffersFromFile());
        EXPECT_EQ(Questions(), askers);
        // An orbit and a zoom of the view after it.
        ActiveCamera().Rotate(General::Vector(0.1f, 0.2f, 0.0f));
        ActiveCamera().Dolly(3.0f);
        EXPECT_TRUE(TheScene().DiffersFromFile()) << "moving the view took the typed value's question away";
        TypeIntoVector(CameraPage(*camera), c.row, qPrintable(shown), c.component);
        EXPECT_FALSE(TheScene().DiffersFromFile()) << "typed back as the page showed it";
    }
}

// Where a save would write what the file holds, nothing asks: each action set back leaves
// nothing to save, and a save of the scene then writes the file's very bytes.
TEST_F(SavedFieldsTest, AnActionSetBackLeavesNothingToSaveAndTheFileAsItWas)
{
    REQUIRE_WINDOW_GL();
    SaveGridWithALayer();
    const QString scene = m_answers.save;
    const QString base = File(QStringLiteral("base.tev"));
    ASSERT_TRUE(QFile::copy(scene, base));
    ASSERT_TRUE(QDir().mkpath(File(QStringLiteral("again"))));
    const QString again = File(QStringLiteral("again/scene.tev"));
    const auto fieldText = [](QWidget *page, const char *name) {
        auto *slider = page ? page->findChild<GUI::TextSlider *>(QLatin1String(name)) : nullptr;
        return slider ? slider->GetEdit()->text() : QString();
    };
    // A stroke stamps the vertices it touched, so that a change of level carries it to the
    // other levels, and its walks stamp the faces and move them in the octree's lists; its
    // undo keeps those: the file then differs in those values, which change no position,
    // never in its length (the layer records its undo sets back to nothing are not written).
    enum Bytes { kSame, kSameLength };
    // Faces selected and saved, then hidden with some selected: nothing stays selected while a
    // face is hidden; Ctrl+Z gives the selection back, Shift+Z drops it again, Ctrl+Z again.
    const auto hideSelectedAndUndo = [&](bool corner, const std::function<void()> &hide) {
        const auto shown = [&]() -> const Mesh & { return Grid().m_pActiveLevel ? *Grid().m_pActiveLevel : Grid(); };
        if (corner) {
            Key(Qt::Key_D, Qt::ControlModifier);
            Key(Qt::Key_V);
            Rectangle(QPoint(m_grid.left() - 12, m_grid.top() - 12), m_grid.center());
        } else {
            Key(Qt::Key_A, Qt::ControlModifier);
        }
        const uint32_t selected = shown().m_iSelectedFaces;
        ASSERT_GT(selected, 0u);
        Save();
        hide();
        ASSERT_GT(shown().m_iHiddenFaces, 0u);
        ASSERT_EQ(shown().m_iSelectedFaces, 0u);
        for (const bool again : {false, true}) {
            Key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(shown().m_iHiddenFaces, 0u);
            EXPECT_EQ(shown().m_iSelectedFaces, selected) << (again ? "undone after a redo" : "undone");
            if (again)
                break;
            Key(Qt::Key_Z, Qt::ShiftModifier);
            ASSERT_GT(shown().m_iHiddenFaces, 0u);
            EXPECT_EQ(shown().m_iSelectedFaces, 0u) << "redone";
            EXPECT_TRUE(TheScene().DiffersFromFile()) << "redone";
        }
    };
    const struct {
        const char *action;
        Bytes bytes;
        std::function<void()> act;
    } cases[] = {
        {"nothing", kSame, [] {}},
        {"a first stroke on a layer and its undo", kSameLength, [&] { ASSERT_TRUE(StrokeAndUndo()); }},
        {"a stroke on a layer that holds offsets, saved, then another and its undo", kSameLength,
         [&] {
             Key(Qt::Key_1);
             const QPoint above = m_grid.center() - QPoint(0, m_grid.height() / 4);
             Stroke(above - QPoint(20, 0), above + QPoint(20, 0));
             ASSERT_TRUE(Grid().GetFirstLayer()->HoldsOffsets());
             Save();
             ASSERT_TRUE(StrokeAndUndo());
         }},
        {"a layer picked and back", kSame,
         [&] {
             GUI::LayerList *list = Layers();
             ASSERT_NE(list, nullptr);
             const Layer3D *active = Grid().GetActiveLayer();
             ASSERT_NE(active, nullptr);
             list->GetTree()->setCurrentItem(list->FindRow(nullptr));
             QApplication::processEvents();
             ASSERT_NE(Grid().GetActiveLayer(), active);
             list = Layers();
             list->GetTree()->setCurrentItem(list->FindRow(active));
             QApplication::processEvents();
             ASSERT_EQ(Grid().GetActiveLayer(), active);
         }},
        {"a layer's eye off and on", kSame,
         [&] {
             ClickCell(Grid().GetFirstLayer(), GUI::QTvLayerList::kVisible);
             ASSERT_FALSE(Grid().GetFirstLayer()->IsVisible());
             ClickCell(Grid().GetFirstLayer(), GUI::QTvLayerList::kVisible);
         }},
        // Its faces leave the octree and go back in, in an order of their own: a stroke before
        // the save left its faces in an order a build does not give.
        {"an object's eye off and on", kSame,
         [&] {
             Key(Qt::Key_1);
             const QPoint above = m_grid.center() - QPoint(0, m_grid.height() / 4);
             Stroke(above - QPoint(20, 0), above + QPoint(20, 0));
             Save();
             ClickCell(nullptr, GUI::QTvLayerList::kVisible);
             ASSERT_FALSE(Grid().m_bVisible);
             ASSERT_TRUE(TheScene().DiffersFromFile());
             ClickCell(nullptr, GUI::QTvLayerList::kVisible);
             ASSERT_TRUE(Grid().m_bVisible);
         }},
        {"faces selected, an object's eye off and Ctrl+Z", kSame,
         [&] { hideSelectedAndUndo(false, [&] { ClickCell(nullptr, GUI::QTvLayerList::kVisible); }); }},
        {"faces selected, Hide All and Ctrl+Z", kSame,
         [&] { hideSelectedAndUndo(false, [&] { Menu("Display", "Hide All"); }); }},
        {"a corner selected, Hide Selected and Ctrl+Z", kSame,
         [&] { hideSelectedAndUndo(true, [&] { Key(Qt::Key_H); }); }},
        {"a corner selected, Hide Unselected and Ctrl+Z", kSame,
         [&] { hideSelectedAndUndo(true, [&] { Menu("Display", "Hide Unselected"); }); }},
        {"a camera made and deleted", kSame,
         [&] {
             Menu("Create", "Camera");
             Camera *last = TheScene().m_pCameras;
             while (last->m_pNext)
                 last = last->m_pNext.get();
             ChooseFromMenu("Delete Camera", [&] { Interface::Get()->CameraContextMenu(last, QPoint(5, 5)); });
         }},
        {"the field of view typed as the page shows it", kSame,
         [&] {
             QWidget *page = CameraPage();
             TypeIntoSlider(page, "FOV", qPrintable(fieldText(page, "FOV")));
         }},
        {"the field of view typed and typed back as the page showed it", kSame,
         [&] {
             QWidget *page = CameraPage();
             const QString shown = fieldText(page, "FOV");
             TypeIntoSlider(page, "FOV", "45");
             ASSERT_TRUE(TheScene().DiffersFromFile());
             TypeIntoSlider(CameraPage(), "FOV", qPrintable(shown));
         }},
        {"the view camera's Translate Y typed and typed back", kSame,
         [&] {
             QWidget *page = CameraPage();
             const QString shown = VectorText(page, "Translate", 1);
             TypeIntoVector(page, "Translate", "1.5", 1);
             ASSERT_TRUE(TheScene().DiffersFromFile());
             TypeIntoVector(CameraPage(), "Translate", qPrintable(shown), 1);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        QFile::remove(scene);
        ASSERT_TRUE(QFile::copy(base, scene));
        m_answers.save = scene;
        OpenSaved();
        FindFirstObject();
        // Saved as the session has it (a level opened over the scene that held its swap files'
        // name takes another).
        Save();
        ASSERT_FALSE(TheScene().DiffersFromFile());
        c.act();
        QApplication::processEvents();
        EXPECT_FALSE(TheScene().DiffersFromFile());
        EXPECT_TRUE(Questions().isEmpty());
        // Saved as another file of the same name, the scene writes the file's bytes.
        QFile::remove(again);
        m_answers.save = again;
        Recorder().answers = {0, 0};
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        m_answers.save = scene;
        QFile written(again), opened(scene);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll(), file = opened.readAll();
        if (c.bytes == kSame)
            EXPECT_TRUE(bytes == file) << "the save differs from the file";
        else
            EXPECT_EQ(bytes.size(), file.size()) << "the save holds more or less than the file";
    }
}

// A scene saved right after an import, opened and saved again under another name, writes
// the first file's very bytes, and the ways out after the open ask nothing: every camera
// record holds the view's size whichever road made the camera (the import's defaults, the
// Create menu, a resize of the window before the save). The open comes after New Scene: a
// level read while the scene it replaces holds its swap files' name takes another.
TEST_F(SavedFieldsTest, AnImportSavedOpenedAndSavedAgainWritesTheSameBytesAndAsksNothing)
{
    REQUIRE_WINDOW_GL();
    const struct {
        const char *road;
        std::function<void()> act;
        bool overItself = false;  // opened over the saved scene, without New Scene first
        std::function<void()> afterOpen = {};
    } cases[] = {
        {"nothing", [] {}},
        {"a camera made", [&] { Menu("Create", "Camera"); }},
        {"the window resized",
         [&] {
             m_window->resize(m_window->width() - 40, m_window->height() - 30);
             Settle();
         }},
        // The levels still held by the scene being replaced own their swap files' names.
        {"subdivided, opened over itself",
         [&] {
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_D, Qt::ShiftModifier);
             ASSERT_EQ(Grid().LevelCount(), 2);
         },
         true},
        // Its levels come back from the undo history under the names they held.
        {"subdivided, opened over itself, deleted and the delete undone",
         [&] {
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_D, Qt::ShiftModifier);
         },
         true,
         [&] {
             FindFirstObject();
             MoveTo(m_grid.center());
             Key(Qt::Key_Delete);
             ASSERT_EQ(TheScene().GetObjectCount(), 0);
             Key(Qt::Key_Z, Qt::ControlModifier);
             ASSERT_EQ(TheScene().GetObjectCount(), 1);
             ASSERT_EQ(Grid().LevelCount(), 2);
         }},
    };
    Build();
    UseModals(m_answers);
    const QString grid = File(QStringLiteral("grid.obj"));
    WriteGrid(grid, 16, 0.0f);
    const QString first = File(QStringLiteral("first.tev")), second = File(QStringLiteral("second.tev"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        Recorder().Clear();
        Menu("File", "New Scene");
        ConsoleLines([&] { Controller().OpenFile(true, grid, 0); });
        ASSERT_EQ(TheScene().GetObjectCount(), 1);
        Settle();
        QFile::remove(first);
        QFile::remove(second);
        m_answers.save = first;
        c.act();
        Save();
        Recorder().Clear();
        if (!c.overItself) {
            Menu("File", "New Scene");
            EXPECT_TRUE(Recorder().boxes.isEmpty()) << "saved, New Scene asks nothing";
        }
        OpenSaved();
        Settle();
        ASSERT_EQ(TheScene().GetObjectCount(), 1);
        if (c.afterOpen)
            c.afterOpen();
        EXPECT_FALSE(TheScene().DiffersFromFile()) << "opened";
        EXPECT_TRUE(Questions().isEmpty());
        m_answers.save = second;
        Recorder().answers = {0, 0};
        Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QFile written(second), opened(first);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll(), file = opened.readAll();
        ASSERT_EQ(bytes.size(), file.size());
        EXPECT_TRUE(bytes == file) << "the save after the open differs from the file from byte "
                                   << std::mismatch(bytes.begin(), bytes.end(), file.begin()).first - bytes.begin();
    }
}

// After Open the Layers window shows the opened object's layers without a pick.
TEST_F(SavedFieldsTest, AfterOpenTheLayersWindowShowsTheActiveObjectsLayers)
{
    REQUIRE_WINDOW_GL();
    SaveGridWithALayer();
    // Opened over the scene it was saved from, and over a new scene.
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "over a new scene" : "over the scene");
        if (cleared)
            Menu("File", "New Scene");
        OpenSaved();
        Settle();
        ASSERT_NE(TheScene().m_pObjects, nullptr);
        EXPECT_EQ(Interface::Get()->m_pActiveObject, TheScene().m_pObjects);
        GUI::LayerList *list = GUI::LayerList::First();
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->FindRow(TheScene().m_pObjects->GetFirstLayer()), nullptr) << "the layer has no row";
    }
}

}  // namespace apptest
