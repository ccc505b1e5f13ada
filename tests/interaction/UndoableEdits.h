#pragma once
// The undoable edits as the program installs them, the scene's face edits included.

#include "interaction/undo/OperationFactory.h"
#include "support/HistorySceneServices.h"

inline void InstallUndoableEdits()
{
    InstallUndoableSelection();
    static HistorySceneServices scene;
    SceneServices::Install(&scene);
}
