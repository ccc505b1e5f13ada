#pragma once
// The face selection, visibility and new-layer edits that the mesh model and the scene
// start, made undoable: each becomes one operation run as a user action through SelectionHost.

#include "mesh/object/MeshEdits.h"
#include "scene/SceneServices.h"

namespace Operations {

class SelectionEdits : public MeshEdits {
public:
    void SelectFaces(Mesh &mesh, const General::Store<unsigned int> &faces, bool select = true) override;
    // The new layer is recorded as a layer edit whose undo deletes it with whatever it
    // holds by then, so a caller may fill it after this returns.
    Layer3D *AddLayer(Object &object, Layer3D *after) override;
    bool KeepsCarries() const override;
    // Joins the carry-down to the newest action; one that cannot be kept empties the history.
    void KeepCarry(Object &object, CarriedLevels *carried) override;
};

// The scene's selection and visibility edits, each run as one user action.
void RunSelectionEdit(const FaceEdit &edit);
void RunVisibilityEdit(const FaceEdit &edit);

// The scene's side of the edits; the program's scene services build on it.
class SelectionSceneServices : public SceneServices {
public:
    void ExecuteSelection(const FaceEdit &edit) override { RunSelectionEdit(edit); }
    void ExecuteVisibility(const FaceEdit &edit) override { RunVisibilityEdit(edit); }
    // The history that runs the edits is the one a new scene empties.
    bool ClearHistory() override;
};

// Installs the mesh model's edits above (they live as long as the program).
void InstallSelectionEdits();

}  // namespace Operations
