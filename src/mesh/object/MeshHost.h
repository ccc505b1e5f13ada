#pragma once
// What the mesh model needs of the layers above it: the scene's objects and level ids,
// the interface controller's active object and redraw, the 3D view's texture switch and
// OpenGL context, the panels that show layers, objects and materials, and a few
// preferences. The application installs its implementation; until then (and in tests
// that install none) every call answers as a program without a scene or a view would.

#include "foundation/Installable.h"

#include <QString>

class Object;
class SubdivLevel;

class MeshHost : public General::Installable<MeshHost> {
public:
    class Quiet;
    virtual ~MeshHost() = default;

    // --- scene --------------------------------------------------------------
    virtual bool HasScene() const = 0;
    // The scene's objects, in list order.
    virtual int GetObjectCount() const = 0;
    virtual Object *GetObjectAt(int index) const = 0;
    // The scene's packed id of a level (object position × 65536 + level index), -1 for none.
    virtual int GetMeshId(const SubdivLevel *level) const = 0;
    // The level of a packed id; null for -1 or an unknown id.
    virtual SubdivLevel *GetMeshById(int id) const = 0;

    // --- interface controller ------------------------------------------------
    virtual Object *GetActiveObject() const = 0;
    virtual void SetActiveObject(Object *object) = 0;
    // Adds the object to the selection (or takes it out) and makes the active object follow.
    virtual void SelectObject(Object *object, bool select) = 0;
    // The object leaves the scene (destroyed, or taken out by a deletion that can be undone):
    // the selection, the active object and the hover hit let go of it.
    virtual void ForgetObject(Object *object) = 0;
    // Repaints the 3D view over its whole area.
    virtual void Redraw() = 0;

    // --- panels ------------------------------------------------------------
    virtual void RefreshLayerList() = 0;
    virtual void RefreshObjectInfo() = 0;
    // Every open properties window that shows a material shows it again.
    virtual void ShowMaterialProperties() = 0;

    // --- 3D view -----------------------------------------------------------
    // The view's texture display switch.
    virtual bool TextureDisplay() const = 0;
    // Makes the view's OpenGL context current; false when there is none.
    virtual bool MakeViewContextCurrent() = 0;

    // --- preferences -----------------------------------------------------------
    // "MaximumTextureSize": the largest side of an uploaded texture tile.
    virtual int MaximumTextureSize() const = 0;
    // The texture folder text, remembered by the texture file attribute (not owned).
    virtual QString *TextureFolder() = 0;
    // Whether the layer list shows the active layer's weights in the mask.
    virtual bool ShowLayerWeights() const = 0;
};

class MeshHost::Quiet : public MeshHost {
public:
    bool HasScene() const override { return false; }
    int GetObjectCount() const override { return 0; }
    Object *GetObjectAt(int) const override { return nullptr; }
    int GetMeshId(const SubdivLevel *) const override { return -1; }
    SubdivLevel *GetMeshById(int) const override { return nullptr; }
    Object *GetActiveObject() const override { return nullptr; }
    void SetActiveObject(Object *) override {}
    void SelectObject(Object *, bool) override {}
    void ForgetObject(Object *) override {}
    void Redraw() override {}
    void RefreshLayerList() override {}
    void RefreshObjectInfo() override {}
    void ShowMaterialProperties() override {}
    bool TextureDisplay() const override { return true; }
    bool MakeViewContextCurrent() override { return false; }
    int MaximumTextureSize() const override { return 2048; }
    // "textures/", kept for the whole run.
    QString *TextureFolder() override;
    bool ShowLayerWeights() const override { return false; }
};
