#pragma once
// What the person does with selection sets: make one from the faces selected, rename it,
// delete it. Each says what it did; a set is made only from a selection, under a name no other
// set has, and a delete is an undoable step that gives the set back with its faces.

class Scene;
class SelectionSet;

namespace Commands {

// Asks for a name and stores the shown face selection under it. With no face selected it asks
// nothing and says so on yellow; an empty name or one another set has is refused in red.
void CreateSelectionSet(Scene &scene);
// Asks for a new name; an empty name or one another set has is refused in red.
void RenameSelectionSet(Scene &scene, SelectionSet &set);
// Takes the set out of the scene as a new user action.
void DeleteSelectionSet(SelectionSet &set);

}  // namespace Commands
