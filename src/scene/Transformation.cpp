/*
 * Turns the translate, rotate and scale values into cached matrices. The setters store a value,
 * clear the direct flag and call UpdateWorldMatrix, which rebuilds N and F and marks their
 * inverses stale for the getters to recompute. Edited attributes reach the same path through
 * AttributeChanged, which then tells the watchers. Rotation is held twice, as degrees in m_aRotate
 * and as the matrix R; N is built from R, so the two must change together.
 */
#include "scene/Transformation.h"

#include "foundation/OutlineStream.h"
#include "foundation/Stream.h"
#include "mesh/core/Mesh.h"
#include "mesh/object/MeshHost.h"

#include <QCoreApplication>

namespace {

QString Label(const char *text) { return QCoreApplication::translate("Transformation", text); }

// The program turns degrees into radians with 3.1415 / 180 and back with 1 / pi.
General::Vector ToRadians(const General::Vector &degrees)
{
    return degrees * 3.1414999961853027f * 0.0055555556900799274f;
}
// The first factor is 1 / 3.1415, so this undoes ToRadians: 90 degrees become 1.57075 radians and
// return as 90, up to rounding.
General::Vector ToDegrees(const General::Vector &radians) { return radians * 0.31831926107406616f * 180.0f; }

}  // namespace

constinit General::TypeInfo Transformation::s_typeInfo{&General::Node::s_typeInfo, "Transformation",
                                                      &General::CreateNodes<Transformation>};

Transformation::Transformation(Mesh *owner)
    : m_aTranslate(Label("Translate")),
      m_aRotate(Label("Rotate")),
      m_aScale(Label("Scale")),
      m_aPivot(Label("Pivot")),
      m_aCenterPivot(Label("Center Pivot")),
      m_pOwner(owner)
{
    // Set before the matrices are built: a zero scale would empty the axis rows of N and leave it
    // without an inverse.
    m_aScale.SetValue(General::Vector(1, 1, 1), true);
    m_aRotate.SetValue(General::Vector(0, 0, 0), true);
    m_mRotation.SetIdentity();
    m_mBase.SetIdentity();
    UpdateWorldMatrix();
}

Transformation::~Transformation() = default;

void Transformation::UpdateWorldMatrix()
{
    if (!m_bDirectMatrix) {
        const General::Vector scale = m_aScale.GetValue();
        const General::Vector translate = m_aTranslate.GetValue();
        m_mNode = m_mRotation;
        const float factor[3] = {scale.x, scale.y, scale.z};
        // Scaling the rows of R scales along the object's own axes before the rotation. With no
        // rotation, scale 2 and translation 5 on x, a point at x = 1 lands at 7.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                m_mNode(row, column) *= factor[row];
        m_mNode.m[12] = translate.x;
        m_mNode.m[13] = translate.y;
        m_mNode.m[14] = translate.z;
        // D follows N here, so switching to the direct matrix later starts from the present
        // placement.
        m_mDirect = m_mNode;
    } else {
        m_mNode = m_mDirect;
    }
    m_mInverseRotation = m_mRotation;
    // R holds no scale, so its transpose is its inverse.
    m_mInverseRotation.Transpose();
    m_mFull = m_mBase.Multiply(m_mNode);
    m_bSeen = false;
    // Without this the getters would go on returning inverses of the previous matrices.
    m_bInverseNodeValid = false;
    m_bInverseFullValid = false;
}

bool Transformation::IsModified()
{
    if (!m_bSeen)
        m_bSeen = true;
    return m_bModified;
}

// The reference is to the cache, whose contents change at the first call after a rebuild.
const General::Matrix &Transformation::GetInverseWorldMatrix()
{
    if (!m_bInverseNodeValid) {
        m_mInverseNode = m_mNode;
        m_mInverseNode.Invert();
        m_bInverseNodeValid = true;
    }
    return m_mInverseNode;
}

const General::Matrix &Transformation::GetInverseLocalMatrix()
{
    if (!m_bInverseFullValid) {
        m_mInverseFull = m_mFull;
        m_mInverseFull.Invert();
        m_bInverseFullValid = true;
    }
    return m_mInverseFull;
}

