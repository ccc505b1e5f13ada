#pragma once
// The lower levels of an object as the sculpt of the levels above leaves them.

class Object;

// Gives every lower level the positions a step down would give it, with the sculpt of the
// levels above; false when a work table could not be made.
bool CarrySculptDown(Object &object);
