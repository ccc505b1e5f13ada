#pragma once
// Scene services that run the scene's face edits through the undo history, as the
// program's do, and answer everything else quietly.

#include "operations/selection/SelectionEdits.h"
#include "operations/selection/SelectionHost.h"

class HistorySceneServices : public SceneServices::Quiet {
public:
    void ExecuteSelection(const FaceEdit &edit) override { Operations::RunSelectionEdit(edit); }
    void ExecuteVisibility(const FaceEdit &edit) override { Operations::RunVisibilityEdit(edit); }
    bool ClearHistory() override { return Operations::SelectionHost::Get().ClearHistory(); }
};
