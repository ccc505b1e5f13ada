/*
 * Exercises a transformation node from several sides: as bare attributes that drive matrices, as
 * the source of redraw requests, as a streamed record, and as the placement of a mesh. Setting
 * scale, rotation or translation changes the matrices that the point mappings and inverses are
 * then read from, while the pivot leaves them alone. Edits through an attribute ask the installed
 * host for a redraw, but the node's own setters do not. The last tests put the node inside a mesh,
 * where it takes part in normals and mirrored picks.
 */
#include "foundation/Stream.h"
#include "mesh/core/PickInfo.h"
#include "mesh/object/MeshHost.h"
#include "scene/SceneGlobals.h"
#include "scene/Transformation.h"
#include "support/MeshFixtures.h"
#include "support/RecordingShell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using General::Vector;

namespace {

// The tolerance is absolute and applies to each component separately, so larger coordinates or
// longer chains of float operations need a wider one than the default.
void ExpectNear(const Vector &a, const Vector &b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A mesh placed by a real transformation.
class TransformedMesh : public Mesh {
public:
    // The node gets the mesh that contains it, and GetPlacement hands the same node back, so a
    // change to m_cTransformation reaches the mesh code without any further setup.
    TransformedMesh() : m_cTransformation(this) {}
    Placement *GetPlacement() override { return &m_cTransformation; }
    Transformation m_cTransformation;
};

struct EventLog : General::Node {
    General::AttributePointer<General::Node> m_aWatched{QStringLiteral("watched")};
    int changes = 0;
    // The comparison adds 1 for a kNodeChanged event and 0 for any other.
    void AttributeChanged(General::Attribute *, int event) override { changes += event == General::Attribute::kNodeChanged; }
};

// Counts the redraws the node asks of the view.
struct RedrawCounter : MeshHost::Quiet {
    RedrawCounter() { MeshHost::Install(this); }
    // Uninstalls the counter at the end of the test's scope, so that the host does not keep a
    // pointer to a dead local.
    ~RedrawCounter() override { MeshHost::Install(nullptr); }
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

}  // namespace

TEST(Transformation, DefaultsAndRegistry)
{
    InitializeSceneGlobals();
    const General::TypeInfo *record = General::TypeInfo::Find(QStringLiteral("Transformation"));
    ASSERT_EQ(record, &Transformation::s_typeInfo);
    General::Node *node = record->Create(1);
    auto *t = dynamic_cast<Transformation *>(node);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetScale(), Vector(1, 1, 1));
    EXPECT_EQ(t->GetFullMatrix(), General::Matrix());
    EXPECT_TRUE(t->IsModified());
    EXPECT_TRUE(t->m_bSeen);
    EXPECT_EQ(t->GetAttributeCount(), 6);  // THIS and the five of its own
    // Create returned a raw pointer that the test owns, so it is deleted here through the base
    // class.
    delete node;
}

TEST(Transformation, AttributesDriveTheMatrices)
{
    Transformation t;
    t.m_aScale.SetValue(Vector(2, 3, 4));
    t.m_aTranslate.SetValue(Vector(1, 2, 3));
    // Scale comes before translation: (1, 1, 1) becomes (2, 3, 4), then (3, 5, 7). With a last
    // argument of 0 the translation drops out, which suits directions.
    ExpectNear(t.LocalToWorld(Vector(1, 1, 1), 1.0f), Vector(3, 5, 7));
    ExpectNear(t.LocalToWorld(Vector(1, 1, 1), 0.0f), Vector(2, 3, 4));
    ExpectNear(t.GetPosition(), Vector(1, 2, 3));
    ExpectNear(t.GetInverseLocalMatrix().Transform(Vector(3, 5, 7), 1.0f), Vector(1, 1, 1));

    t.m_aRotate.SetValue(Vector(90, 0, 0));
    General::Matrix expected;
    // The shortened 3.1415 matters: with a fuller pi the angle would differ by about 0.00005, far
    // more than the 1e-6 allowed below.
    expected.SetRotation(90 * 3.1415f / 180, 0, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(t.m_mRotation.m[i], expected.m[i], 1e-6f) << i;
    // The wider tolerance is needed because the angle falls just short of a right angle, leaving
    // about 3 * 0.000046 = 0.00014 in y.
    ExpectNear(t.GetUp(), Vector(0, 0, -3), 1e-3f);  // y turned onto -z (row vectors), scaled by 3
}

TEST(Transformation, PivotChangesNoMatrix)
{
    auto mesh = fixtures::MakeCube();
    Transformation t(mesh.get());
    t.SetTranslate(Vector(5, 0, 0));
    const General::Matrix full = t.GetFullMatrix();
    EventLog log;
    log.m_aWatched.SetPointer(&t, true);
    t.m_aPivot.SetValue(Vector(1, 2, 3));
    t.m_aCenterPivot.SetValue(1);
    EXPECT_EQ(t.GetFullMatrix(), full);
    // Centring replaced (1, 2, 3) with the cube's middle. The translation by 5 does not show in
    // it, so the pivot is in the mesh's own space.
    EXPECT_EQ(t.m_aPivot.GetValue(), Vector(0.5f, 0.5f, 0.5f));
    EXPECT_GE(log.changes, 2);
}

TEST(Transformation, AUsersChangeRedrawsTheView)
{
    auto mesh = fixtures::MakeCube();
    Transformation t(mesh.get());
    RedrawCounter view;
    General::AttributeInstance<Vector> *const changes[] = {&t.m_aTranslate, &t.m_aRotate, &t.m_aScale, &t.m_aPivot};
    for (General::AttributeInstance<Vector> *attribute : changes) {
        const int before = view.redraws;
        attribute->SetValue(Vector(1, 2, 3));
        EXPECT_EQ(view.redraws, before + 1) << attribute->GetName().toStdString();
    }
    // Rotation, scale and pivot were also set to (1, 2, 3), yet the position equals the
    // translation alone.
    ExpectNear(t.GetPosition(), Vector(1, 2, 3));
    // "Center Pivot" redraws through the pivot it sets.
    const int before = view.redraws;
    t.m_aCenterPivot.SetValue(1);
    EXPECT_EQ(view.redraws, before + 1);
    // The program's own quiet setters leave redrawing to their callers.
    t.SetTranslate(Vector(0, 0, 0));
    t.SetScale(Vector(1, 1, 1));
    t.SetRotate(Vector(0, 0, 0));
    EXPECT_EQ(view.redraws, before + 1);
}

TEST(Transformation, AddTranslateAndAssignMoveTheNode)
{
    Transformation t;
    t.SetTranslate(Vector(1, 2, 3));
    t.AddTranslate(Vector(10, 20, 30));
    EXPECT_EQ(t.m_aTranslate.GetValue(), Vector(11, 22, 33));
    ExpectNear(t.GetPosition(), Vector(11, 22, 33));
    ExpectNear(t.GetInverseLocalMatrix().Transform(Vector(11, 22, 33), 1.0f), Vector(0, 0, 0));

    RedrawCounter view;
    EXPECT_EQ(t.m_aScale.Assign(2, 2, 2), Vector(2, 2, 2));
    ExpectNear(t.LocalToWorld(Vector(1, 0, 0), 0.0f), Vector(2, 0, 0));
    EXPECT_EQ(view.redraws, 1);
    // The extra true makes the assignment quiet: the value changes and is returned, but the redraw
    // count stays at 1.
    EXPECT_EQ(t.m_aScale.Assign(3, 3, 3, true), Vector(3, 3, 3));
    EXPECT_EQ(view.redraws, 1);
    General::AttributeInstance<bool> flag(QStringLiteral("flag"));
    EXPECT_TRUE(flag.Assign(true));
    EXPECT_TRUE(flag.GetValue());
}

TEST(Transformation, InversesAreComputedOnceUntilAChange)
{
    Transformation t;
    t.SetScale(Vector(2, 2, 2));
    const General::Matrix &inverse = t.GetInverseLocalMatrix();
    EXPECT_TRUE(t.m_bInverseFullValid);
    // Plants a value that no computation would give, so reading 42 back proves that the cache was
    // used. The next SetScale must discard it, giving 1 / 4 = 0.25.
    t.m_mInverseFull.m[0] = 42.0f;  // a cached value is returned as it is
    EXPECT_EQ(t.GetInverseLocalMatrix().m[0], 42.0f);
    EXPECT_EQ(&t.GetInverseLocalMatrix(), &inverse);
    t.SetScale(Vector(4, 4, 4));
    EXPECT_NEAR(t.GetInverseLocalMatrix().m[0], 0.25f, 1e-6f);
    EXPECT_NEAR(t.GetInverseWorldMatrix().m[5], 0.25f, 1e-6f);
}

TEST(Transformation, RotateByReadsTheAnglesBackInDegrees)
{
    Transformation t;
    t.RotateBy(Vector(0.5f, 0, 0));
    // RotateBy takes radians while the attribute holds degrees: 0.5 reads back as about 28.65.
    EXPECT_NEAR(t.m_aRotate.GetValue().x, 0.5f * 0.31831926f * 180.0f, 1e-3f);
    Transformation turned;
    turned.RotateAround(Vector(0, 0, 1), 0.25f);
    const Vector right = turned.GetRight();
    EXPECT_NEAR(right.z, 0.0f, 1e-5f);
    EXPECT_NEAR(right.x, std::cos(0.25f), 1e-4f);
    ExpectNear(turned.GetForward(), Vector(0, 0, -1));
}

TEST(Transformation, StreamFormAndVersions)
{
    TempDir dir;
    Transformation t;
    t.SetScale(Vector(2, 1, 1));
    t.SetRotate(Vector(10, 20, 30));
    t.SetTranslate(Vector(-1, 0, 4));
    t.m_aPivot.SetValue(Vector(7, 7, 7), true);
    {
        // The inner scope destroys the writing stream before the file is read back.
        Stream out(dir.File("t.bin"), true);
        ASSERT_TRUE(t.Serialize(out));
    }
    const QByteArray bytes = TempDir::Read(dir.File("t.bin"));
    // 4 bytes of version, 5 more, eight blocks of 64 and four vectors of three floats: 569 bytes
    // in all.
    EXPECT_EQ(bytes.size(), 4 + 5 + 8 * 64 + 4 * 12);
    Transformation back;
    {
        Stream in(dir.File("t.bin"), false);
        ASSERT_TRUE(back.Serialize(in));
    }
    EXPECT_EQ(back.GetFullMatrix(), t.GetFullMatrix());
    EXPECT_EQ(back.m_aRotate.GetValue(), t.m_aRotate.GetValue());
    EXPECT_EQ(back.m_aPivot.GetValue(), Vector(7, 7, 7));

    // Version 213 has no pivot, 210 no rotation either: the record is shorter and the values stay.
    for (int version : {213, 210}) {
        // Cutting the tail is enough to make an older record because the pivot is the last vector
        // and the rotation the one before it. Version 213 keeps three vectors (557 bytes) and 210
        // keeps two (545). The version in the first four bytes is then overwritten to match.
        QByteArray old = bytes.left(4 + 5 + 8 * 64 + 12 * (version >= 211 ? 3 : 2));
        std::memcpy(old.data(), &version, 4);
        TempDir::Write(dir.File("old.bin"), old);
        Transformation loaded;
        Stream in(dir.File("old.bin"), false);
        ASSERT_TRUE(loaded.Serialize(in));
        EXPECT_EQ(in.BytesLeft(), 0u);
        // Holds for version 210 too, where the rotation attribute stays at zero: the matrix comes
        // from the record and is not rebuilt from the attributes.
        EXPECT_EQ(loaded.GetFullMatrix(), t.GetFullMatrix());
        EXPECT_EQ(loaded.m_aPivot.GetValue(), Vector(0, 0, 0));
        EXPECT_EQ(loaded.m_aRotate.GetValue(), version >= 211 ? t.m_aRotate.GetValue() : Vector(0, 0, 0));
    }
}

TEST(Transformation, ScaledObjectNormals)
{
    auto mesh = fixtures::MakeCube<TransformedMesh>();
    mesh->m_cTransformation.m_aScale.SetValue(Vector(2, 1, 1));
    mesh->CalculateNormals(false);
    // Doubling the width leaves the corner normal's x at a quarter of y and z, about (0.174,
    // 0.696, 0.696) once normalized.
    Vector expected(0.25f, 1, 1);
    expected.Normalize();
    ExpectNear(UnpackNormal(mesh->m_pVertices[7].m_aNormal), expected);
}

TEST(Transformation, SymmetricPickOfARotatedObject)
{
    auto mesh = fixtures::MakeGridCube<TransformedMesh>(4);
    fixtures::BuildMirrorTable(*mesh);
    Transformation &t = mesh->m_cTransformation;
    t.SetScale(Vector(1.5f, 0.5f, 2));
    t.SetRotate(Vector(30, 45, 10));
    t.SetTranslate(Vector(3, -2, 8));
    for (unsigned f = 0; f < mesh->m_iFaceCount; f += 3) {
        // An uneven mix of two opposite corners keeps the point away from the face's centre, where
        // a wrongly matched corner order could go unnoticed.
        const Vector local = mesh->CornerPosition(f, 1) * 0.3f + mesh->CornerPosition(f, 3) * 0.7f;
        PickInfo pick;
        pick.m_pMesh = mesh.get();
        pick.m_iFace = int(f);
        pick.m_vPosition = t.LocalToWorld(local, 1.0f);
        PickInfo mirrored;
        pick.GetSymmetric(mirrored);
        // The mirror plane is x = 0 of the mesh's own space, so the expected point negates the
        // local x first and is transformed afterwards. Negating the world x would give another
        // point, since the object is rotated and moved.
        ExpectNear(mirrored.m_vPosition, t.LocalToWorld(Vector(-local.x, local.y, local.z), 1.0f), 1e-3f);
    }
}
