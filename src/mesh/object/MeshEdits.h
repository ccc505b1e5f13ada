#pragma once
// Edits that the mesh model starts but that belong in the undo history, which the
// operations layer keeps. That layer installs its implementation; until then each
// edit is made directly, outside the history.

#include "foundation/Installable.h"
#include "foundation/Containers.h"

class CarriedLevels;
class Layer3D;
class Mesh;
class Object;

class MeshEdits : public General::Installable<MeshEdits> {
public:
    class Quiet;
    virtual ~MeshEdits() = default;

    // Selects (or deselects) the listed faces of the mesh as one face selection edit.
    virtual void SelectFaces(Mesh &mesh, const General::Store<unsigned int> &faces, bool select = true) = 0;

    // Adds an empty layer of full strength to the object after `after` (at the head
    // without one), as a layer edit; the new layer, or null when none was made.
    virtual Layer3D *AddLayer(Object &object, Layer3D *after) = 0;

    // Whether a carry-down made now has a step of the history to join: without one there is
    // nothing an undo could take back, and nothing needs keeping.
    virtual bool KeepsCarries() const = 0;
    // Keeps what a carry-down changed with the newest step, so that undoing the step first
    // gives the levels below back. Null when the change could not be kept exactly: the
    // history is then emptied, which the person is told.
    virtual void KeepCarry(Object &object, CarriedLevels *carried) = 0;
};

// Without a history: each edit is made directly.
class MeshEdits::Quiet : public MeshEdits {
public:
    void SelectFaces(Mesh &mesh, const General::Store<unsigned int> &faces, bool select = true) override;
    Layer3D *AddLayer(Object &object, Layer3D *after) override;
    bool KeepsCarries() const override { return false; }
    void KeepCarry(Object &, CarriedLevels *) override {}
};
