/*
 * Edits the shown material's colours, glossiness and transparency, and gives the material to
 * objects. Slider moves arrive in Update and swatch clicks in eventFilter; both write the
 * material, have the properties windows show it again and redraw the view. That second step can
 * refresh this same panel in the middle of an edit, so Refresh raises m_bUpdating to keep its own
 * setValue calls from being taken for new edits. Widgets are found by object name, and for the
 * swatches that name also selects the colour.
 */
#include "gui/properties/MaterialProperties.h"

#include "foundation/Diagnostics.h"
#include "gui/attributes/HeldRanges.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/editors/TextSlider.h"
#include "gui/layouts/CollapsableFrame.h"
#include "gui/outliner/SceneInfoDialog.h"
#include "gui/properties/PanelRows.h"
#include "interaction/Interface.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/Object.h"
#include "mesh/surface/Material.h"
#include "scene/Scene.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace GUI {

namespace {

// Each entry is at once caption, object name and the key given to ColorOf, and the order is the
// order on the page.
constexpr const char *kSwatches[] = {"Ambient", "Diffuse", "Specular", "Emissive"};

// Returns the material's own attribute by reference, so callers can read or set it in place. A
// name not tested for here gives the diffuse colour, so a new swatch needs its own case.
General::AttributeInstance<General::Color> &ColorOf(Surface::Material &material, const QString &name)
{
    if (name == QLatin1String("Ambient"))
        return material.m_aAmbient;
    if (name == QLatin1String("Specular"))
        return material.m_aSpecular;
    if (name == QLatin1String("Emissive"))
        return material.m_aEmissive;
    return material.m_aDiffuse;
}

// What the sliders show of the material: its values as they take effect, within their ranges.
float ShownGlossiness(const Surface::Material &material)
{
    return kGlossinessRange.Hold(material.m_aGlossiness.GetValue());
}
// The slider shows the transparency attribute times 100, not its complement: a stored 0.25 reads
// 25. Update divides by 100 on the way back, and the two must stay in step.
float ShownOpacity(const Surface::Material &material)
{
    return kTransparencyRange.Hold(material.m_aTransparency.GetValue()) * 100.0f;
}

// Does nothing when there is no properties window.
void ShowMaterialEverywhere()
{
    if (PropertiesDialog *first = PropertiesDialog::First())
        first->ShowNode(QStringLiteral("Material"), nullptr);
}

}  // namespace

MaterialProperties::MaterialProperties(PropertiesDialog *owner) : PropertyList(owner)
{
    QVBoxLayout *layout = MakePanelLayout(this);
    CollapsableFrame *frame = AddGroup(this, layout, QString());
    auto *shader = new QComboBox(frame);
    shader->setObjectName(QStringLiteral("Shader"));
    shader->addItem(tr("Phong"));
    shader->setFixedWidth(110);
    shader->installEventFilter(this);
    AddCaptionRow(frame, tr("Shader"), shader);
    // The panel is passed along with each swatch because eventFilter below answers the clicks.
    for (const char *name : kSwatches)
        AddCaptionRow(frame, tr(name), MakeColorSwatch(frame, QLatin1String(name), this));
    auto *glossiness = new TextSlider(2, frame, "Glossiness");
    glossiness->SetRange(kGlossinessRange.lowest, kGlossinessRange.highest);
    glossiness->SetRangeFollowsValue(false);
    AddCaptionRow(frame, tr("Glossiness"), glossiness);
    auto *opacity = new TextSlider(2, frame, "Opacity");
    opacity->SetRange(kTransparencyRange.lowest * 100.0f, kTransparencyRange.highest * 100.0f);
    opacity->SetRangeFollowsValue(false);  // a percentage
    AddCaptionRow(frame, tr("Opacity"), opacity);
    auto *spacer = new QLabel(frame);
    spacer->setMinimumWidth(52);
    spacer->setAlignment(Qt::AlignRight);
    auto *assign = new QPushButton(tr("Assign To Selected"), frame);
    assign->setObjectName(QStringLiteral("Assign"));
    assign->setFixedWidth(120);
    assign->setDefault(false);
    assign->setAutoDefault(false);
    frame->AddRow(spacer, assign);
    TV_CHECK(connect(assign, &QPushButton::clicked, this, &MaterialProperties::OnAssign));
    Refresh();
    // Connected after the first fill, so opening the panel writes nothing.
    TV_CHECK(connect(glossiness, &TextSlider::valueChanged, this, &MaterialProperties::Update));
    TV_CHECK(connect(opacity, &TextSlider::valueChanged, this, &MaterialProperties::Update));
    if (owner)
        owner->SetWhatsThis(this);
}