void Transformation::SetRotate(const General::Vector &degrees)
{
    m_aRotate.SetValue(degrees, true);
    m_mRotation.SetRotation(ToRadians(degrees));
    m_bDirectMatrix = false;
    UpdateWorldMatrix();
}

void Transformation::RotateBy(const General::Vector &radians)
{
    General::Matrix turn;
    turn.SetRotation(radians);
    m_mRotation = turn.Multiply(m_mRotation);
    // Euler angles do not simply add, so the degrees are read back from the combined matrix and
    // may differ from the sum of the turns.
    m_aRotate.SetValue(ToDegrees(m_mRotation.GetRotation()), true);
    m_bDirectMatrix = false;
    UpdateWorldMatrix();
}

void Transformation::RotateAround(const General::Vector &axis, float radians)
{
    General::Matrix turn;
    turn.SetAxisRotation(axis, radians);
    m_mRotation = turn.Multiply(m_mRotation);
    m_aRotate.SetValue(ToDegrees(m_mRotation.GetRotation()), true);
    m_bDirectMatrix = false;
    UpdateWorldMatrix();
}

void Transformation::SetTranslate(const General::Vector &translation)
{
    m_aTranslate.SetValue(translation, true);
    // With the flag still set, UpdateWorldMatrix would copy D and the new translation would have
    // no effect.
    m_bDirectMatrix = false;
    UpdateWorldMatrix();
}

void Transformation::SetScale(const General::Vector &scale)
{
    m_aScale.SetValue(scale, true);
    m_bDirectMatrix = false;
    UpdateWorldMatrix();
}

// Reads N and not the attribute, so it also holds while D drives the node; B is left out.
General::Vector Transformation::GetPosition() const { return m_mNode.Transform(General::Vector(0, 0, 0), 1.0f); }

void Transformation::AttributeChanged(General::Attribute *attribute, int event)
{
    if (event != General::Attribute::kValueChanged)
        return;
    if (attribute == &m_aCenterPivot) {
        // The new pivot notifies in its turn.
        if (m_pOwner)
            m_aPivot.SetValue(m_pOwner->GetAABB().GetCenter());
        return;
    }
    if (attribute == &m_aTranslate || attribute == &m_aScale) {
        m_bDirectMatrix = false;
        UpdateWorldMatrix();
    } else if (attribute == &m_aRotate) {
        // R has to be rebuilt from the degrees; UpdateWorldMatrix alone would reuse the old
        // rotation.
        SetRotate(m_aRotate.GetValue());
    } else if (attribute != &m_aPivot) {
        // No matrix depends on the pivot, so it skips the rebuild but still reaches the notices
        // below.
        return;
    }
    // Whoever shows or uses this node hears of the change through its THIS attribute.
    GetThis().Notify(General::Attribute::kNodeChanged);
    // The view shows the node where it now stands (the pivot is drawn too).
    MeshHost::Get().Redraw();
}

bool Transformation::Serialize(Stream &stream)
{
    // The flags and matrices are worked out from the values as they are read: the outline
    // takes the values alone.
    if (OutlineStream::Leaves(stream, OutlineStream::LeftOut::kDerivedMatrices)) {
        m_aTranslate.Serialize(stream);
        m_aScale.Serialize(stream);
        m_aRotate.Serialize(stream);
        m_aPivot.Serialize(stream);
        return !stream.HasError();
    }
    // The order of these transfers is the record's layout, shared by reading and writing.
    for (bool *flag : {&m_bModified, &m_bSeen, &m_bInverseNodeValid, &m_bInverseFullValid, &m_bDirectMatrix})
        stream.Serialize(*flag);
    for (General::Matrix *matrix : {&m_mFull, &m_mInverseFull, &m_mNode, &m_mInverseNode, &m_mBase, &m_mRotation,
                                    &m_mInverseRotation, &m_mDirect})
        stream.Transfer(matrix->m, sizeof(matrix->m));
    m_aTranslate.Serialize(stream);
    m_aScale.Serialize(stream);
    // Older records hold no angles: m_aRotate keeps its value while R comes from the matrices
    // above.
    if (stream.GetVersion() >= 211)
        m_aRotate.Serialize(stream);
    if (stream.GetVersion() >= 214)
        m_aPivot.Serialize(stream);
    return !stream.HasError();
}