// The type is checked before the static cast, so a node of another kind, or no node, gives null.
Surface::Material *MaterialProperties::GetMaterial() const
{
    General::Node *node = GetShownNode();
    return node && General::TypeInfo::IsKindOf(node->GetTypeInfo(), &Surface::Material::s_typeInfo)
               ? static_cast<Surface::Material *>(node)
               : nullptr;
}

void MaterialProperties::Refresh()
{
    Surface::Material *material = GetMaterial();
    // Without a material the widgets keep what they last showed; the editing slots check for null
    // themselves.
    if (!material)
        return;
    m_bUpdating = true;
    findChild<TextSlider *>(QStringLiteral("Glossiness"))->setValue(ShownGlossiness(*material));
    findChild<TextSlider *>(QStringLiteral("Opacity"))->setValue(ShownOpacity(*material));
    for (const char *name : kSwatches)
        PaintSwatch(findChild<QFrame *>(QLatin1String(name)), ColorOf(*material, QLatin1String(name)).GetValue());
    m_bUpdating = false;
}

void MaterialProperties::Update()
{
    Surface::Material *material = GetMaterial();
    if (m_bUpdating || !material)
        return;
    // Both are read first: a change of the material shows it again in this very panel. Only
    // the slider the person moved writes: the other shows the material's value as it takes
    // effect, which may not be the value it holds (a scene file's, outside the range).
    auto *glossinessSlider = findChild<TextSlider *>(QStringLiteral("Glossiness"));
    auto *opacitySlider = findChild<TextSlider *>(QStringLiteral("Opacity"));
    const float glossiness = glossinessSlider->GetValue();
    const float opacity = opacitySlider->GetValue();
    // The sender tells which slider moved. Called directly rather than by a signal, Update has a
    // null sender, so neither test below excludes a slider and both values are written.
    const QObject *moved = sender();
    if (moved != opacitySlider)
        material->m_aGlossiness.SetValue(glossiness);
    if (moved != glossinessSlider)
        material->SetTransparency(opacity / 100.0f);
    ShowMaterialEverywhere();
    Interface::Redraw();
}

// Selected faces take precedence over the pick. If faces are selected but no object is selected as
// a whole, nothing is assigned, and the pick is not used instead.
void MaterialProperties::OnAssign()
{
    Surface::Material *material = GetMaterial();
    Scene *scene = Scene::GetCurrent();
    if (!material || !scene)
        return;
    if (scene->HasSelectedFaces()) {
        for (Object *object = scene->m_pObjects; object; object = object->m_pNextObject)
            if (object->IsAllSelected())
                object->m_aMaterial.SetValue(material);
    } else if (Interface *controller = Interface::Get()) {
        // There may be no pick, a pick without a mesh, or a mesh without an object; in each case
        // nothing is assigned.
        if (const PickInfo *pick = controller->m_cPicker.GetFirstPick())
            if (Object *object = pick->m_pMesh ? pick->m_pMesh->GetObject() : nullptr)
                object->m_aMaterial.SetValue(material);
    }
    SceneInfoDialog::RefreshAll();
    Interface::Redraw();
}

// Stores nothing and just redraws; -1 is the index Qt gives for no selection.
void MaterialProperties::OnNormalSpace(int index)
{
    if (index != -1)
        Interface::Redraw();
}

// Handles the release of a mouse button over a swatch and lets other events through by returning
// false. Once a swatch release is recognised it is consumed, even when there is no material or no
// colour was picked.
bool MaterialProperties::eventFilter(QObject *watched, QEvent *event)
{
    auto *swatch = qobject_cast<QFrame *>(watched);
    if (event->type() != QEvent::MouseButtonRelease || !swatch || qobject_cast<QComboBox *>(watched))
        return false;
    Surface::Material *material = GetMaterial();
    General::Color picked;
    if (!material || !AskSwatchColor(swatch, this, picked))
        return true;
    // Diffuse goes through the material's own setter, while the other three colours are set
    // directly on their attributes.
    if (swatch->objectName() == QLatin1String("Diffuse"))
        material->SetDiffuse(picked);
    else
        ColorOf(*material, swatch->objectName()).SetValue(picked);
    ShowMaterialEverywhere();
    Interface::Redraw();
    return true;
}

}  // namespace GUI
